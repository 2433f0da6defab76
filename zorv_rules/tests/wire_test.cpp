// The wire vocabulary, the match state to and from the server's record, and the board and
// settings fields.

#include <functional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../tools/state_mutation.hpp"
#include "error_text.hpp"
#include "server_records/match_state.hpp"
#include "wire_sample.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::wire {
namespace {

namespace api = zorv_server_api;
using namespace zorv_rules::rules;

using zorv_rules::testing::error_of;

// ---- vocabulary ---------------------------------------------------------------------------

TEST(Vocabulary, NamesMatchExactly) {
    EXPECT_EQ(parse_kind("punch"), Kind::Punch);
    EXPECT_EQ(parse_kind("yoyo"), Kind::Yoyo);
    EXPECT_EQ(parse_kind("chain_lightning"), Kind::ChainLightning);
    // Parsing neither folds case nor trims spaces, and the refusal quotes the text exactly as it
    // came in.
    for (const char* text : {"Punch", "PUNCH", " punch", "punch ", ""})
        EXPECT_EQ(error_of(parse_kind(text)), fmt::format("unknown robot kind \"{}\"", text)) << text;
    EXPECT_EQ(error_of(parse_kind("lazer")), "unknown robot kind \"lazer\"");
    // "random" is a choice, not a map: parse_map refuses it, while parse_map_choice accepts it.
    EXPECT_EQ(error_of(parse_map("random")), "unknown map \"random\"");
    EXPECT_EQ(parse_map_choice("random"), MapChoice::random());
    EXPECT_EQ(parse_map_choice("void_stage"), MapChoice::one(Map::VoidStage));
    EXPECT_EQ(map_choice_name(MapChoice::random()), "random");
    EXPECT_EQ(mode_choice_name(ModeChoice::one(Mode::TowerDefense)), "tower_defense");
    EXPECT_EQ(error_of(parse_mode_choice("Random")), "unknown mode \"Random\"");
    // A missing difficulty means Expert, but an unknown one is an error. map_or_default below is
    // more forgiving and turns both a missing and an unknown name into EvergreenForest.
    EXPECT_EQ(parse_optional_difficulty(std::nullopt), Difficulty::Expert);
    EXPECT_EQ(parse_optional_difficulty("expert"), Difficulty::Expert);
    EXPECT_EQ(parse_optional_difficulty("novice"), Difficulty::Novice);
    EXPECT_EQ(error_of(parse_optional_difficulty("hard")), "unknown difficulty \"hard\"");
    EXPECT_EQ(map_or_default(std::nullopt), Map::EvergreenForest);
    EXPECT_EQ(map_or_default("moon"), Map::EvergreenForest);
    EXPECT_EQ(map_or_default("wild_tundra"), Map::WildTundra);
    EXPECT_EQ(bot_kind(""), std::nullopt);
    EXPECT_EQ(bot_kind("care_package"), Kind::CarePackage);
    // A flag base belongs to a squad, which a bare name cannot carry, so parse_tile refuses it.
    // The state reader accepts the same word when the tile entry also names a squad.
    EXPECT_EQ(error_of(parse_tile("flag_base")), "unknown tile \"flag_base\"");
    EXPECT_EQ(parse_tile("abyss"), Tile::Abyss);
    EXPECT_EQ(parse_tile_effect("fire"), EffectKind::Fire);
    EXPECT_EQ(parse_creature_kind("rift_lurker"), CreatureKind::Lurker);
    EXPECT_EQ(parse_stream("random"), StreamChoice::Random);
    EXPECT_EQ(parse_terrain_amount("light"), TerrainAmount::Light);
    EXPECT_EQ(parse_ending("surrender"), Ending::Surrender);
    EXPECT_EQ(parse_phase("await_act"), Phase::AwaitAct);
}

// Goes from enumerator to name and back, so a name written one way and parsed another fails here.
// The casts need the enumerators to run from 0 without gaps up to the count constants.
TEST(Vocabulary, EveryNameReadsBack) {
    for (std::size_t k = 0; k < kKinds; ++k)
        EXPECT_EQ(parse_kind(rules::wire_name(static_cast<Kind>(k))), static_cast<Kind>(k));
    for (std::size_t c = 0; c < kCreatureKinds; ++c)
        EXPECT_EQ(parse_creature_kind(rules::wire_name(static_cast<CreatureKind>(c))), static_cast<CreatureKind>(c));
    // One loop serves two enums: values 0 to 3 are both the diagonals and the maps.
    for (std::uint8_t d = 0; d < 4; ++d) {
        EXPECT_EQ(parse_diagonal(rules::wire_name(static_cast<Diagonal>(d))), static_cast<Diagonal>(d));
        EXPECT_EQ(parse_map(rules::wire_name(static_cast<Map>(d))), static_cast<Map>(d));
    }
}

TEST(Vocabulary, QuotedForm) {
    EXPECT_EQ(quoted_form("a\"b\\c"), R"("a\"b\\c")");
    // The length is given because the text ends in a zero byte, where building a string from a
    // plain literal would stop.
    EXPECT_EQ(quoted_form(std::string("\t\r\n\0", 4)), R"("\t\r\n\0")");
    EXPECT_EQ(quoted_form("\x1b"), R"("\u{1b}")");
    EXPECT_EQ(quoted_form("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // The bytes c2 85 are the UTF-8 form of the control character U+0085, so the escape shows the
    // one code point and not the two bytes.
    EXPECT_EQ(quoted_form("\xc2\x85"), R"("\u{85}")");
}

// pos() checks only that each coordinate fits in eight signed bits, -128 to 127; whether the tile
// is on the board is checked elsewhere. The column goes first, so {128, 999} reports the column
// although both are too large.
TEST(Vocabulary, PositionsAndNarrowing) {
    EXPECT_EQ(error_of(pos({128, 999})), "column 128 is out of range");
    EXPECT_EQ(error_of(pos({0, -129})), "row -129 is out of range");
    EXPECT_EQ(pos({-128, 127}), (Pos{-128, 127}));
    EXPECT_EQ(narrow<std::uint8_t>(255, "hp"), 255);
    EXPECT_EQ(error_of(narrow<std::uint8_t>(256, "hp")), "hp 256 is out of range");
    EXPECT_EQ(error_of(narrow<std::uint8_t>(-1, "hp")), "hp -1 is out of range");
    // A plain cast would turn -1 into a huge slot number; narrow compares the value before
    // converting, so negatives are refused for unsigned targets too.
    EXPECT_EQ(error_of(narrow<std::size_t>(-1, "slot")), "slot -1 is out of range");
    EXPECT_EQ(narrow<std::uint32_t>(2147483647, "round"), 2147483647u);
}

TEST(Vocabulary, UpgradeNodes) {
    // An upgrade is identified in the rules by its position in nodes(kind), so the first id gives
    // 0 and the last gives size() - 1. Reordering a tree changes what a stored upgrade bit means.
    EXPECT_EQ(upgrade_node(Kind::Punch, "health"), 0u);
    const auto last = nodes(Kind::Cannon).back().id;
    EXPECT_EQ(upgrade_node(Kind::Cannon, last), nodes(Kind::Cannon).size() - 1);
    EXPECT_EQ(upgrade_node(Kind::Punch, ""), std::nullopt);
    // An id that some other kind's tree has but punch's does not.
    for (std::size_t k = 1; k < kKinds; ++k)
        for (const auto& n : nodes(static_cast<Kind>(k)))
            if (!upgrade_node(Kind::Punch, n.id)) {
                // The id must still be found in the tree it came from; only punch lacks it. The
                // first such id settles the test, and the failure below is reached only when the
                // trees offer none.
                EXPECT_EQ(upgrade_node(static_cast<Kind>(k), n.id).has_value(), true);
                return;
            }
    ADD_FAILURE() << "every id is shared with punch";
}

TEST(Vocabulary, Abilities) {
    using P = api::Position;
    using Dir = std::optional<std::string>;
    // Shared by the cases whose fields are each readable but do not combine. Range errors win over
    // it: a distance of 2 without a direction gets this sentence, while 300 without one is
    // reported as out of range.
    const std::string shape =
        "an order attacks down a lane, calls on a target, or repairs, and a distance needs a direction";
    // Each case gives the four optional wire fields and what they should become. With no error
    // text, expected is compared, and an unset expected means the order is valid but has no
    // attack, as when repair is false and nothing else is set.
    struct Case {
        Dir direction;
        std::optional<std::int32_t> distance;
        std::optional<P> target;
        std::optional<bool> repair;
        std::optional<Ability> expected;
        std::string error;
    };
    // A direction with a target makes a gust, which keeps only the coordinate across its path. For
    // target (5, 2), west keeps row 2 and north keeps column 5. A negative coordinate such as -3
    // becomes 0, but 200 is refused because it does not fit a position at all. A diagonal takes no
    // distance, so "north_east" with 2 is reported as an unknown direction.
    const Case cases[] = {
        {{}, {}, {}, {}, {}, ""},
        {{}, {}, {}, false, {}, ""},
        {{}, {}, {}, true, Ability::repair(), ""},
        {{}, {}, P{4, 1}, {}, Ability::call({4, 1}), ""},
        {{}, {}, P{4, 1}, true, {}, "an order either attacks or repairs"},
        {{}, 2, {}, {}, {}, shape},
        {"all", {}, {}, {}, Ability::burst(), ""},
        {"north_east", {}, {}, {}, Ability::diagonal_shot(Diagonal::NorthEast), ""},
        {"north_east", 2, {}, {}, {}, "unknown direction \"north_east\""},
        {"south", {}, {}, false, Ability::lane(Direction::South), ""},
        {"up", {}, {}, {}, {}, "unknown direction \"up\""},
        {"west", {}, P{5, 2}, {}, Ability::gust(Direction::West, 2), ""},
        {"north", {}, P{5, 2}, {}, Ability::gust(Direction::North, 5), ""},
        {"south", {}, P{-3, 2}, {}, Ability::gust(Direction::South, 0), ""},
        {"all", {}, P{1, 1}, {}, {}, shape},
        {"east", 3, {}, {}, Ability::lob(Direction::East, 3), ""},
        {"east", 3, P{1, 1}, {}, {}, shape},
        {"east", {}, {}, true, {}, shape},
        {{}, 300, {}, {}, {}, "distance 300 is out of range"},
        {"east", {}, P{200, 0}, {}, {}, "column 200 is out of range"},
    };
    for (const auto& c : cases) {
        const auto got = ability(c.direction, c.distance, c.target, c.repair);
        // Label for failure messages only; "-" and -1 stand for fields the case leaves out.
        const std::string what = c.direction.value_or("-") + " " + std::to_string(c.distance.value_or(-1));
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << what << ": " << got.error();
            // Compares optionals, so a case that expects no ability fails if one is returned.
            EXPECT_EQ(*got, c.expected) << what;
        } else {
            EXPECT_EQ(error_of(got), c.error) << what;
        }
    }
    // A second action that is present must do something: repair set to false does not count,
    // though ability() accepts it as no attack. Leaving the whole second action out is fine, as
    // the next line shows.
    EXPECT_EQ(error_of(action_ability({{}, {}, false, {}})), "a second action needs a direction, a target, or a repair");
    EXPECT_EQ(follow_up(std::nullopt).value(), std::optional<Ability>{});
}

TEST(Vocabulary, Statuses) {
    using T = std::optional<std::string>;
    using N = std::optional<std::int32_t>;
    // The fields are in the order statuses() takes them. Its last argument, 2 in these calls, is
    // the number of squads, which bounds the burn team.
    struct Case {
        T buff, debuff;
        N burn, buff_rounds, debuff_rounds;
        std::string error;
    };
    // Angry, frozen and paralyzed need a round count of 1 to 255, while shield and burn must not
    // have one. A burn team goes only with burn and must be an existing squad: 1 is refused beside
    // frozen although squad 1 exists, and 2 is refused beside burn because two squads are numbered
    // 0 and 1.
    const Case cases[] = {
        {"angry", {}, {}, 2, {}, ""},
        {"shield", "burn", 1, {}, {}, ""},
        {"calm", {}, {}, {}, {}, "unknown buff \"calm\""},
        {{}, "wet", {}, {}, {}, "unknown debuff \"wet\""},
        {{}, "frozen", 1, {}, 1, "burn team 1 names no squad that set a burn"},
        {{}, "burn", 2, {}, {}, "burn team 2 names no squad that set a burn"},
        {{}, "burn", -1, {}, {}, "burn team -1 names no squad that set a burn"},
        {{}, "frozen", {}, {}, {}, "a debuff that lasts rounds needs them"},
        {{}, "frozen", {}, {}, 0, "debuff rounds must be at least 1"},
        {{}, "paralyzed", {}, {}, 256, "debuff rounds 256 is out of range"},
        {"angry", {}, {}, {}, {}, "a buff that lasts rounds needs them"},
        {"shield", {}, {}, 1, {}, "only a buff that lasts rounds names them"},
        {{}, {}, {}, {}, 3, "only a debuff that lasts rounds names them"},
    };
    for (const auto& c : cases) {
        const auto got = statuses(c.buff, c.debuff, c.burn, c.buff_rounds, c.debuff_rounds, 2);
        if (c.error.empty()) {
            EXPECT_TRUE(got.has_value()) << got.error();
        } else {
            EXPECT_EQ(error_of(got), c.error);
        }
    }
    const auto angry = statuses("angry", "burn", 0, 2, {}, 2);
    ASSERT_TRUE(angry);
    // The burn's round count reads back as 0, since burn has none on the wire; the 2 belongs to
    // the buff.
    EXPECT_EQ(*angry, (Statuses{0, Buff::Angry, Debuff::Burn, 2, 0}));
}

// ---- to the wire ----------------------------------------------------------------------------

TEST(ToState, CanonicalKeys) {
    Match m = sample::fresh(3);
    m.seed = 0;
    // The water at (3, 1) is entry 11 and the flag base at (7, 0) is entry 7. The record lists
    // tiles by index, so the flag base comes first although it is set second, and the 62 ground
    // tiles are left out.
    m.tiles[1 * 8 + 3] = Tile{Tile::Water};
    m.tiles[0 * 8 + 7] = Tile::flag_base(1);
    m.energy = {0, 0, 0};
    // An unset limit is written as 0, not left out. A missing scoreToWin would be read back as the
    // mode's default, so the two must stay distinct.
    m.settings.score_to_win.reset();
    m.settings.round_limit.reset();
    m.deployment[0] = 4;
    m.deployment[2] = 1;
    m.robots[1].position = Pos{2, 2};
    // A bonus of 0 is written as an absent key, the same as having none.
    m.robots[1].move_bonus = 0;
    m.robots[2].respawn_round = 4;
    m.items = {{ItemKind::care_package(true, 2), {1, 1}, {}},
               {ItemKind::care_package(false, 3), {1, 2}, {}},
               {ItemKind::flag(2), {1, 3}, 5}};
    m.creatures = {Creature{9, CreatureKind::Yeti}};
    m.terrain = {{3, TerrainKind{TerrainKind::IceBlock}, {4, 4}}, {8, TerrainKind::tower(1), {5, 5}}};

    const auto s = to_state(m);
    EXPECT_EQ(s.seed, "0");
    ASSERT_EQ(s.tiles.size(), 2u);
    EXPECT_EQ(s.tiles[0], (api::Tile{"flag_base", {7, 0}, 1}));
    EXPECT_EQ(s.tiles[1], (api::Tile{"water", {3, 1}, {}}));
    EXPECT_EQ(s.energy, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(s.roundLimit, 0);
    EXPECT_EQ(s.scoreToWin, 0);
    EXPECT_EQ(s.towerHealth, 8);
    EXPECT_EQ(s.areaMoves, true);
    EXPECT_EQ(s.ending, std::nullopt);
    EXPECT_EQ(s.winner, std::nullopt);
    EXPECT_EQ(s.area, std::nullopt);
    // Each entry is a robot and its slot. Empty slots are skipped but numbers are kept, so slots 0
    // and 2 appear with nothing for slot 1.
    EXPECT_EQ(s.deployment, (std::vector<api::DeploymentSlot>{{4, 0}, {1, 2}}));
    EXPECT_EQ(s.robots[0].upgrades, std::vector<std::string>{});
    EXPECT_EQ(s.robots[1].moveBonus, std::nullopt);
    EXPECT_EQ(s.robots[1].position, (api::Position{2, 2}));
    EXPECT_EQ(s.robots[2].position, std::nullopt);
    EXPECT_EQ(s.robots[2].respawnRound, 4);
    // A true flag on a care package is written out and a false one is left out, which is why the
    // second package has one key fewer.
    EXPECT_EQ(s.items[0], (api::Item{2, "care_package", {1, 1}, {}, true, {}}));
    EXPECT_EQ(s.items[1], (api::Item{3, "care_package", {1, 2}, {}, {}, {}}));
    EXPECT_EQ(s.items[2], (api::Item{{}, "flag", {1, 3}, 5, {}, 2}));
    EXPECT_EQ(s.creatures[0].position, std::nullopt);
    EXPECT_EQ(s.terrain[0], (api::Terrain{3, "ice_block", {4, 4}, {}, 0, {}}));
    EXPECT_EQ(s.terrain[1], (api::Terrain{8, "tower", {5, 5}, {}, 0, 1}));
    // Converting a copy must give an equal record, so the result depends on the match's values
    // alone.
    EXPECT_EQ(s, to_state(Match(m)));

    // Seeds travel as decimal text, so the largest 64-bit value keeps all twenty digits.
    m.seed = UINT64_MAX;
    EXPECT_EQ(to_state(m).seed, "18446744073709551615");
    m.tiles.assign(64, Tile{});
    EXPECT_TRUE(to_state(m).tiles.empty());
}

TEST(ToState, ActionKeys) {
    using F = api::FollowUpAction;
    // The reverse of what ability() does: the gust's offset goes into the row for east and west,
    // into the column for north and south, and the other coordinate is written as 0.
    EXPECT_EQ(action(Ability::gust(Direction::East, 5)), (F{"east", {}, {}, api::Position{0, 5}}));
    EXPECT_EQ(action(Ability::gust(Direction::North, 3)), (F{"north", {}, {}, api::Position{3, 0}}));
    // The offset is capped at 127, the largest coordinate pos() accepts; writing 200 would produce
    // a record that ability() refuses.
    EXPECT_EQ(action(Ability::gust(Direction::South, 200)), (F{"south", {}, {}, api::Position{127, 0}}));
    EXPECT_EQ(action(Ability::burst()), (F{"all", {}, {}, {}}));
    EXPECT_EQ(action(Ability::repair()), (F{{}, {}, true, {}}));
    EXPECT_EQ(action(Ability::lob(Direction::West, 2)), (F{"west", 2, {}, {}}));
    EXPECT_EQ(action(Ability::call({3, 4})), (F{{}, {}, {}, api::Position{3, 4}}));
    EXPECT_EQ(action(Ability::diagonal_shot(Diagonal::SouthWest)), (F{"south_west", {}, {}, {}}));
}

TEST(ToState, CommandSlots) {
    Match m = sample::fresh();
    m.phase = Phase::Command;
    m.commands.assign(3, std::nullopt);
    // Slot 1 stays empty, so three slots give two records, and the second still says slot 2. The
    // redeploy key appears only when true: robot 2 has it, robot 4 does not.
    m.commands[0] = CommandSlot{2, {}, {}, true};
    m.commands[2] = CommandSlot{4, Ability::lane(Direction::North), Ability::repair(), false};
    const auto s = to_state(m);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0], (api::CommandSlot{{}, {}, {}, true, {}, 2, 0, {}}));
    EXPECT_EQ(s.commands[1], (api::CommandSlot{"north", {}, api::FollowUpAction{{}, {}, true, {}}, {}, {}, 4, 2, {}}));
}

// ---- from the wire --------------------------------------------------------------------------

// The first member in which two matches differ, for failure messages.
std::string differing_member(const Match& a, const Match& b) {
// Returns the name of the first unequal member, in the order listed, so later differences stay
// hidden until that one is mended. The list is kept by hand: a Match member missing from it makes
// two unequal matches report "nothing".
#define ZORV_MEMBER(name) if (!(a.name == b.name)) return #name;
    ZORV_MEMBER(seed) ZORV_MEMBER(round) ZORV_MEMBER(map) ZORV_MEMBER(size) ZORV_MEMBER(tiles) ZORV_MEMBER(turns)
    ZORV_MEMBER(robots) ZORV_MEMBER(creatures) ZORV_MEMBER(terrain) ZORV_MEMBER(items) ZORV_MEMBER(phase)
    ZORV_MEMBER(order) ZORV_MEMBER(order_balance) ZORV_MEMBER(slot) ZORV_MEMBER(used) ZORV_MEMBER(deployment)
    ZORV_MEMBER(commands) ZORV_MEMBER(actions) ZORV_MEMBER(resolution) ZORV_MEMBER(winner) ZORV_MEMBER(energy)
    ZORV_MEMBER(mode) ZORV_MEMBER(settings) ZORV_MEMBER(scores) ZORV_MEMBER(ending) ZORV_MEMBER(area)
    ZORV_MEMBER(effects) ZORV_MEMBER(purchases)
#undef ZORV_MEMBER
    return "nothing";
}

// Two squads deployed on an open board: the base every failing fixture changes one thing of.
api::MatchState base_state() {
    Match m = sample::fresh();
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(sample::deploy_all(m));
    return to_state(m);
}

TEST(FromState, RoundTripOfPlayedMatches) {
    std::size_t ordered = 0, deploying = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const Match m = sample::played(seed);
        // Adds 1 for each sample still deploying, as the comparison converts to 0 or 1.
        deploying += m.phase == Phase::Deploy;
        // played() queues one creature action itself, so only a second entry shows that a robot's
        // order is in the queue.
        ordered += m.actions.size() > 1;
        const auto state = to_state(m);
        const auto back = from_state(state);
        ASSERT_TRUE(back.has_value()) << "seed " << seed << ": " << back.error();
        // Compared with == inside EXPECT_TRUE so that the message can name the differing member.
        EXPECT_TRUE(*back == m) << "seed " << seed << " differs in " << differing_member(*back, m);
        std::string text;
        state.serialize(text);
        // A second trip, through JSON text: a key that is written but not read, or read
        // differently, shows up here even when the in-memory conversion agrees.
        EXPECT_EQ(api::read_match_state_json(text), state) << "seed " << seed;
    }
    // The samples reach both the deployment and queued robot orders.
    EXPECT_GT(deploying, 20u);
    EXPECT_GT(ordered, 20u);
}

TEST(FromState, LenientForms) {
    auto s = base_state();
    // Empty counts are filled with one zero per squad, and the balance with one entry, as two
    // squads form one pair. Lists of any other wrong length are refused, as the cases further down
    // show.
    s.energy.clear();
    s.scores.clear();
    s.orderBalance.clear();
    s.map.reset();
    s.mode.reset();
    s.scoreToWin.reset();
    // An entry of kind "wreck" is dropped without its other fields being checked; its position
    // (99, 99) would be off the board. Other unknown kinds, such as "wall", are refused.
    s.terrain.push_back({0, "wreck", {99, 99}, "x", 7, -5});
    // to_state never writes ground, but a record that lists it is accepted.
    s.tiles.push_back({"ground", {0, 0}, {}});
    const auto m = from_state(s);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->energy, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(m->scores, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(m->order_balance.pairs, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(m->map, Map::EvergreenForest);
    EXPECT_TRUE(m->terrain.empty());
    EXPECT_EQ(m->settings.score_to_win, Settings::default_score(Mode::Elimination, 2));
    EXPECT_EQ(m->settings.creatures, 2u);

    // scoreToWin is still missing here, so the default follows the new mode: 3 for two squads.
    s.mode = "capture_the_flag";
    const auto flags = from_state(s);
    ASSERT_TRUE(flags) << flags.error();
    EXPECT_EQ(flags->settings.score_to_win, 3u);

    // Deploy-phase gaps: slots 0 and 2 filled leave slot 1 empty.
    auto deploying = to_state(sample::fresh());
    // Each entry is {robot, slot}. Robots 3 and 4 both belong to squad 1, as a filled slot must
    // hold a robot of the squad whose slot it is.
    deploying.deployment = {{3, 0}, {4, 2}};
    const auto gaps = from_state(deploying);
    ASSERT_TRUE(gaps) << gaps.error();
    EXPECT_EQ(gaps->deployment[1], std::nullopt);
    EXPECT_EQ(gaps->deployment[2], 4u);
}

TEST(FromState, EachStepRefusesWithItsSentence) {
    using S = api::MatchState;
    struct Case {
        const char* error;
        std::function<void(S&)> change;
    };
    // Each change breaks the deployed two-squad base, where robots 0 to 2 are squad 0's and 3 to 5
    // squad 1's. Tile names in the sentences use a letter for the row and a number from 1 for the
    // column, so {0, 1}, column 0 and row 1, reads B1. Squads that may be missing are printed as
    // Some(n) or None. The records are filled by position, so a new field in the middle of one
    // shifts the values here.
    const Case cases[] = {
        {"width 200 is out of range", [](S& s) { s.width = 200; }},
        {"height -200 is out of range", [](S& s) { s.height = -200; }},
        {"board size 5x10 is out of range", [](S& s) { s.width = 5; s.height = 10; }},
        {"seed \"99999999999999999999\" is not a decimal seed", [](S& s) { s.seed = "99999999999999999999"; }},
        {"seed \"\" is not a decimal seed", [](S& s) { s.seed = ""; }},
        {"seed \"+5\" is not a decimal seed", [](S& s) { s.seed = "+5"; }},
        {"unknown map \"moon\"", [](S& s) { s.map = "moon"; }},
        {"1 squads is out of range", [](S& s) { s.turns = {0}; }},
        {"turns repeat squad 0", [](S& s) { s.turns = {0, 1, 0}; }},
        {"turns[1] = 2 is not a squad", [](S& s) { s.turns = {0, 2}; }},
        {"order[0] = -1 is not a squad", [](S& s) { s.order[0] = -1; }},
        {"3 order balance pairs for 2 squads", [](S& s) { s.orderBalance = {1, 2, 3}; }},
        {"5 robots for 2 squads", [](S& s) { s.robots.pop_back(); }},
        {"robot 1 has unknown squad 7", [](S& s) { s.robots[1].team = 7; }},
        {"squad 0 has 4 robots, not three", [](S& s) { s.robots[3].team = 0; }},
        {"unknown robot kind \"lazer\"", [](S& s) { s.robots[0].kind = "lazer"; }},
        {"unknown upgrade \"wings\"", [](S& s) { s.robots[0].upgrades = {"wings"}; }},
        {"robot 0 repeats upgrade \"health\"", [](S& s) { s.robots[0].upgrades = {"health", "health"}; }},
        {"position Pos { x: 9, y: 0 } is off the board", [](S& s) { s.robots[0].position = api::Position{9, 0}; }},
        {"hp 256 is out of range", [](S& s) { s.robots[0].hp = 256; }},
        {"moveBonus -1 is out of range", [](S& s) { s.robots[0].moveBonus = -1; }},
        {"unknown buff \"calm\"", [](S& s) { s.robots[0].buff = "calm"; }},
        {"robot 0 carries flag 0, not an opponent's", [](S& s) { s.robots[0].flag = 0; }},
        {"respawnRound -2 is out of range", [](S& s) { s.robots[0].respawnRound = -2; }},
        {"unknown creature kind \"Slime\"", [](S& s) { s.creatures = {{{}, {}, {}, {}, {}, 3, "Slime", {}}}; }},
        {"a care package needs heal", [](S& s) { s.items = {{{}, "care_package", {1, 1}, {}, {}, {}}}; }},
        {"care_package names squad Some(0)", [](S& s) { s.items = {{1, "care_package", {1, 1}, {}, {}, 0}}; }},
        {"care_package names a round to go home", [](S& s) { s.items = {{1, "care_package", {1, 1}, 3, {}, {}}}; }},
        {"boots names what a care package holds", [](S& s) { s.items = {{{}, "boots", {1, 1}, {}, false, {}}}; }},
        {"flag names squad None", [](S& s) { s.items = {{{}, "flag", {1, 1}, {}, {}, {}}}; }},
        {"boots names squad Some(1)", [](S& s) { s.items = {{{}, "boots", {1, 1}, {}, {}, 1}}; }},
        {"unknown item kind \"hat\"", [](S& s) { s.items = {{{}, "hat", {1, 1}, {}, {}, {}}}; }},
        {"payload names a round to go home", [](S& s) { s.items = {{{}, "payload", {1, 1}, 2, {}, {}}}; }},
        {"returnsRound -1 is out of range", [](S& s) { s.items = {{{}, "flag", {1, 1}, -1, {}, 1}}; }},
        {"tower names squad None", [](S& s) { s.terrain = {{3, "tower", {1, 1}, {}, 0, {}}}; }},
        {"unknown terrain \"wall\"", [](S& s) { s.terrain = {{3, "wall", {1, 1}, {}, 0, {}}}; }},
        {"tile B2 is listed twice", [](S& s) { s.tiles = {{"water", {1, 1}, {}}, {"water", {1, 1}, {}}}; }},
        {"flag_base names squad None", [](S& s) { s.tiles = {{"flag_base", {1, 1}, {}}}; }},
        {"unknown tile \"mud\"", [](S& s) { s.tiles = {{"mud", {1, 1}, {}}}; }},
        {"unknown phase \"Command\"", [](S& s) { s.phase = "Command"; }},
        {"5 deployment slots for 6 robots", [](S& s) { s.phase = "deploy"; s.order.resize(5); }},
        {"slot -1 is out of range", [](S& s) { s.slot = -1; }},
        {"slot 7 is out of range", [](S& s) { s.slot = 7; }},
        {"5 used flags for 6 robots", [](S& s) { s.used.pop_back(); }},
        {"deployment slot 6 is out of range", [](S& s) { s.deployment.back().slot = 6; }},
        {"deployment slot 1 is out of order", [](S& s) { s.deployment = {{0, 2}, {1, 1}}; }},
        {"deployment robot 6 is out of range", [](S& s) { s.deployment[0].robot = 6; }},
        {"command slot 0 is out of range", [](S& s) { s.phase = "deploy"; s.order = {1, 0, 1, 0, 1, 0}; s.commands = {{}}; }},
        {"command slot 1 is out of order",
         [](S& s) { s.commands = {{{}, {}, {}, {}, {}, 0, 2, {}}, {{}, {}, {}, {}, {}, 0, 1, {}}}; }},
        {"command robot 9 is out of range", [](S& s) { s.commands = {{{}, {}, {}, {}, {}, 9, 0, {}}}; }},
        {"unknown direction \"up\"", [](S& s) { s.commands = {{"up", {}, {}, {}, {}, 0, 0, {}}}; }},
        {"a second action needs a direction, a target, or a repair",
         [](S& s) { s.commands = {{"north", {}, api::FollowUpAction{}, {}, {}, 0, 0, {}}}; }},
        {"command slot 0 redeploys and queues an action",
         [](S& s) { s.commands = {{"north", {}, {}, true, {}, 0, 0, {}}}; }},
        {"a queued action needs a direction, a target, or a repair", [](S& s) { s.actions = {{0, {}, {}, {}, {}, 0, {}}}; }},
        {"a queued action is a robot's from a command slot, or a creature's attack from none",
         [](S& s) { s.actions = {{0, 0, "north", {}, {}, 0, {}}}; }},
        {"a queued action is a robot's from a command slot, or a creature's attack from none",
         [](S& s) { s.creatures = {{{}, {}, {}, {}, {}, 3, "slime", {}}}; s.actions = {{{}, 0, "all", {}, {}, {}, {}}}; }},
        {"action robot 6 is out of range", [](S& s) { s.actions = {{0, {}, "north", {}, {}, 6, {}}}; }},
        {"action 0 needs a command slot in range", [](S& s) { s.actions = {{9, {}, "north", {}, {}, 0, {}}}; }},
        {"action creature 0 is out of range", [](S& s) { s.actions = {{{}, 0, "north", {}, {}, {}, {}}}; }},
        {"resolution 1 is out of range", [](S& s) { s.resolution = 1; }},
        {"winner 2 is not a squad", [](S& s) { s.winner = 2; }},
        {"3 energy counts for 2 squads", [](S& s) { s.energy = {1, 2, 3}; }},
        {"energy -4 is out of range", [](S& s) { s.energy = {-4, 0}; }},
        {"unknown mode \"ctf\"", [](S& s) { s.mode = "ctf"; }},
        {"unknown ending \"draw\"", [](S& s) { s.ending = "draw"; }},
        {"scoreToWin -1 is out of range", [](S& s) { s.scoreToWin = -1; }},
        {"areaSize 300 is out of range", [](S& s) { s.areaSize = 300; }},
        {"tower health 50 is out of range", [](S& s) { s.towerHealth = 50; }},
        {"a match needs a score to win or a round limit, unless it plays Elimination without respawns",
         [](S& s) { s.scoreToWin = 0; s.roundLimit = 0; s.respawns = true; }},
        {"the capture area at C3 runs off the board", [](S& s) { s.area = api::Area{{2, 2}, 7}; }},
        {"the capture area at A1 runs off the board", [](S& s) { s.area = api::Area{{0, 0}, 0}; }},
        {"area size 256 is out of range", [](S& s) { s.area = api::Area{{0, 0}, 256}; }},
        {"1 scores for 2 squads", [](S& s) { s.scores = {1}; }},
        {"tile B1 holds two tile effects",
         [](S& s) { s.effects = {{"fire", {0, 1}, 1, {}}, {"smoke", {0, 1}, 1, {}}}; }},
        {"the tile effect on A1 names no squad", [](S& s) { s.effects = {{"fire", {0, 0}, 1, 5}}; }},
        {"unknown tile effect \"gas\"", [](S& s) { s.effects = {{"gas", {0, 0}, 1, {}}}; }},
        {"roundsLeft 256 is out of range", [](S& s) { s.effects = {{"fire", {0, 0}, 256, {}}}; }},
        {"purchase robot 6 is not a robot", [](S& s) { s.purchases = {{6, "health"}}; }},
        {"robot 0 holds no upgrade \"health\"", [](S& s) { s.purchases = {{0, "health"}}; }},
        {"robot 0 buys upgrade \"health\" twice",
         [](S& s) { s.robots[0].upgrades = {"health"}; s.purchases = {{0, "health"}, {0, "health"}}; }},
        {"round -1 is out of range", [](S& s) { s.round = -1; }},
    };
    const auto base = base_state();
    // The untouched base must convert first; otherwise a refusal below could come from the base
    // and not from the change.
    ASSERT_TRUE(from_state(base).has_value()) << from_state(base).error();
    for (const auto& c : cases) {
        // Works on a copy, so no change leaks into the next case.
        auto s = base;
        c.change(s);
        EXPECT_EQ(error_of(from_state(s)), c.error);
    }
}

// States after which the rules would stop or no step would be legal, one fault each.
TEST(FromState, RefusesStatesThatCannotPlayOn) {
    using S = api::MatchState;
    struct Case {
        const char* error;
        bool deploying;  // changes a fresh deployment rather than a deployed match
        std::function<void(S&)> change;
    };
    // A slot equal to the size of order passes the plain range check, so the phase check has to
    // catch it. Deployment is stricter than command: each squad needs exactly one slot per robot,
    // and the robots still to place must match the slots still open.
    const Case cases[] = {
        {"squad 0 has 4 deployment slots for 3 robots", true,
         [](S& s) { s.order = {0, 0, 0, 0, 1, 1}; s.slot = 1; s.deployment = {{0, 0}}; }},
        {"squad 0 has 2 deployment slots for 3 robots", true, [](S& s) { s.order = {0, 1, 1, 0, 1, 1}; }},
        {"deployment slot 0 holds robot 0 of another squad", true, [](S& s) { s.deployment = {{0, 0}}; }},
        {"the deploy phase has no slot left to take", true, [](S& s) { s.slot = 6; }},
        {"squad 1 has 2 robots to place for 3 deployment slots", true,
         [](S& s) { s.robots[3].position = api::Position{0, 0}; }},
        {"4 open tiles for 5 robots to place", true,
         [](S& s) {
             // Slot 0 is filled; water leaves five tiles, one of them under robot 3.
             s.slot = 1;
             s.deployment = {{3, 0}};
             // Slot and position are set together. With only the slot filled, squad 1's robots to
             // place would not match its open slots, and that count would be refused before the
             // open tiles are looked at.
             s.robots[3].position = api::Position{0, 0};
             // i walks the board in row order from 5 to 63, so i = 13 is column 5 of row 1. Only
             // tiles 0 to 4 of the top row stay open, and robot 3 stands on one, leaving 4 for 5
             // robots.
             for (std::int32_t i = 5; i < 64; ++i) s.tiles.push_back({"water", {i % 8, i / 8}, {}});
         }},
        {"the command phase has no slot left to take", false, [](S& s) { s.order.clear(); s.commands.clear(); }},
        {"the command phase has no slot left to take", false, [](S& s) { s.slot = static_cast<std::int32_t>(s.order.size()); }},
        {"energy 2147483647 is out of range", false, [](S& s) { s.energy = {2147483647, 0}; }},
        {"energy 1000001 is out of range", false, [](S& s) { s.energy = {0, 1000001}; }},
        {"score 2147483647 is out of range", false, [](S& s) { s.scores = {0, 2147483647}; }},
        {"round 1000001 is out of range", false, [](S& s) { s.round = 1000001; }},
    };
    const auto fresh = to_state(sample::fresh());
    const auto deployed = base_state();
    for (const auto& c : cases) {
        auto s = c.deploying ? fresh : deployed;
        c.change(s);
        EXPECT_EQ(error_of(from_state(s)), c.error);
    }
    // The largest counts still pass, and a round of play keeps them within the contract.
    auto most = deployed;
    most.energy = {1000000, 1000000};
    most.scores = {1000000, 0};
    most.round = 1000000;
    const auto m = from_state(most);
    ASSERT_TRUE(m) << m.error();
    // Conversion alone is not enough here: the match at its limits is also played on, with seed 1.
    EXPECT_EQ(sim::survive(*m, 1, 300), "");
}

// Odd shapes the rules play on soundly stay accepted: each plays on for a few hundred random
// steps, resolving, redeploying and round-tripping without a stop.
TEST(FromState, AcceptsOddStatesTheRulesHandle) {
    using S = api::MatchState;
    struct Case {
        const char* shape;
        std::function<void(S&)> change;
    };
    // Several of these sit close to refused states. A command slot may hold another squad's robot
    // and a squad may have four command slots, yet the same shapes are refused for deployment
    // slots.
    const Case cases[] = {
        {"two robots on one tile", [](S& s) { s.robots[4].position = s.robots[0].position; }},
        {"a robot on an abyss tile", [](S& s) { s.tiles = {{"abyss", *s.robots[0].position, {}}}; }},
        {"a robot on a boulder", [](S& s) { s.terrain = {{2, "boulder", *s.robots[0].position, {}, 0, {}}}; }},
        {"a robot beside a creature on its tile",
         [](S& s) { s.creatures = {{{}, {}, {}, {}, {}, 3, "slime", s.robots[0].position}}; }},
        {"a destroyed robot on the board", [](S& s) { s.robots[0].hp = 0; }},
        {"health above the kind's most", [](S& s) { s.robots[0].hp = 200; }},
        {"a winner mid-round", [](S& s) { s.winner = 1; }},
        {"an ending mid-round", [](S& s) { s.ending = "points"; }},
        {"finished without an ending", [](S& s) { s.phase = "finished"; }},
        {"a command slot holding another squad's robot", [](S& s) { s.commands = {{{}, {}, {}, {}, {}, 0, 0, {}}}; }},
        {"two flag bases for one squad",
         [](S& s) { s.mode = "capture_the_flag"; s.tiles = {{"flag_base", {7, 7}, 0}, {"flag_base", {7, 0}, 0}}; }},
        {"two towers for one squad",
         [](S& s) { s.mode = "tower_defense"; s.terrain = {{4, "tower", {7, 7}, {}, 0, 1}, {4, "tower", {7, 0}, {}, 0, 1}}; }},
        {"a squad with four command slots", [](S& s) { s.order.push_back(0); }},
    };
    // Four seeds over thirteen shapes make 52 runs, each from a newly built base, so one shape
    // never carries over into another.
    for (std::uint64_t seed = 1; seed <= 4; ++seed)
        for (const auto& c : cases) {
            auto s = base_state();
            c.change(s);
            const auto m = from_state(s);
            ASSERT_TRUE(m) << c.shape << ": " << m.error();
            EXPECT_EQ(sim::survive(*m, seed, 300), "") << c.shape << ", seed " << seed;
        }
}

// Seeded mutants of states from random play: every one the gate accepts plays on. The same
// sweep runs for any count as `zorv_sim mutate`.
TEST(FromState, MutantsTheGateAcceptsPlayOn) {
    std::uint64_t accepted = 0;
    sim::each_mutant(1, 1500, 100, [&](std::uint64_t seed, const sim::MutantResult& r) {
        accepted += r.accepted;
        EXPECT_EQ(r.fault, "") << "mutant " << seed << " (zorv_sim mutant " << seed << " shows it)";
    });
    // Without this floor the test would still pass if from_state began refusing nearly every
    // mutant, leaving nothing to play on.
    EXPECT_GT(accepted, 600u);
}

// Mutated states either convert or are refused; a converted one is a match the rules can resolve
// and play on.
TEST(FromState, MutatedStatesAreSafe) {
    // A fixed seed, so a failing mutation comes back on the next run. Adding a draw changes the
    // mutations that follow.
    SplitMix64 rng{2024};
    std::size_t accepted = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        auto s = to_state(sample::played(seed));
        for (int change = 0; change < 4; ++change) {
            // Ranges from -2 to 6, which straddles the valid squad, slot and robot numbers of
            // small matches, so changes land on both sides of the checks.
            const auto v = static_cast<std::int32_t>(rng.below(9)) - 2;
            // Four changes are applied one after another and may hit the same field. Values 0 to
            // 18 have their own case, and 19 falls to the default, which moves a terrain piece.
            switch (rng.below(20)) {
                case 0: s.slot += v; break;
                // Shifts health by -80 to 240 in steps of 40, enough to go below zero or above the
                // 255 that fits.
                case 1: if (!s.robots.empty()) s.robots[rng.below(s.robots.size())].hp += v * 40; break;
                case 2: s.resolution += v; break;
                case 3: if (!s.actions.empty()) s.actions.front().robot = v; break;
                case 4: if (!s.order.empty()) s.order.pop_back(); break;
                case 5: s.phase = std::array{"deploy", "command", "await_act", "resolving", "upgrade"}[rng.below(5)]; break;
                case 6: if (!s.deployment.empty()) s.deployment.back().robot += v; break;
                // Moves along a diagonal from (-2, 1) to (6, 9), so positions fall both on and off
                // the board.
                case 7: if (!s.robots.empty()) s.robots[rng.below(s.robots.size())].position = api::Position{v, v + 3}; break;
                case 8: if (!s.commands.empty()) s.commands.back().slot += v; break;
                case 9: s.used.push_back(true); break;
                case 10: if (!s.items.empty()) s.items.front().team = v; break;
                // Removing a creature can leave the queued creature action naming one that is
                // gone, which from_state must refuse.
                case 11: if (!s.creatures.empty()) s.creatures.pop_back(); break;
                case 12: if (s.turns.size() > 1) std::swap(s.turns.front(), s.turns.back()); break;
                case 13: s.area = api::Area{{v + 2, 3}, v + 2}; break;
                case 14: if (!s.actions.empty()) s.actions.back().commandSlot = v; break;
                case 15: if (!s.robots.empty()) s.robots[rng.below(s.robots.size())].respawnRound = v + 1; break;
                case 16: s.tiles.push_back({"flag_base", {v + 2, 7}, v}); break;
                case 17: s.round += v; break;
                case 18: if (!s.creatures.empty()) s.creatures.front().position = api::Position{v + 1, 2}; break;
                default: if (!s.terrain.empty()) s.terrain.front().position = api::Position{v, 0}; break;
            }
        }
        // Overrides whatever phase was set above in about half the states, so that resolve_all
        // gets mutated queues to work through.
        if (rng.below(2) == 0) s.phase = "resolving";
        const auto m = from_state(s);
        // A refusal is a valid outcome, so the state is simply skipped; the count at the end makes
        // sure enough get through.
        if (!m) continue;
        ++accepted;
        // The converted match is const, and resolving and passing change it.
        Match copy = *m;
        (void)copy.resolve_all();
        for (std::size_t r = 0; r < copy.robots.size(); ++r) {
            (void)copy.can_take_slot(r);
            // Steps are asked for only from living robots, while can_take_slot is called for
            // destroyed ones as well.
            if (copy.robots[r].living()) (void)copy.reachable_steps(r);
        }
        (void)copy.pass();
        // After resolving and passing, the match must still be one that its own record can
        // restore, so the rules may not lead out of what from_state accepts.
        EXPECT_TRUE(from_state(to_state(copy)).has_value()) << "seed " << seed;
    }
    EXPECT_GT(accepted, 20u);
}

// ---- board and settings fields ----------------------------------------------------------------

TEST(Fields, Board) {
    const BoardChoices all_on{};
    EXPECT_EQ(BoardFields{}.board(Map::WildTundra), all_on);
    // The list names creatures to leave out. The yeti is the first of this map's three, so only
    // the first switch goes off, and naming it twice changes nothing.
    EXPECT_EQ((BoardFields{{"yeti", "yeti"}, {}, {}}.board(Map::WildTundra)),
              (BoardChoices{{false, true, true}, StreamChoice::Enabled, TerrainAmount::Heavy}));
    // A slime is a known kind that this map does not have, so leaving it out has no effect. A name
    // that is no kind at all is an error, as the next line shows.
    EXPECT_EQ((BoardFields{{"slime"}, {}, {}}.board(Map::WildTundra)), all_on);
    // Fields are checked in the order creatures, stream, terrain, and the first error is the one
    // reported: the bad stream here is not mentioned.
    EXPECT_EQ(error_of(BoardFields{{"Yeti"}, "sideways", {}}.board(Map::WildTundra)), "unknown creature kind \"Yeti\"");
    EXPECT_EQ(error_of(BoardFields{{}, "sideways", "lots"}.board(Map::WildTundra)), "unknown stream choice \"sideways\"");
    EXPECT_EQ(error_of(BoardFields{{}, {}, "lots"}.board(Map::WildTundra)), "unknown terrain amount \"lots\"");
    // The list of creatures is cleared, as it means something only against a particular map, while
    // the stream and terrain choices carry over.
    const BoardFields random = BoardFields{{"slime"}, "random", "none"}.for_random_map();
    EXPECT_EQ(random, (BoardFields{{}, "random", "none"}));
    EXPECT_EQ(random.board(Map::EvergreenForest),
              (BoardChoices{{true, true, true}, StreamChoice::Random, TerrainAmount::None}));
    EXPECT_EQ(map_creatures(Map::VolcanicEdge),
              (std::array{CreatureKind::RockGolem, CreatureKind::CinderCrab, CreatureKind::MagmaToad}));
    EXPECT_EQ(map_creatures(Map::VoidStage),
              (std::array{CreatureKind::Lurker, CreatureKind::PhaseShade, CreatureKind::Shardback}));
}

TEST(Fields, Settings) {
    // A 0 asks for no limit and comes out as an unset value, unlike a missing field, which takes
    // the mode's default. Having neither limit is allowed only for Elimination without respawns,
    // so the same fields fail for CaptureTheFlag.
    SettingsFields none_limits;
    none_limits.score_to_win = 0;
    none_limits.round_limit = 0;
    none_limits.respawns = false;
    const auto open = none_limits.settings(Mode::Elimination, 2);
    ASSERT_TRUE(open) << open.error();
    EXPECT_EQ(open->score_to_win, std::nullopt);
    EXPECT_EQ(open->round_limit, std::nullopt);
    EXPECT_EQ(error_of(none_limits.settings(Mode::CaptureTheFlag, 2)),
              "a match needs a score to win or a round limit, unless it plays Elimination without respawns");

    const auto flags = SettingsFields{}.settings(Mode::CaptureTheFlag, 4);
    ASSERT_TRUE(flags) << flags.error();
    // The default score depends on the number of squads as well as the mode: 1 for four squads
    // here, against 3 for two in the lenient reading test.
    EXPECT_EQ(flags->score_to_win, 1u);
    EXPECT_EQ(flags->round_limit, 20u);
    EXPECT_TRUE(flags->respawns);
    // Area size and tower health get their defaults even in a mode that is not about them, so a
    // settings value is complete whatever the mode.
    EXPECT_EQ(flags->area_size, 4);
    EXPECT_EQ(flags->tower_health, 8u);
    EXPECT_EQ(flags->creatures, 2u);
    EXPECT_FALSE(SettingsFields{}.settings(Mode::Elimination, 2)->respawns);

    SettingsFields tall;
    tall.tower_health = 50;
    // With a random mode choice the given tower health of 50 is neither used nor refused, and the
    // default 8 stands, although the same field is an error when TowerDefense is asked for
    // directly.
    const auto random = tall.settings_for(ModeChoice::random(), Mode::Elimination, 2);
    ASSERT_TRUE(random) << random.error();
    EXPECT_EQ(random->tower_health, 8u);
    EXPECT_EQ(error_of(tall.settings(Mode::TowerDefense, 2)), "tower health 50 is out of range");

    // Squad counts below 2 or above 6 are treated like the nearest end: 1 gives the same result as
    // 2, and 9 the same as 6.
    EXPECT_EQ(SettingsFields{}.settings(Mode::AreaCapture, 1), SettingsFields{}.settings(Mode::AreaCapture, 2));
    EXPECT_EQ(SettingsFields{}.settings(Mode::AreaCapture, 9), SettingsFields{}.settings(Mode::AreaCapture, 6));
}

}  // namespace
}  // namespace zorv_rules::wire

// The dock's narration of a resolution step: the block choice, the round end and repairs, the
// wind-up, and the outcome of single and multi-attack volleys.

#include "zorv_game/screen/hud/narration.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using rules::AttackEvent;
using rules::Piece;
using rules::Pos;
using testing::UiHarness;

// Starting state for the narration tests: a deployed match forced into the Resolving phase by
// hand. With nothing staged on it the dock shows only the waiting line, so a test adds just the
// volley, round end or repair that it wants narrated.
State resolving() {
    State s = testing::showing(testing::deployed());
    s.match.phase = rules::Phase::Resolving;
    return s;
}

// A strike by robot 0 on robot `target` (or nothing), east.
AttackEvent strike(const State& s, std::optional<std::size_t> target) {
    AttackEvent a;
    a.attacker = rules::Unit::robot(0);
    // The event takes its own copy of the kind. A test that changes the robot's kind after this
    // call must change the event's kind as well, or the two disagree.
    a.attacker_kind = {false, static_cast<std::uint8_t>(s.match.robots[0].kind)};
    a.attacker_team = s.match.robots[0].team;
    a.origin = *s.match.robots[0].position;
    // The target is simply the next tile east, with no check against the board's width. The struck
    // robot need not stand there, since these tests read the event and not the layout.
    a.target = Pos{static_cast<std::int8_t>(a.origin.x + 1), a.origin.y};
    // Left empty, `struck` makes the strike a miss, which the outcome reports as NO TARGET.
    if (target) a.struck = Piece::robot(*target);
    return a;
}

// Stages the strikes as one volley of robot 0 and lets its blow land.
void stage(State& s, std::vector<std::optional<AttackEvent>> strikes, std::optional<rules::Direction> direction = rules::Direction::East,
           bool landed = true) {
    // The volley copies kind, team and origin from robot 0 at this moment, so changes to the robot
    // must come before the call, and the robot must have a position to dereference.
    combat::Volley v;
    v.attacker = rules::Unit::robot(0);
    v.kind = rules::UnitKind{static_cast<std::uint8_t>(s.match.robots[0].kind)};
    v.team = s.match.robots[0].team;
    v.origin = *s.match.robots[0].position;
    v.direction = direction;
    v.strikes = std::move(strikes);
    s.volley = std::move(v);
    // The impact is judged by this timer. Three seconds carry it past the blow; with `landed`
    // false it stays at the start and the narration is still in its wind-up.
    s.step_timer.reset();
    if (landed) s.step_timer.tick(std::chrono::seconds(3));
}

// Builds the block in a throwaway harness and returns its texts as "text@size". The size is cut to
// a whole number, so one string checks both wording and font size.
std::vector<std::string> block(const State& s, Fit fit = {}) {
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { resolving_controls(p, s, fit); });
    std::vector<std::string> out;
    for (const auto e : h.with<ui::Text>(h.root)) out.push_back(h.span(e).text + "@" + std::to_string(int(h.span(e).size)));
    return out;
}

TEST(Narration, WaitingRoundEndAndRepairBlocks) {
    State s = resolving();
    EXPECT_EQ(block(s), (std::vector<std::string>{"NEXT ORDER...@16"}));
    // The compact fit lowers the heading from 16 to 14.
    EXPECT_EQ(block(s, {true, DockRoom::Regular}), (std::vector<std::string>{"NEXT ORDER...@14"}));

    // A round end with no burns and no scorers gives the heading alone, with no detail line under
    // it.
    s.round_end = rules::RoundEndEvent{};
    EXPECT_EQ(block(s), (std::vector<std::string>{"ROUND ENDS@16"}));

    // Two robots of one kind in a squad carry their ordinals.
    const auto squad1 = s.match.robots[3].team;
    s.match.robots[4].kind = s.match.robots[3].kind;
    // The third field marks a burn stopped by the shield, whose amount of 1 is then left out of
    // the text. The second record is not blocked, so its 2 appears as BURNS FOR 2.
    s.round_end->burns = {rules::BurnRecord{rules::Unit::robot(4), {}, true, false, 1},
                          rules::BurnRecord{rules::Unit::robot(0), {}, false, false, 2}};
    // Both scorers belong to one squad, so they are added up into a single "+2" under the squad's
    // name instead of two entries.
    s.round_end->scorers = {rules::Scorer{4, {}}, rules::Scorer{3, {}}};
    s.match.mode = rules::Mode::Payload;
    EXPECT_EQ(block(s).at(1), fmt::format("{}'S SHIELD BLOCKED ITS BURN / {} BURNS FOR 2 / {} +2 FOR THE PAYLOAD@12",
                                          robot_name(s.match, 4), robot_name(s.match, 0), s.player(squad1)));
    // Searching from the second last character proves that the name ends in a space and one
    // character. In a name such as "PUNCH BOT 2", 11 characters long, the search starts at index
    // 9, which is that space.
    EXPECT_NE(robot_name(s.match, 4).find(' ', robot_name(s.match, 4).size() - 2), std::string::npos);
    // The compact fit drops the detail line even though burns and scorers are still set.
    EXPECT_EQ(block(s, {true, DockRoom::Regular}), (std::vector<std::string>{"ROUND ENDS@14"}));

    State r = resolving();
    // A default repair event belongs to robot 0 and has healed nothing, hence the heading below
    // and ALREADY AT FULL HEALTH.
    r.repair = rules::RepairEvent{};
    r.repair->debuff_cleared = rules::Debuff::Paralyzed;
    const std::string heading = fmt::format("{} {} REPAIRS", r.player(r.match.robots[0].team), robot_name(r.match, 0));
    EXPECT_EQ(block(r), (std::vector<std::string>{heading + "@16", "ALREADY AT FULL HEALTH / BROKE FREE@12"}));
    // A new event clears the debuff set above, so the health gain is read on its own.
    r.repair = rules::RepairEvent{};
    r.repair->healed = true;
    EXPECT_EQ(block(r).at(1), "+1 HEALTH@12");
    // `healed` is still true from above, so both parts appear, health first.
    r.repair->debuff_cleared = rules::Debuff::Frozen;
    EXPECT_EQ(block(r).at(1), "+1 HEALTH / BROKE OUT OF THE ICE@12");
}

TEST(Narration, WindUpUntilTheImpact) {
    State s = resolving();
    // The kind must be set before strike() and stage(), because both copy it.
    s.match.robots[0].kind = rules::Kind::Punch;
    AttackEvent a = strike(s, 3);
    a.damage = 2;
    stage(s, {a}, rules::Direction::East, false);
    const auto n = volley_narration(s);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->detail, "WINDS UP...");
    EXPECT_EQ(n->heading, fmt::format("{} {}", s.player(s.match.robots[0].team), robot_name(s.match, 0)));
    // Only the timer moves here; the same volley goes from its wind-up to its result.
    s.step_timer.tick(std::chrono::seconds(3));
    EXPECT_EQ(volley_narration(s)->detail, fmt::format("HIT {} / 2 DAMAGE", robot_name(s.match, 3)));
}

TEST(Narration, SingleAttackLines) {
    const State base = resolving();
    const std::string target = robot_name(base.match, 3);
    struct Case {
        const char* name;
        // The setter also gets the state because the toss case has to change the robot itself. It
        // runs before stage(), so the volley picks the change up.
        std::function<void(AttackEvent&, State&)> set;
        std::string outcome;
    };
    // The ice and shield cases carry 3 damage on purpose: the expected lines name the ice or the
    // shield and leave the number out.
    const Case cases[] = {
        {"ice shattered", [](AttackEvent& a, State&) { a.ice_broken = true; a.damage = 3; }, "HIT " + target + " / ICE SHATTERED"},
        {"shield blocked", [](AttackEvent& a, State&) { a.shielded = true; a.damage = 3; }, "HIT " + target + " / SHIELD BLOCKED"},
        {"thrown off the board",
         [](AttackEvent& a, State& s) {
             // The event copied its kind in strike() and the volley will copy the robot's in
             // stage(), so both are switched to keep them in agreement.
             a.attacker_kind.kind = static_cast<std::uint8_t>(rules::Kind::Toss);
             s.match.robots[0].kind = rules::Kind::Toss;
             a.pushed_off = true;
         },
         "HIT " + target + " / THROWN OFF THE BOARD / FELL OFF THE EDGE"},
        {"scored by the struck robot's squad", [](AttackEvent& a, State&) { a.captured = 0; },
         "HIT " + target + " / " + base.player(base.match.robots[3].team) + " SCORES"},
        {"no target", [](AttackEvent& a, State&) { a.struck.reset(); }, "NO TARGET"},
        {"stays put",
         [](AttackEvent& a, State&) {
             // This differs from the "no target" case only in its target tile: a strike that hits
             // nothing and ends on its own origin reads as staying put.
             a.struck.reset();
             a.target = a.origin;
         },
         "STAYS PUT"},
        {"shields", [](AttackEvent& a, State&) { a.shielded_ally = true; a.shielded_self = true; },
         "SHIELDS " + target + " AND ITSELF"},
    };
    for (const Case& c : cases) {
        State s = base;
        AttackEvent a = strike(s, 3);
        c.set(a, s);
        stage(s, {a});
        EXPECT_EQ(outcome(s, *s.volley), c.outcome) << c.name;
    }
}

TEST(Narration, BoulderSinksOrShatters) {
    for (const auto& [tile, line] : {std::pair{rules::Tile::Water, "BOULDER SANK"}, std::pair{rules::Tile::Ground, "BOULDER SHATTERED"},
                                    std::pair{rules::Tile::Ice, "BOULDER SHATTERED"}}) {
        State s = resolving();
        s.match.robots[0].kind = rules::Kind::Boulder;
        AttackEvent a = strike(s, std::nullopt);
        a.attacker_kind.kind = static_cast<std::uint8_t>(rules::Kind::Boulder);
        // The target must differ from the origin, or the strike would fit the "stays put" case
        // above. Tile (1, 1) is used unless the robot stands on it.
        a.target = a.origin == Pos{1, 1} ? Pos{2, 1} : Pos{1, 1};
        // Tiles are stored row by row, so the index is x + width * y. On a board 6 wide, (1, 1)
        // would be index 7.
        s.match.tiles[static_cast<std::size_t>(a.target.x) + static_cast<std::size_t>(s.match.size.width) * a.target.y] =
            rules::Tile{tile};
        stage(s, {a});
        EXPECT_EQ(outcome(s, *s.volley), line);
    }
}

TEST(Narration, MultiAttackNarrations) {
    const State base = resolving();
    const auto name = [&](std::size_t i) { return robot_name(base.match, i); };
    const auto hits = [&](std::initializer_list<std::size_t> targets) {
        std::vector<std::optional<AttackEvent>> out;
        for (const std::size_t t : targets) out.push_back(strike(base, t));
        return out;
    };
    struct Case {
        const char* name;
        // Marks the volley itself, not its strikes, and so has to run after stage(), which
        // replaces the whole volley.
        std::function<void(combat::Volley&)> mark;
        std::vector<std::optional<AttackEvent>> strikes;
        std::optional<rules::Direction> direction;
        std::string outcome;
    };
    // Up to three struck robots are listed by name, while four are only counted. A robot hit twice
    // is named once, as with 3, 4, 3. Without a direction even a single strike is told as a group,
    // giving PUSHED 1 with no name.
    const Case cases[] = {
        {"burned four", [](combat::Volley& v) { v.beam_end = Pos{}; }, hits({3, 4, 5, 1}), rules::Direction::East, "BURNED 4"},
        {"burned three", [](combat::Volley& v) { v.beam_end = Pos{}; }, hits({3, 4, 5}), rules::Direction::East,
         "BURNED " + name(3) + ", " + name(4) + ", " + name(5)},
        {"zapped twice-struck once", [](combat::Volley& v) { v.chain = true; }, hits({3, 4, 3}), rules::Direction::East,
         "ZAPPED " + name(3) + ", " + name(4)},
        {"empty hit list", [](combat::Volley& v) { v.shots = true; }, {strike(base, std::nullopt), strike(base, std::nullopt)},
         rules::Direction::East, "NO TARGETS"},
        {"all directions, one attack", [](combat::Volley&) {}, {[&] {
             AttackEvent a = strike(base, 3);
             a.pushed = true;
             return a;
         }()},
         std::nullopt, "PUSHED 1"},
    };
    for (const Case& c : cases) {
        State s = base;
        stage(s, c.strikes, c.direction);
        c.mark(*s.volley);
        EXPECT_EQ(outcome(s, *s.volley), c.outcome) << c.name;
    }
}

TEST(Narration, LineHelpers) {
    std::array<std::optional<Pos>, 4> frozen{};
    EXPECT_FALSE(chilled_line(frozen));
    // The line counts the filled slots wherever they sit: slot 1 alone gives 1, slots 1 and 3 give
    // 2.
    frozen[1] = Pos{};
    EXPECT_EQ(chilled_line(frozen), "FROZE 1 BESIDE IT");
    frozen[3] = Pos{};
    EXPECT_EQ(chilled_line(frozen), "FROZE 2 BESIDE IT");
    AttackEvent a;
    EXPECT_FALSE(laid_line(a));
    a.laid = rules::LaidEffect{rules::EffectKind::Fire, {}};
    // An effect without tiles gives no line, although its kind is set.
    EXPECT_FALSE(laid_line(a));
    a.laid->tiles[0] = Pos{};
    EXPECT_EQ(laid_line(a), "FIRE");
    // Slots 0 and 2 are filled with a gap between them and still count as 2 tiles. A single tile
    // gets no count.
    a.laid->tiles[2] = Pos{};
    a.laid->kind = rules::EffectKind::Smoke;
    EXPECT_EQ(laid_line(a), "SMOKE ON 2 TILES");
    State s;
    // Squads are numbered from 0 in the rules and from 1 on screen, so flag 2 belongs to SQUAD 3.
    // The default state supplies no name to use instead.
    EXPECT_EQ(item_name(s, rules::ItemKind::flag(2)), "SQUAD 3'S FLAG");
    EXPECT_EQ(item_name(s, rules::ItemKind{rules::ItemKind::Payload}), "THE PAYLOAD");
    EXPECT_EQ(target_label(s, Piece::terrain_piece(rules::TerrainKind{rules::TerrainKind::IceBlock}, {})), "ICE BLOCK");
}

}  // namespace
}  // namespace zorv_game::screen::dock

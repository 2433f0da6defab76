// Attack paragraphs and action names. The paragraphs of every kind, bare and with each single
// node that changes them, are kept in tests/data/attack_descriptions.txt; a changed sentence
// shows as a one-line diff. ZORV_WRITE_GOLDEN=1 rewrites the file for review.

#include "zorv_game/screen/dock/attack_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorv_game::screen::dock {
namespace {

namespace rules = zorv_rules::rules;
using rules::Ability;
using rules::Bot;
using rules::Direction;
using rules::Kind;

// Checks the wording of attack_description(), classic_attack() and action_name(). Robots are made
// by bot_of(), which takes a kind and a bit mask of owned nodes where bit n stands for node n, and
// node_with() finds the bit for a given effect. One test compares the paragraphs with a kept file,
// which catches a change in any of them. The others look for single clauses, so that a failure
// says which rule lost its words. None of this needs a match or a window.
Bot bot_of(Kind kind, std::uint32_t upgrades = 0) {
    Bot b;
    b.kind = kind;
    b.hp = rules::base_health(kind);
    b.upgrades = upgrades;
    return b;
}

// The first node of the kind with that effect; the test fails when there is none.
std::uint32_t node_with(Kind kind, rules::Effect::Variant effect) {
    // Nodes are scanned in order and the first match wins, so an effect on node 3 gives the mask
    // 8.
    const auto tree = rules::nodes(kind);
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (tree[n].effect.variant == effect) return 1u << n;
    ADD_FAILURE() << rules::name(kind) << " has no node of effect " << rules::debug_name(effect);
    // The failure is already recorded. A mask of 0 means no upgrades, so the caller carries on
    // with a bare robot.
    return 0;
}

// Builds the lines in a fixed order: for each kind the bare paragraph, then one line per node that
// changes it, then two combined cases. The kept file is compared by position, so a line added in
// the middle shifts the ones after it.
std::vector<std::string> golden_lines() {
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const Kind kind = static_cast<Kind>(k);
        const std::string bare = attack_description(bot_of(kind));
        lines.push_back(std::string(rules::name(kind)) + ": " + bare);
        const auto tree = rules::nodes(kind);
        for (std::size_t n = 0; n < tree.size(); ++n) {
            // Each node is tried alone on an otherwise bare robot, so a difference from the bare
            // paragraph comes from that node.
            const std::string with = attack_description(bot_of(kind, 1u << n));
            // A node that leaves the paragraph as it was gets no line, which keeps the file to
            // sentences that differ.
            if (with != bare)
                lines.push_back(std::string(rules::name(kind)) + " + " + std::to_string(n) + " " +
                                std::string(tree[n].title) + ": " + with);
        }
    }
    // Pairs whose clauses meet: the crossbow's reach with its eight-way aim, and Angry doubling.
    lines.push_back("CROSSBOW BOT + 0 + EIGHT-WAY: " +
                    attack_description(bot_of(Kind::Crossbow, 1u | node_with(Kind::Crossbow, rules::Effect::Crossfire))));
    // The buff is set by hand on a robot without upgrades, since no node mask can express it.
    Bot angry = bot_of(Kind::Berserker);
    angry.buff = rules::Buff::Angry;
    angry.buff_rounds = 2;
    lines.push_back("BERSERKER BOT ANGRY: " + attack_description(angry));
    return lines;
}

TEST(AttackDescription, GoldenParagraphs) {
    const std::filesystem::path path = std::filesystem::path(ZORV_TEST_DATA) / "attack_descriptions.txt";
    const std::vector<std::string> lines = golden_lines();
    // In this mode nothing is compared: the file is rewritten and the test reports itself as
    // skipped, not passed. GTEST_SKIP returns from the test.
    if (std::getenv("ZORV_WRITE_GOLDEN") != nullptr) {
        // Binary mode writes each line end as a bare '\n', so the file comes out the same on every
        // platform.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<std::string> kept;
    // getline drops the '\n', so the one that ends the file adds no empty last line.
    for (std::string line; std::getline(in, line);) kept.push_back(line);
    for (std::size_t i = 0; i < std::max(lines.size(), kept.size()); ++i)
        EXPECT_EQ(i < lines.size() ? lines[i] : "", i < kept.size() ? kept[i] : "") << "line " << i + 1;
}

TEST(AttackDescription, EveryUpgradeNamedInTheRulesShowsInTheParagraph) {
    // Each query's node must change its kind's paragraph; a clause that never appears is lost.
    struct Case {
        // added is a piece of the sentence that must appear with the node and be absent without
        // it.
        Kind kind;
        rules::Effect::Variant effect;
        const char* added;
    };
    using E = rules::Effect::Variant;
    const Case cases[] = {
        {Kind::Nail, E::Piercing, "It flies on through a unit it hits"},
        {Kind::DualCannon, E::Piercing, "Each flies on past the first unit it hits"},
        {Kind::Boulder, E::Landslide, "One that hits rolls on"},
        {Kind::Storm, E::ChainLightning, "The bolt arcs to every unit beside it"},
        {Kind::IceBomb, E::Blizzard, "It freezes every unit beside that tile too."},
        {Kind::WindTunnel, E::Hurricane, "Then it blows again"},
        {Kind::Yoyo, E::Tug, "is dragged back"},
        {Kind::CarePackage, E::ArmoredPackage, ", gains a Shield,"},
        {Kind::Laser, E::PhaseBeam, "burning through terrain too"},
        {Kind::Swap, E::Afterimage, "It gains a Shield as it does."},
        {Kind::Toss, E::LongThrow, "the tile 2 behind it"},
        {Kind::ChainLightning, E::Insulated, "passing through its own squad's robots"},
    };
    // Checks both ways. Without the second check, a clause present in the bare paragraph would
    // pass even if the node did nothing.
    for (const Case& c : cases) {
        const std::string text = attack_description(bot_of(c.kind, node_with(c.kind, c.effect)));
        EXPECT_NE(text.find(c.added), std::string::npos) << rules::name(c.kind) << ": " << text;
        EXPECT_EQ(attack_description(bot_of(c.kind)).find(c.added), std::string::npos) << rules::name(c.kind);
    }
}

TEST(AttackDescription, NumbersAndClausesFollowTheRobot) {
    // Without damage the damage clause drops out entirely; with it the number is filled in.
    const Bot freeze = bot_of(Kind::Freeze);
    // The checks below only mean something while a bare Freeze deals no damage, so the test stops
    // here if that changes.
    ASSERT_EQ(freeze.damage(), 0);
    EXPECT_NE(attack_description(freeze).find(" with frost that freezes a unit for 3 rounds"), std::string::npos);
    // The Damage node raises 0 to 1, which brings the damage clause into the sentence.
    const Bot frostbite = bot_of(Kind::Freeze, node_with(Kind::Freeze, rules::Effect::Damage));
    EXPECT_NE(attack_description(frostbite).find(" with frost that deals 1 damage and freezes"), std::string::npos)
        << attack_description(frostbite);

    // Past the first unit a beam deals one less, never below 0.
    struct Beam {
        Kind kind;
        const char* clause;
    };
    // Both robots are bare. The flamethrower goes from 1 to 0 and the laser from 2 to 1.
    const Beam beams[] = {
        {Kind::Flamethrower, "deals 1 damage to an adjacent unit or terrain and 0 to each one past it"},
        {Kind::Laser, "deals 2 damage to an adjacent unit or terrain and 1 to each one past it"},
    };
    for (const Beam& b : beams)
        EXPECT_NE(attack_description(bot_of(b.kind)).find(b.clause), std::string::npos) << rules::name(b.kind);

    Bot punch = bot_of(Kind::Punch);
    const std::string calm = attack_description(punch);
    punch.buff = rules::Buff::Angry;
    // Only the buff is set, and its rounds keep their default, yet the damage is twice that of a
    // bare robot. The number searched for next is taken from damage(), so it follows the rules if
    // they change.
    ASSERT_EQ(punch.damage(), 2 * bot_of(Kind::Punch).damage());
    EXPECT_NE(attack_description(punch).find("Deals " + std::to_string(punch.damage()) + " damage"), std::string::npos);
    EXPECT_NE(attack_description(punch), calm);

    // A disarming grapple says it once, in its own sentence.
    const std::string grapple = attack_description(bot_of(Kind::Grapple, node_with(Kind::Grapple, rules::Effect::Disarm)));
    // The pair of checks makes sure the disarm is told inside the main sentence and not a second
    // time as the general appended one. Smack is held to the same below.
    EXPECT_NE(grapple.find("and takes away its actions still to resolve this round"), std::string::npos);
    EXPECT_EQ(grapple.find("Takes away the actions still to resolve"), std::string::npos);
    const std::string smack = attack_description(bot_of(Kind::Smack, node_with(Kind::Smack, rules::Effect::Disarm)));
    EXPECT_NE(smack.find(", and takes away its actions still to resolve this round."), std::string::npos);
    EXPECT_EQ(smack.find("Takes away the actions still to resolve"), std::string::npos);
}

TEST(AttackDescription, ClassicSentenceCases) {
    // The shield kinds come first, whatever else holds.
    EXPECT_EQ(classic_attack(bot_of(Kind::Shield)),
              "Strikes the first bot within 3 tiles in a line. An ally gains a Shield; anything else takes 1 damage.");
    // The same sentence frame changes with the damage: a kind that deals some leads with the
    // number, and one that deals none ends in "without damage". Push shows both forms, bare and
    // with its Damage node.
    EXPECT_EQ(classic_attack(bot_of(Kind::Cannon)), "Deals 1 damage to the first bot in a straight line.");
    EXPECT_EQ(classic_attack(bot_of(Kind::Push)), "Pushes every adjacent bot one tile away at once, without damage.");
    EXPECT_EQ(classic_attack(bot_of(Kind::Push, node_with(Kind::Push, rules::Effect::Damage))),
              "Deals 1 damage to every adjacent bot and pushes each one tile away.");

    const std::string siphon = attack_description(bot_of(Kind::Siphon));
    // classic_attack() gives the main sentence alone, and attack_description() adds the kind's own
    // trait after it. For a bare Siphon the two together are the whole paragraph.
    EXPECT_EQ(siphon, classic_attack(bot_of(Kind::Siphon)) + " Heals 1 whenever its action damages a unit.");

    Bot air = bot_of(Kind::Air);
    // Guards the expected sentence below, whose "without damage" depends on this being 0.
    ASSERT_EQ(air.damage(), 0);
    EXPECT_EQ(classic_attack(air), "Pushes the first bot in a straight line one tile, without damage.");
}

TEST(AttackDescription, AppendedSentencesFollowTheMainOneInOrder) {
    // Every node that adds an appended sentence, on whichever kind has it: the sentence comes
    // after the main sentence.
    using E = rules::Effect::Variant;
    struct Case {
        E effect;
        const char* sentence;
    };
    // Each text starts with the space that parts it from the sentence before. The Ambush entry is
    // the end of a sentence, so it matches whatever words come before "more".
    const Case cases[] = {
        {E::Ambush, " more to a unit whose action has yet to resolve."},
        {E::Disarm, " Takes away the actions still to resolve of the unit it hits."},
        {E::DoubleAction, " Acts twice when it stays put."},
        {E::BurstHeal, " Heals 1 when its burst hits 2 or more."},
        {E::Bulwark, " Shields itself when its action shields an ally."},
        {E::GasMask, " Acts in smoke."},
        {E::Fireproof, " Never catches Burn."},
    };
    for (const Case& c : cases) {
        bool found = false;
        // Stops at the first kind that appends the sentence, so one kind stands for each effect.
        for (std::size_t k = 0; k < rules::kKinds && !found; ++k) {
            const Kind kind = static_cast<Kind>(k);
            // These two tell a disarm within their main sentence, so they can't serve as examples
            // of the appended one.
            if (kind == Kind::Grapple || kind == Kind::Smack) continue;
            const auto tree = rules::nodes(kind);
            for (std::size_t n = 0; n < tree.size(); ++n) {
                if (tree[n].effect.variant != c.effect) continue;
                const Bot b = bot_of(kind, 1u << n);
                const std::string text = attack_description(b);
                const std::string main = attack_description(bot_of(kind));
                // A kind may have the effect and still word it another way. It is passed over, and
                // the test fails only if no kind is left that appends the sentence.
                if (text.find(c.sentence) == std::string::npos) continue;
                // Compares up to the first full stop of the bare paragraph, leaving the stop out,
                // as the node adds its words further on.
                EXPECT_TRUE(text.starts_with(main.substr(0, main.find('.')))) << text;
                // The robot owns this one node, so nothing should follow the sentence it appends.
                EXPECT_TRUE(text.ends_with(c.sentence)) << text;
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << "no node appends" << c.sentence;
    }
}

TEST(AttackDescription, CrossbowReachAndEightWay) {
    const Bot crossbow = bot_of(Kind::Crossbow);
    ASSERT_EQ(crossbow.pattern().variant, rules::Pattern::Diagonal);
    EXPECT_TRUE(attack_description(crossbow).starts_with("Looses a bolt at the first unit or terrain within 3 tiles"));
    // 1u is node 0, which stretches the reach from 3 tiles to 4, and Crossfire adds the straight
    // lines to the diagonals.
    const Bot eight = bot_of(Kind::Crossbow, 1u | node_with(Kind::Crossbow, rules::Effect::Crossfire));
    EXPECT_NE(attack_description(eight).find("within 4 tiles down a line or a diagonal"), std::string::npos)
        << attack_description(eight);
}

TEST(ActionName, Table) {
    struct Case {
        std::optional<Ability> action;
        const char* name;
    };
    // Rows are lettered and columns numbered, both from index 0. So {3, 1} is column 4 in row B,
    // or B4, and index 2 is row C for a gust east but column 3 for a gust north. An empty action
    // has a name too, NONE.
    const Case cases[] = {
        {Ability::lane(Direction::North), "ATTACK NORTH"},
        {Ability::lob(Direction::East, 2), "LOB EAST 2"},
        {Ability::burst(), "BURST"},
        {Ability::call({3, 1}), "CALL ON B4"},
        {Ability::diagonal_shot(rules::Diagonal::NorthEast), "SHOOT NORTH-EAST"},
        {Ability::diagonal_shot(rules::Diagonal::NorthWest), "SHOOT NORTH-WEST"},
        {Ability::repair(), "REPAIR"},
        {Ability::gust(Direction::East, 2), "BLOW EAST ALONG ROW C"},
        {Ability::gust(Direction::North, 2), "BLOW NORTH DOWN COLUMN 3"},
        {std::nullopt, "NONE"},
    };
    for (const Case& c : cases) EXPECT_EQ(action_name(c.action), c.name);
}

}  // namespace
}  // namespace zorv_game::screen::dock

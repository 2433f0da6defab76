/*
 * Closes rounds by calling round_end() directly, with no queued actions, and checks scores,
 * statuses, items and the phase afterwards. The call returns an event when there are burns or
 * scoring robots to report; an empty result does not mean that nothing changed, since countdowns,
 * returning flags and the end of the match come without one. The order inside matters: a match
 * already decided skips the burns, and burns come before the payload scores.
 */
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using Scores = std::vector<std::uint32_t>;

// Gives each of the three squads a turn and a zeroed score and energy entry, both indexed by team.
// The tests still have to add robots for every squad that should stay in.
Match three_squads(Mode mode) {
    Match m = board({"......", "......", "......", "......"});
    m.mode = mode;
    m.turns = {0, 1, 2};
    m.scores = {0, 0, 0};
    m.energy = {0, 0, 0};
    return m;
}

TEST(RoundEnd, CaptureAreaScoresTheLeadOverTheRunnerUp) {
    struct Case {
        std::vector<int> inside;  // robots per squad inside the area
        Scores scores;
        std::size_t scorers;
    };
    // The leading squad earns its count minus the runner-up's: 3 against 1 gives 2 points and 2
    // scorers, 2 against 2 gives nothing, and a lone robot earns 1.
    const Case cases[] = {
        {{3, 1, 0}, {2, 0, 0}, 2},
        {{2, 2, 0}, {0, 0, 0}, 0},
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{0, 1, 0}, {0, 1, 0}, 1},
    };
    for (const auto& c : cases) {
        Match m = three_squads(Mode::AreaCapture);
        // The area spans 3 by 3 tiles from its corner at (0, 0), so x and y from 0 to 2 are
        // inside.
        m.area = Area{3, at(0, 0)};
        std::vector<std::size_t> squad0;
        int x = 0;
        for (Team t = 0; t < 3; ++t) {
            // x keeps counting across the squads, so no two robots share a tile: the fourth one
            // lands on (0, 1).
            for (int n = 0; n < c.inside[t]; ++n, ++x) {
                const auto r = add_bot(m, Kind::Cannon, t, at(x % 3, x / 3));
                if (t == 0) squad0.push_back(r);
            }
            add_bot(m, Kind::Cannon, t, at(5, t));  // outside, keeps the squad in
        }
        // Without a lead there are no scorers, and with nothing burning either the round end
        // returns no event.
        EXPECT_EQ(m.round_end().has_value(), c.scorers > 0);
        EXPECT_EQ(m.scores, c.scores);
        EXPECT_EQ(m.phase, Phase::Upgrade);
    }
    // The scorers are the leader's first robots in index order.
    Match m = three_squads(Mode::AreaCapture);
    m.area = Area{3, at(0, 0)};
    // Squad 0 has three robots inside against one, a lead of 2, so only two are listed. This one
    // comes first by index although it stands furthest from the corner.
    const auto a = add_bot(m, Kind::Cannon, 0, at(2, 2));
    add_bot(m, Kind::Cannon, 1, at(0, 0));
    const auto b = add_bot(m, Kind::Cannon, 0, at(1, 1));
    add_bot(m, Kind::Cannon, 0, at(0, 2));
    add_bot(m, Kind::Cannon, 2, at(5, 3));
    const auto ev = m.round_end();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->scorers.size(), 2u);
    EXPECT_EQ(ev->scorers[0], (Scorer{a, at(2, 2)}));
    EXPECT_EQ(ev->scorers[1], (Scorer{b, at(1, 1)}));
}

TEST(RoundEnd, BurnsHurtAndCreditTheFire) {
    struct Case {
        const char* what;
        Mode mode;
        std::optional<Team> fire_of;
        bool shielded;
        Scores scores;
    };
    const Case cases[] = {
        {"an opponent's fire scores the kill", Mode::Elimination, 1, false, {0, 1, 0}},
        {"a squad's own fire scores nothing", Mode::Elimination, 0, false, {0, 0, 0}},
        {"fire of no squad scores nothing", Mode::Elimination, std::nullopt, false, {0, 0, 0}},
        {"kills by fire score only in elimination", Mode::Payload, 1, false, {0, 0, 0}},
        {"a shield takes the burn instead", Mode::Elimination, 1, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Match m = three_squads(c.mode);
        const auto burning = add_bot(m, Kind::Cannon, 0, at(1, 1));
        // With 1 hp a single burn destroys the robot, so each row shows who is credited with the
        // kill.
        m.robots[burning].hp = 1;
        m.robots[burning].debuff = Debuff::Burn;
        m.robots[burning].burn_team = c.fire_of;
        if (c.shielded) m.robots[burning].buff = Buff::Shield;
        const auto crab = add_creature(m, CreatureKind::CinderCrab, at(2, 2));
        m.creatures[crab].debuff = Debuff::Burn;
        // One more robot per squad keeps all three in the match once the burning one is gone;
        // otherwise squad 0 would drop out.
        for (Team t = 0; t < 3; ++t) add_bot(m, Kind::Cannon, t, at(5, t));

        const auto ev = m.round_end();
        ASSERT_TRUE(ev) << c.what;
        ASSERT_EQ(ev->burns.size(), 2u) << c.what;
        // Robots are listed before creatures. The two flags are opposites here: a shielded robot
        // is not destroyed, an unshielded one is.
        EXPECT_EQ(ev->burns[0], (BurnRecord{Unit::robot(burning), at(1, 1), c.shielded, !c.shielded, 1})) << c.what;
        EXPECT_EQ(ev->burns[1], (BurnRecord{Unit::creature(crab), at(2, 2), false, false, 1})) << c.what;
        EXPECT_EQ(m.scores, c.scores) << c.what;
        EXPECT_EQ(m.robots[burning].living(), c.shielded) << c.what;
        // The shield is used up by the burn it stops; in the other rows there was no buff to begin
        // with.
        EXPECT_FALSE(m.robots[burning].buff) << c.what;
        EXPECT_EQ(m.creatures[crab].hp, 2) << c.what;
    }
}

TEST(RoundEnd, PayloadCarrierScoresUnlessTheFireGetsItFirst) {
    for (const bool burning : {false, true}) {
        Match m = three_squads(Mode::Payload);
        const auto carrier = add_bot(m, Kind::Cannon, 1, at(2, 2));
        m.robots[carrier].payload = true;
        // The burning carrier falls before the payload is scored, so squad 1 gets 0 points, not 1.
        // Both rounds return an event, one for the burn and one for the scorer.
        if (burning) {
            m.robots[carrier].hp = 1;
            m.robots[carrier].debuff = Debuff::Burn;
        }
        for (Team t = 0; t < 3; ++t) add_bot(m, Kind::Cannon, t, at(5, t));
        const auto ev = m.round_end();
        ASSERT_TRUE(ev);
        EXPECT_EQ(m.scores, burning ? (Scores{0, 0, 0}) : (Scores{0, 1, 0}));
        EXPECT_EQ(ev->scorers.size(), burning ? 0u : 1u);
    }
}

TEST(RoundEnd, DroppedFlagGoesHomeInItsRound) {
    for (const std::uint32_t round : {4u, 5u}) {
        Match m = board({"1.....", "......", "......"});
        m.mode = Mode::CaptureTheFlag;
        m.round = round;
        add_bot(m, Kind::Cannon, 0, at(5, 0));
        add_bot(m, Kind::Cannon, 1, at(5, 1));
        // The last value is the round in which the flag goes back: in round 4 it still lies at (3,
        // 1), in round 5 it is home. The item stays in the list either way, and the boots, which
        // have no such round, are left alone.
        m.items.push_back(Item{ItemKind::flag(1), at(3, 1), 5});
        m.items.push_back(Item{ItemKind{ItemKind::Boots}, at(4, 2), std::nullopt});
        EXPECT_FALSE(m.round_end());
        ASSERT_EQ(m.items.size(), 2u);
        const bool home = round == 5;
        EXPECT_EQ(m.dropped_flag(1), home ? std::nullopt : std::optional{at(3, 1)}) << round;
        EXPECT_EQ(m.flag_home(1), home) << round;
    }
}

TEST(RoundEnd, HowTheMatchFinishes) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> limit, to_win;
        Scores scores;
        Phase phase;
        std::optional<Ending> ending;
        std::optional<Team> winner;
    };
    // The match is in round 6, so a limit of 6 ends it now and a shared top score leaves no
    // winner. A limit of 7 leaves one more round, and going from 1 to 2 points is still possible.
    // The stalemate has no limit at all and goes to the squad ahead.
    const Case cases[] = {
        {"the round limit with a shared top score", 6, std::nullopt, {4, 4}, Phase::Finished, Ending::RoundLimit, std::nullopt},
        {"the round limit with one leader", 6, std::nullopt, {5, 4}, Phase::Finished, Ending::RoundLimit, 0},
        {"nobody can reach the score any more", std::nullopt, 9, {1, 0}, Phase::Finished, Ending::Stalemate, 0},
        {"the score is still within reach", 7, 2, {1, 0}, Phase::Upgrade, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Match m = board({"....", "...."});
        m.round = 6;
        m.settings.round_limit = c.limit;
        m.settings.score_to_win = c.to_win;
        m.scores = c.scores;
        // A leftover purchase shows the difference between the outcomes: finishing clears the
        // list, going on to the upgrade phase does not.
        m.purchases = {{0, 1}};
        add_bot(m, Kind::Cannon, 0, at(0, 0));
        add_bot(m, Kind::Cannon, 1, at(3, 1));
        EXPECT_FALSE(m.round_end()) << c.what;
        EXPECT_EQ(m.phase, c.phase) << c.what;
        EXPECT_EQ(m.ending, c.ending) << c.what;
        EXPECT_EQ(m.winner, c.winner) << c.what;
        EXPECT_EQ(m.purchases.empty(), c.phase == Phase::Finished) << c.what;
        // The 1 energy per squad is paid only when the match goes on.
        EXPECT_EQ(m.energy, c.phase == Phase::Finished ? (Scores{0, 0}) : (Scores{1, 1})) << c.what;
    }
}

TEST(RoundEnd, DecidedMatchBurnsNothing) {
    Match m = board({"...."});
    // With a single squad on the board the match is decided before the burn step, so the robot
    // keeps its 3 hp.
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.robots[r].debuff = Debuff::Burn;
    EXPECT_FALSE(m.round_end());
    EXPECT_EQ(m.phase, Phase::Finished);
    EXPECT_EQ(m.ending, Ending::LastStanding);
    EXPECT_EQ(m.robots[r].hp, 3);
}

TEST(RoundEnd, StatusesAndEffectsCountDownOnlyAboveZero) {
    Match m = board({"....", "...."});
    const auto angry = add_bot(m, Kind::Berserker, 0, at(0, 0));
    m.robots[angry].buff = Buff::Angry;
    // A count of 1 reaches 0 and the buff is removed, while the frozen debuff goes from 2 to 1 and
    // stays.
    m.robots[angry].buff_rounds = 1;
    m.robots[angry].debuff = Debuff::Frozen;
    m.robots[angry].debuff_rounds = 2;
    const auto shielded = add_bot(m, Kind::Cannon, 1, at(3, 1));
    m.robots[shielded].buff = Buff::Shield;  // given with 0 rounds: stays
    const auto toad = add_creature(m, CreatureKind::MagmaToad, at(2, 0));
    m.creatures[toad].debuff = Debuff::Paralyzed;
    m.creatures[toad].debuff_rounds = 1;
    // The team credited for a burn is cleared together with the debuff, even though this one is
    // Paralyzed.
    m.creatures[toad].burn_team = 1;
    // Smoke goes from 2 to 1 and stays, and the fire at 1 runs out. The fire already at 0 is
    // dropped too and must not wrap below zero, whereas a status given with 0 rounds stays.
    m.effects = {TileEffect{2, EffectKind::Smoke, at(1, 0), std::nullopt}, TileEffect{1, EffectKind::Fire, at(1, 1), 0},
                 TileEffect{0, EffectKind::Fire, at(2, 1), 1}};

    // No event comes back although several counts change, because nothing burned and nobody
    // scored.
    EXPECT_FALSE(m.round_end());
    EXPECT_EQ(m.phase, Phase::Upgrade);
    EXPECT_FALSE(m.robots[angry].buff);
    EXPECT_EQ(m.robots[angry].buff_rounds, 0);
    EXPECT_EQ(m.robots[angry].debuff, Debuff::Frozen);
    EXPECT_EQ(m.robots[angry].debuff_rounds, 1);
    EXPECT_EQ(m.robots[shielded].buff, Buff::Shield);
    EXPECT_FALSE(m.creatures[toad].debuff);
    EXPECT_FALSE(m.creatures[toad].burn_team);
    ASSERT_EQ(m.effects.size(), 1u);
    EXPECT_EQ(m.effects[0], (TileEffect{1, EffectKind::Smoke, at(1, 0), std::nullopt}));
}

}  // namespace
}  // namespace zorv_rules::rules

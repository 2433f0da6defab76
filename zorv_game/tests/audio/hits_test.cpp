// The cues of each hit: their times over delay counts, sinking, shields, the damage list and
// the status cue.

#include <gtest/gtest.h>

#include "staging_fixture.hpp"

namespace zorv_game::screen::audio {
namespace {

using namespace testing;
using rules::Kind;
using rules::Tile;
using rules::UnitKind;
using Cues_ = std::vector<Cue>;

const UnitKind kPunch = UnitKind::of(Kind::Punch);
const float I = combat::impact_seconds(kPunch);

// The hit cues of a punch staging: a punch adds no strike cue, so all after its attack sound.
Cues_ hits(const State& state) {
    Cues_ all = timeline(state);
    all.erase(all.begin());
    return all;
}

// A volley whose first hit is not examined, with the given strikes and delay counts.
combat::Volley shots(UnitKind kind, std::vector<std::optional<AttackEvent>> strikes, std::vector<std::uint8_t> delays) {
    combat::Volley v = lane(kind, std::move(strikes));
    v.shots = true;
    v.delays = std::move(delays);
    return v;
}

AttackEvent cracking(Pos to) {
    AttackEvent s = strike_at(to);
    s.cracked = true;
    return s;
}

TEST(HitCues, TimesFollowDelayCounts) {
    // Three hits at counts 0, 1, 2.
    EXPECT_EQ(hits(staging(board(), shots(kPunch, {cracking({0, 1}), cracking({0, 2}), cracking({0, 3})}, {0, 1, 2}))),
              (Cues_{{I, Effect::IceCrack}, {I + 0.13f, Effect::IceCrack}, {I + 2.0f * 0.13f, Effect::IceCrack}}));
    // An absent strike uses up its count.
    EXPECT_EQ(hits(staging(board(), shots(kPunch, {cracking({0, 1}), std::nullopt, cracking({0, 3})}, {0, 1, 2}))),
              (Cues_{{I, Effect::IceCrack}, {I + 2.0f * 0.13f, Effect::IceCrack}}));
    // Past the list of counts a hit counts 0.
    EXPECT_EQ(hits(staging(board(), shots(kPunch, {cracking({0, 1}), cracking({0, 2})}, {1}))),
              (Cues_{{I + 0.13f, Effect::IceCrack}, {I, Effect::IceCrack}}));

    // A chain at 0, 1, 1, 2: one leap per distinct delay, then the hits.
    const UnitKind chain = UnitKind::of(Kind::ChainLightning);
    const float ci = combat::impact_seconds(chain);
    combat::Volley v =
        shots(chain, {cracking({0, 1}), cracking({1, 1}), cracking({2, 1}), cracking({3, 1})}, {0, 1, 1, 2});
    v.shots = false;
    v.chain = true;
    const Cues_ all = timeline(staging(board(), v));
    EXPECT_EQ(Cues_(all.begin() + 1, all.end()),
              (Cues_{{ci + 0.11f, Effect::ChainLightningLeap},
                     {ci + 2.0f * 0.11f, Effect::ChainLightningLeap},
                     {ci, Effect::IceCrack},
                     {ci + 0.11f, Effect::IceCrack},
                     {ci + 0.11f, Effect::IceCrack},
                     {ci + 2.0f * 0.11f, Effect::IceCrack}}));
}

TEST(HitCues, Sinking) {
    struct Case {
        const char* name;
        Piece struck;
        std::uint8_t damage;
        Pos at;                         // the end tile; a shove settles one beyond
        std::optional<Tile::Variant> tile;  // the tile one beyond
        bool gone;                      // the struck unit has left the board
        Cues_ expected;
    };
    const Piece creature = Piece::creature(0), robot = Piece::robot(2);
    const float settled = I + 0.12f;
    const Case cases[] = {
        {"creature shoved into water drowns, no damage sound", creature, 2, {0, 1}, Tile::Water, true,
         {{settled, Effect::Drown}}},
        {"robot shoved into lava by a blow of 0", robot, 0, {0, 1}, Tile::Lava, true,
         {{settled, Effect::LavaBurn}, {I, Effect::RobotDestroyed}}},
        {"robot sunk in water: one splash", robot, 0, {0, 1}, Tile::Water, true, {{settled, Effect::Splash}}},
        {"robot standing in water: one splash", robot, 0, {0, 1}, Tile::Water, false, {{I, Effect::Splash}}},
        {"shoved off the board into the abyss, no damage", robot, 2, {0, 5}, std::nullopt, true,
         {{settled, Effect::AbyssFall}}},
        {"a flag base swallows nothing", robot, 1, {0, 1}, Tile::FlagBase, true, {{I, Effect::RobotDestroyed}}},
    };
    for (const Case& c : cases) {
        rules::Match m = board();
        add_creature(m, rules::CreatureKind::Slime, c.gone ? std::nullopt : std::optional(Pos{0, 2}), c.gone ? 0 : 2);
        const Pos beyond{c.at.x, static_cast<std::int8_t>(c.at.y + 1)};
        if (c.tile) set_tile(m, beyond, *c.tile);
        m.robots[2].position = c.gone ? std::nullopt : std::optional(beyond);
        AttackEvent s = strike_at(c.at, c.struck, c.damage);
        s.pushed = true;
        EXPECT_EQ(hits(staging(m, lane(kPunch, {s}))), c.expected) << c.name;
    }

    // A creature destroyed where it stands on a flag base still sounds destroyed.
    rules::Match m = board();
    add_creature(m, rules::CreatureKind::Yeti, std::nullopt, 0);
    set_tile(m, {0, 1}, Tile::FlagBase);
    EXPECT_EQ(hits(staging(m, lane(kPunch, {strike_at({0, 1}, Piece::creature(0), 2)}))),
              (Cues_{{I, Effect::YetiDestroyed}}));
}

TEST(HitCues, ShovedTerrainThatStaysUp) {
    for (const auto& [kind, effect] : {std::pair{rules::TerrainKind::IceBlock, Effect::IceBlockShove},
                                       std::pair{rules::TerrainKind::VolcanicRock, Effect::RockShove}}) {
        rules::Match m = board();
        m.terrain.push_back({2, rules::TerrainKind{kind}, {0, 2}});
        AttackEvent s = strike_at({0, 1}, Piece::terrain_piece(rules::TerrainKind{kind}, {0, 1}));
        s.pushed = true;
        EXPECT_EQ(hits(staging(m, lane(kPunch, {s}))), (Cues_{{I + 0.12f - 0.1f, effect}}));
    }
}

TEST(HitCues, Shields) {
    // Shielded and shattered: the shatter alone.
    AttackEvent broken = strike_at({0, 1}, Piece::robot(2), 1);
    broken.shielded = true;
    broken.ice_broken = true;
    EXPECT_EQ(hits(staging(board(), lane(kPunch, {broken}))), (Cues_{{I, Effect::FrozenShatter}}));

    // Blocked arc victims: a frozen one shatters, the other blocks.
    AttackEvent arcs = strike_at({1, 1});
    arcs.arcs[0] = rules::Arc{Piece::robot(2), {true, false, 0}};
    arcs.arcs[1] = rules::Arc{Piece::robot(3), {true, false, 0}};
    State s = staging(board(), lane(kPunch, {arcs}));
    s.step_start = s.match;
    s.step_start->robots[2].debuff = rules::Debuff::Frozen;
    EXPECT_EQ(hits(s), (Cues_{{I + 0.04f, Effect::TaserStrike},
                              {I, Effect::FrozenShatter},
                              {I, Effect::ShieldBlock}}));

    // A shielded landing victim blocks when the landing reaches it.
    AttackEvent landing = strike_at({0, 1});
    landing.pierced = rules::Pierced{Piece::robot(3), {0, 2}, {true, false, 1}};
    EXPECT_EQ(hits(staging(board(), lane(kPunch, {landing}))),
              (Cues_{{I + 0.125f, Effect::NailStrike}, {I + 0.125f, Effect::ShieldBlock}}));
}

TEST(HitCues, DamageTiming) {
    // Two blows on robot 2: the later one listed first. Without a gale the undelayed hit
    // waits for the blow to reach the robot; with one every hit keeps its own time.
    const auto two = [](bool gale) {
        combat::Volley v = shots(kPunch, {strike_at({0, 1}, Piece::robot(2), 1), strike_at({0, 1}, Piece::robot(2), 1)},
                                 {1, 0});
        if (gale) v.gale = combat::Gale{};
        return staging(board(), v);
    };
    EXPECT_EQ(hits(two(false)), (Cues_{{I + 0.13f, Effect::RobotDamage}, {I + 0.13f, Effect::RobotDamage}}));
    EXPECT_EQ(hits(two(true)), (Cues_{{I + 0.5f, Effect::RobotDamage}, {I, Effect::RobotDamage}}));

    // One hit sounding the same damage for its target and an arc victim lists it once.
    AttackEvent s = strike_at({1, 1}, Piece::robot(2), 1);
    s.arcs[2] = rules::Arc{Piece::robot(3), {false, false, 1}};
    EXPECT_EQ(hits(staging(board(), lane(kPunch, {s}))),
              (Cues_{{I + 0.04f, Effect::TaserStrike}, {I, Effect::RobotDamage}}));
}

TEST(HitCues, StatusCueWithOrWithoutArcVictim) {
    AttackEvent s = strike_at({0, 1});
    s.debuff_applied = rules::Debuff::Paralyzed;
    EXPECT_EQ(hits(staging(board(), lane(kPunch, {s}))), (Cues_{{I + 0.08f, Effect::Paralyzed}}));
    s.arcs[0] = rules::Arc{Piece::robot(3), {false, false, 0}};
    EXPECT_EQ(hits(staging(board(), lane(kPunch, {s}))),
              (Cues_{{I + 0.04f, Effect::TaserStrike}, {I + 0.08f, Effect::Paralyzed}}));
}

TEST(HitCuesDeath, StruckCreaturePastTheListStops) {
    const State s = staging(board(), lane(kPunch, {strike_at({0, 1}, Piece::creature(7), 1)}));
    EXPECT_DEATH(timeline(s), "creature index names no creature");
}

}  // namespace
}  // namespace zorv_game::screen::audio

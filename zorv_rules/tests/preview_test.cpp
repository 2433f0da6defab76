/*
 * Checks that previewing an attack works on a copy of the match. A preview takes a robot, an
 * imagined tile and an ability, and returns the resulting event together with the match as it
 * would be afterwards, or nothing. One test runs many kinds and aims on a crowded board and
 * compares the original each time; the other follows one push in detail.
 */
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;

// A crowded board: allies, enemies, creatures, loose and fixed terrain, items, smoke and
// fire, water and ice, so every kind has something to strike, push, burn or freeze.
Match crowded() {
    Match m = board({"..~....", ".I.....", "...~...", "..I..L.", "......."});
    m.mode = Mode::Elimination;
    add_bot(m, Kind::Cannon, 0, at(3, 1));
    add_bot(m, Kind::Sword, 1, at(4, 2));
    add_bot(m, Kind::Punch, 1, at(2, 3));
    add_bot(m, Kind::Cannon, 1, at(1, 1));
    add_creature(m, CreatureKind::Shardback, at(2, 1));
    add_creature(m, CreatureKind::Slime, at(4, 3));
    add_rock(m, TerrainKind::VolcanicRock, at(3, 3));
    add_rock(m, TerrainKind::Boulder, at(1, 2));
    m.terrain.push_back(Terrain{4, TerrainKind::tower(1), at(5, 1)});
    add_item(m, ItemKind::flag(1), at(5, 2));
    m.effects.push_back(TileEffect{2, EffectKind::Fire, at(2, 4), 1});
    m.effects.push_back(TileEffect{2, EffectKind::Smoke, at(6, 0), std::nullopt});
    // Queued actions name units by index: robot 1 is the sword and creature 1 the slime, so the
    // order of the additions above matters.
    m.actions.push_back({Unit::robot(1), Ability::lane(Direction::West), 0});
    m.actions.push_back({Unit::creature(1), Ability::lane(Direction::North), std::nullopt});
    return m;
}

TEST(Preview, NeverChangesTheMatchAskedOf) {
    // The tile is water, with an ally to the north, an enemy to the east and a volcanic rock to
    // the south, so a strike from it meets different pieces.
    const Pos stand = at(3, 2);
    for (std::size_t k = 0; k < kKinds; ++k) {
        // Each kind runs once without upgrades and once with the lowest twelve upgrade bits set.
        for (const std::uint32_t upgrades : {0u, 0xfffu}) {
            Match m = crowded();
            const auto kind = static_cast<Kind>(k);
            const auto r = add_bot(m, kind, 0, at(0, 4), upgrades);
            std::vector<Ability> aims = m.attacks(r, stand.x, stand.y);
            // These aims are added whether or not attacks() offers them; a preview must still
            // return a result for each.
            for (const Direction d : kDirections) aims.push_back(Ability::lane(d));
            aims.push_back(Ability::call(at(5, 1)));
            // Copied after attacks() has run, so the comparisons below concern the previews alone.
            const Match before = m;
            for (const Ability& a : aims) {
                const auto p = m.preview(r, stand.x, stand.y, a);
                ASSERT_EQ(m, before) << debug_name(kind) << " " << debug_name(a.variant);
                ASSERT_TRUE(p) << debug_name(kind);
            }
            (void)m.preview_call(r, stand.x, stand.y, 5, 1);
            for (const Direction d : kDirections) {
                (void)m.preview_yoyo(r, stand.x, stand.y, d);
                (void)m.preview_chain(r, stand.x, stand.y, d);
                (void)m.preview_volley(r, stand.x, stand.y, d);
            }
            ASSERT_EQ(m, before) << debug_name(kind);
        }
    }
}

TEST(Preview, RunsTheKindOnTheCopy) {
    Match m = board({".....", ".....", "....."});
    const auto push = add_bot(m, Kind::Push, 0, at(0, 2));
    const auto enemy = add_bot(m, Kind::Cannon, 1, at(2, 1));
    m.robots[push].debuff = Debuff::Frozen;  // the resolution's skip rules do not apply
    // The push robot is imagined beside the enemy; reach is not checked.
    const auto p = m.preview(push, 1, 1, Ability::burst());
    ASSERT_TRUE(p);
    const auto* burst = std::get_if<Boxed<BurstEvent>>(&p->first);
    ASSERT_TRUE(burst);
    // Index 1 is the strike to the east: the robot is imagined on (1, 1) and the enemy on (2, 1)
    // is pushed to (3, 1).
    ASSERT_TRUE((*burst)->strikes[1]);
    EXPECT_EQ((*burst)->strikes[1]->struck, Piece::robot(enemy));
    EXPECT_EQ(p->second.robots[enemy].position, at(3, 1));
    EXPECT_EQ(p->second.robots[push].position, at(1, 1));
    EXPECT_EQ(m.robots[enemy].position, at(2, 1));
    EXPECT_EQ(m.robots[push].position, at(0, 2));

    // A repair has no preview, and an index one past the last robot gives nothing instead of
    // reading beyond the list.
    EXPECT_FALSE(m.preview(push, 1, 1, Ability::repair()));
    EXPECT_FALSE(m.preview(m.robots.size(), 1, 1, Ability::burst()));

    // A volley robot's Lane preview is its volley.
    const auto dual = add_bot(m, Kind::DualCannon, 0, at(0, 0));
    const auto lane = m.preview(dual, 0, 0, Ability::lane(Direction::East));
    ASSERT_TRUE(lane);
    EXPECT_TRUE(std::holds_alternative<Boxed<VolleyEvent>>(lane->first));
    EXPECT_EQ(*std::get<Boxed<VolleyEvent>>(lane->first), m.preview_volley(dual, 0, 0, Direction::East).first);
}

}  // namespace
}  // namespace zorv_rules::rules

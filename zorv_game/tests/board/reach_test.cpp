// Kind groups and the direction helpers of the reach tests.

#include <gtest/gtest.h>

#include "zorv_game/screen/board/reach.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;

TEST(KindGroups, EachKindOnce) {
    struct Case { Kind kind; KindGroup group; };
    constexpr Case kCases[] = {
        {Kind::Punch, KindGroup::OneDirection}, {Kind::Yoyo, KindGroup::OneDirection},
        {Kind::Barricade, KindGroup::OneDirection}, {Kind::Push, KindGroup::AllFour},
        {Kind::Shockwave, KindGroup::AllFour}, {Kind::DualCannon, KindGroup::BothWays},
        {Kind::Sniper, KindGroup::Diagonal}, {Kind::ShieldMortar, KindGroup::Lob},
        {Kind::Smoke, KindGroup::Lob}, {Kind::CarePackage, KindGroup::Call},
        {Kind::WindTunnel, KindGroup::Gust},
    };
    for (const Case c : kCases) EXPECT_EQ(kind_group(c.kind), c.group) << int(c.kind);
    std::size_t one_direction = 0;
    for (const KindGroup g : kKindGroups) one_direction += g == KindGroup::OneDirection;
    EXPECT_EQ(one_direction, 25u);
}

TEST(Directions, TowardACellAndOpposites) {
    struct Case { int dx, dy; Direction d; };
    constexpr Case kCases[] = {{0, 0, Direction::East}, {3, 3, Direction::East}, {-3, 3, Direction::West},
                               {1, 2, Direction::South}, {-1, -2, Direction::North}, {-2, 0, Direction::West}};
    for (const Case c : kCases) EXPECT_EQ(direction_toward(c.dx, c.dy), c.d) << c.dx << "," << c.dy;
    EXPECT_EQ(opposite(Direction::North), Direction::South);
    EXPECT_EQ(opposite(Direction::West), Direction::East);
}

}  // namespace
}  // namespace zorv_game::screen

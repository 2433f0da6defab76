/*
 * Checks what can be read back from a finished attack event: where the figures end up, which tiles
 * cracked and how much health each piece lost. Nearly all cases start from one plain strike and
 * change a few of its fields, so an expected value shows the effect of just those fields. The last
 * test covers the containers around the events: the order of the kinds in the variant, copying and
 * comparing by value, and the list of strikes in a chain.
 */
#include <type_traits>
#include <variant>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;

// A robot on C3 striking north at B3.
AttackEvent strike(std::optional<Piece> struck = Piece::robot(1)) {
    // North lowers the second coordinate, so the attacker at (2, 2) strikes (2, 1) and the tile
    // beyond the target is (2, 0). Expected positions in the cases below follow from these three
    // tiles.
    AttackEvent ev;
    ev.attacker = Unit::robot(0);
    ev.origin = at(2, 2);
    ev.target = at(2, 1);
    ev.direction = Direction::North;
    ev.struck = struck;
    return ev;
}

// Builds the plain strike, applies the change and returns the result. What was struck is a
// separate argument, so that a case can pass nullopt for an attack that met nothing.
template <class F>
AttackEvent with(F change, std::optional<Piece> struck = Piece::robot(1)) {
    AttackEvent ev = strike(struck);
    change(ev);
    return ev;
}

// Each case checks all three answers, so a flag that moves one figure must also leave the other
// two results as they were.
TEST(Events, WhereFiguresEnd) {
    struct Case {
        const char* what;
        AttackEvent ev;
        Pos attacker_end;
        std::optional<Pos> blocked, pull_end;
    };
    const Case cases[] = {
        {"a plain strike", strike(), at(2, 2), std::nullopt, std::nullopt},
        {"a swap", with([](AttackEvent& e) { e.swapped = true; }), at(2, 1), std::nullopt, std::nullopt},
        {"a dash onto something", with([](AttackEvent& e) { e.dashed = true; }), at(2, 2), std::nullopt, std::nullopt},
        {"a dash onto nothing", with([](AttackEvent& e) { e.dashed = true; }, std::nullopt), at(2, 1), std::nullopt,
         std::nullopt},
        {"a blocked push", with([](AttackEvent& e) { e.collided = Piece::robot(2); }), at(2, 2), at(2, 0), std::nullopt},
        {"a robot's pull", with([](AttackEvent& e) { e.pulled = true; }), at(2, 2), std::nullopt, at(2, 1)},
        {"a creature's pull", with([](AttackEvent& e) {
             // The target is two tiles away, so the pulled piece ends next to the attacker at (2,
             // 1) and not on the target tile. In the robot's pull above, both are the same tile.
             e.pulled = true;
             e.attacker = Unit::creature(0);
             e.target = at(2, 0);
         }),
         at(2, 2), std::nullopt, at(2, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ev.attacker_end(), c.attacker_end) << c.what;
        EXPECT_EQ(c.ev.blocked_tile(), c.blocked) << c.what;
        EXPECT_EQ(c.ev.pull_end(), c.pull_end) << c.what;
    }
    // A dash that struck something ends one tile short of the target.
    AttackEvent far = with([](AttackEvent& e) {
        e.dashed = true;
        e.target = at(2, 0);
    });
    // From (2, 0) one step back is (2, 1). The adjacent dash in the table cannot tell stopping
    // short from not moving, as both give (2, 2); this one can.
    EXPECT_EQ(far.attacker_end(), at(2, 1));
}

TEST(Events, CrackedTilesAndArcs) {
    const AttackEvent both = with([](AttackEvent& e) {
        e.cracked = true;
        e.cracked_beyond = true;
        e.collided = Piece::robot(2);
    });
    // The first place is for the target and the second for the tile beyond it, so the order
    // matters in the comparison.
    EXPECT_EQ(both.cracked_tiles(), (std::array<std::optional<Pos>, 2>{at(2, 1), at(2, 0)}));
    const AttackEvent loose = with([](AttackEvent& e) { e.cracked_beyond = true; });
    EXPECT_EQ(loose.cracked_tiles(), (std::array<std::optional<Pos>, 2>{})) << "beyond counts only with a collision";

    const AttackEvent arcs = with([](AttackEvent& e) {
        // The index is the side of the target the arc leaves by, clockwise from north: 1 is east,
        // (3, 1), and 3 is west, (1, 1).
        e.arcs[1] = Arc{Piece::creature(0), Hit{false, false, 1}};
        e.arcs[3] = Arc{Piece::robot(2), Hit{true, false, 1}};
    });
    // Empty sides are dropped and the rest keep their index order, so the result is indexed by
    // count and not by direction.
    const auto present = arcs.present_arcs();
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].tile, at(3, 1));
    EXPECT_EQ(present[1].tile, at(1, 1));
    EXPECT_EQ(present[1].arc.piece, Piece::robot(2));
}

// Nullopt means the event never touched the piece, while a hit of 0 means it was touched but lost
// nothing. The two must stay distinct.
TEST(Events, HealthEachPieceLost) {
    const Piece self = Piece::robot(0), struck = Piece::robot(1), behind = Piece::robot(2);
    const Piece creature = Piece::creature(0);
    const Piece rock = Piece::terrain_piece({TerrainKind::IceBlock, 0}, at(2, 3));
    struct Case {
        const char* what;
        AttackEvent ev;
        Piece piece;
        std::optional<PieceHit> expected;
    };
    const Case cases[] = {
        {"a plain hit", with([](AttackEvent& e) { e.damage = 2; }), struck, PieceHit{at(2, 1), 2}},
        {"a hit into another robot", with([](AttackEvent& e) {
             // Being pushed into another piece costs one more on top of the strike: 1 + 1 = 2.
             e.damage = 1;
             e.collided = Piece::robot(2);
         }),
         struck, PieceHit{at(2, 1), 2}},
        {"the robot it was pushed into", with([](AttackEvent& e) { e.collided = Piece::robot(2); }), behind,
         PieceHit{at(2, 0), 1}},
        {"a shielded robot it was pushed into", with([](AttackEvent& e) {
             e.collided = Piece::robot(2);
             e.collided_shielded = true;
         }),
         behind, PieceHit{at(2, 0), 0}},
        {"a shielded wall hit with damage", with([](AttackEvent& e) {
             // The shield takes only the first blow. It absorbs the strike's 2, and the wall's 1
             // still lands.
             e.damage = 2;
             e.wall_hit = true;
             e.shielded = true;
         }),
         struck, PieceHit{at(2, 1), 1}},
        {"a shielded wall hit without damage", with([](AttackEvent& e) {
             // Without strike damage the wall is the first blow, so the shield absorbs that and
             // nothing is lost.
             e.wall_hit = true;
             e.shielded = true;
         }),
         struck, PieceHit{at(2, 1), 0}},
        {"a braced wall hit", with([](AttackEvent& e) {
             // Bracing cancels the wall's 1 but not the strike, so the damage of 1 remains.
             e.damage = 1;
             e.wall_hit = true;
             e.braced = true;
         }),
         struck, PieceHit{at(2, 1), 1}},
        {"spines on the attacker", with([](AttackEvent& e) { e.recoil = 1; }), self, PieceHit{at(2, 2), 1}},
        {"spines on a swapped attacker", with([](AttackEvent& e) {
             // The attacker's hit is reported where it ends, which after a swap is the target tile
             // and not its origin.
             e.recoil = 1;
             e.swapped = true;
         }),
         self, PieceHit{at(2, 1), 1}},
        {"shielded spines", with([](AttackEvent& e) {
             e.recoil = 1;
             e.recoil_shielded = true;
         }),
         self, PieceHit{at(2, 2), 0}},
        {"no spines, no hit on the attacker", strike(), self, std::nullopt},
        {"the pierced piece", with([&](AttackEvent& e) { e.pierced = Pierced{rock, at(2, 3), Hit{false, true, 2}}; }), rock,
         PieceHit{at(2, 3), 2}},
        {"an arc", with([](AttackEvent& e) { e.arcs[2] = Arc{Piece::creature(0), Hit{false, false, 1}}; }), creature,
         PieceHit{at(2, 2), 1}},
        {"a shielded arc", with([](AttackEvent& e) { e.arcs[0] = Arc{Piece::creature(0), Hit{true, false, 1}}; }), creature,
         PieceHit{at(2, 0), 0}},
        {"a piece the event never touched", strike(), creature, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.ev.hit_on(c.piece), c.expected) << c.what;
}

TEST(Events, ResolutionKeepsItsOrderAndValues) {
    // Fails the build when a kind is added or removed, as a reminder to extend the list below.
    static_assert(std::variant_size_v<Resolution> == 10);
    const Resolution kinds[] = {
        Boxed<AttackEvent>{}, Boxed<BurstEvent>{}, Boxed<BeamEvent>{}, Boxed<SweepEvent>{},  Boxed<ChainEvent>{},
        Boxed<YoyoEvent>{},   RepairEvent{},       RoundEndEvent{},     Boxed<VolleyEvent>{}, Boxed<GustEvent>{},
    };
    // Each kind must keep its place in the variant; a new one put in the middle would shift the
    // index of those after it.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(kinds[i].index(), i);

    Resolution a = Boxed<AttackEvent>{strike()};
    Resolution b = a;
    EXPECT_EQ(a, b) << "copies compare by value";
    // Changing b through its box must not reach a, which the check on a's damage confirms.
    std::get<0>(b)->damage = 3;
    EXPECT_NE(a, b);
    EXPECT_EQ(std::get<0>(a)->damage, 0) << "a copy owns its own event";

    ChainEvent chain;
    chain.first = strike();
    chain.hops.push_back({with([](AttackEvent& e) { e.target = at(3, 1); }), at(2, 1), false, 1});
    // The first strike comes before the hops, in the order of the chain. The entries are read
    // through ->, so chain is kept alive while they are used.
    const auto strikes = chain.strikes();
    ASSERT_EQ(strikes.size(), 2u);
    EXPECT_EQ(strikes[0]->target, at(2, 1));
    EXPECT_EQ(strikes[1]->target, at(3, 1));

    RoundEndEvent end{{{Unit::robot(0), at(1, 1), false, true, 1}}, {{2, at(0, 0)}}};
    RoundEndEvent other = end;
    EXPECT_EQ(end, other);
    // One changed tile inside a nested list has to be enough to make the events differ.
    other.scorers[0].tile = at(0, 1);
    EXPECT_NE(end, other);
}

}  // namespace
}  // namespace zorv_rules::rules

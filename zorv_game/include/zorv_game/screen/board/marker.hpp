/*
 * Turns an attack kind, a direction and a size into a small tree of UI nodes. The shapes are
 * constant data, drawn pointing right; attack_marker picks one by kind, scales its bars to the
 * requested size and turns the parent node as a whole, so no shape needs a variant per direction.
 * marker_angle supplies that turn and detail::turned converts it to the radians a transform takes.
 * Nothing is kept between calls, so a change of direction, colour or strength means spawning a
 * marker again or editing the returned one.
 */
#pragma once
// The small pictogram of a robot kind's attack, turned toward its direction: bars in a 31 x 31
// design square, each drawn first as a dark outline and then in the squad colour.

#include <array>
#include <cstdint>
#include <numbers>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// Left and top place the box before it is turned, and the table's numbers are laid out for a turn
// about the box's centre. Nail's first bar starts at -2, outside the square, but its 11 x 3 box is
// centred on (3.5, 15.5), so at 90 degrees it covers x 2 to 5 and y 10 to 21.
struct Bar {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f, angle = 0.0f;  // design px, degrees
};

// Sniper uses all six places. A seventh bar in an entry does not compile until this is raised.
inline constexpr std::size_t kMaxBars = 6;

struct Pictogram {
    // Has to equal the number of bars written out in the entry. If it is too small the last bars
    // are not drawn, if too large zero-sized bars get nodes, and above kMaxBars the loops in
    // attack_marker read past the array.
    std::size_t count = 0;
    std::array<Bar, kMaxBars> bars{};
};

// By rules::Kind, in catalogue order.
inline constexpr std::array<Pictogram, zorv_rules::rules::kKinds> kPictograms{
    Pictogram{2, {{{5.0f, 8.0f, 19.0f, 5.0f, 45.0f}, {5.0f, 18.0f, 19.0f, 5.0f, -45.0f}}}},  // Punch
    Pictogram{4, {{{2.0f, 10.0f, 12.0f, 3.0f, 45.0f}, {2.0f, 18.0f, 12.0f, 3.0f, -45.0f}, {11.0f, 10.0f, 12.0f, 3.0f, 45.0f}, {11.0f, 18.0f, 12.0f, 3.0f, -45.0f}}}},  // Cannon
    Pictogram{3, {{{1.0f, 14.0f, 14.0f, 3.0f, 0.0f}, {11.0f, 9.0f, 14.0f, 3.0f, 45.0f}, {11.0f, 19.0f, 14.0f, 3.0f, -45.0f}}}},  // Air
    Pictogram{1, {{{3.0f, 14.0f, 26.0f, 4.0f, -35.0f}}}},  // Sword
    Pictogram{4, {{{2.0f, 14.0f, 8.0f, 3.0f, 0.0f}, {21.0f, 14.0f, 8.0f, 3.0f, 0.0f}, {11.5f, 4.5f, 8.0f, 3.0f, 90.0f}, {11.5f, 23.5f, 8.0f, 3.0f, 90.0f}}}},  // Push
    Pictogram{3, {{{11.0f, 12.0f, 7.0f, 7.0f, 0.0f}, {14.0f, 7.5f, 12.0f, 3.0f, 45.0f}, {14.0f, 20.5f, 12.0f, 3.0f, -45.0f}}}},  // Artillery
    Pictogram{3, {{{8.0f, 8.0f, 15.0f, 3.0f, 90.0f}, {14.0f, 9.5f, 10.0f, 3.0f, 45.0f}, {14.0f, 18.5f, 10.0f, 3.0f, -45.0f}}}},  // Shield
    Pictogram{4, {{{-2.0f, 14.0f, 11.0f, 3.0f, 90.0f}, {3.0f, 14.5f, 21.0f, 2.0f, 0.0f}, {21.2f, 12.0f, 7.5f, 2.5f, 37.0f}, {21.2f, 16.5f, 7.5f, 2.5f, -37.0f}}}},  // Nail
    Pictogram{5, {{{3.0f, 12.0f, 8.0f, 8.0f, 0.0f}, {9.0f, 7.0f, 9.0f, 9.0f, 0.0f}, {10.0f, 15.0f, 8.0f, 8.0f, 0.0f}, {17.0f, 10.0f, 11.0f, 3.0f, 45.0f}, {17.0f, 18.0f, 11.0f, 3.0f, -45.0f}}}},  // Smoke
    Pictogram{3, {{{3.5f, 10.8f, 21.0f, 3.0f, -18.0f}, {4.0f, 13.5f, 22.0f, 4.0f, 0.0f}, {3.5f, 17.3f, 21.0f, 3.0f, 18.0f}}}},  // Torch
    Pictogram{5, {{{1.0f, 14.0f, 12.0f, 3.0f, 0.0f}, {14.0f, 14.0f, 14.0f, 3.0f, 0.0f}, {14.0f, 14.0f, 14.0f, 3.0f, 45.0f}, {14.0f, 14.0f, 14.0f, 3.0f, 90.0f}, {14.0f, 14.0f, 14.0f, 3.0f, -45.0f}}}},  // Smack
    Pictogram{4, {{{5.0f, 14.0f, 9.0f, 3.0f, 90.0f}, {7.0f, 13.5f, 14.0f, 5.0f, 0.0f}, {18.5f, 11.5f, 7.0f, 3.0f, 37.0f}, {18.5f, 16.5f, 7.0f, 3.0f, -37.0f}}}},  // Dagger
    Pictogram{5, {{{0.0f, 14.5f, 17.0f, 2.0f, 0.0f}, {13.0f, 14.0f, 12.0f, 3.0f, 90.0f}, {14.0f, 8.5f, 7.0f, 2.5f, -40.0f}, {14.0f, 19.5f, 7.0f, 2.5f, 40.0f}, {19.0f, 14.0f, 9.0f, 3.0f, 0.0f}}}},  // Grapple
    Pictogram{4, {{{6.0f, 11.0f, 10.0f, 9.0f, 0.0f}, {8.0f, 9.0f, 6.0f, 3.0f, 0.0f}, {17.0f, 8.5f, 12.0f, 3.0f, 45.0f}, {17.0f, 19.5f, 12.0f, 3.0f, -45.0f}}}},  // Boulder
    Pictogram{5, {{{0.0f, 14.0f, 22.0f, 3.0f, 0.0f}, {19.0f, 14.0f, 10.0f, 3.0f, 0.0f}, {19.0f, 14.0f, 10.0f, 3.0f, 90.0f}, {19.0f, 14.0f, 10.0f, 3.0f, 45.0f}, {19.0f, 14.0f, 10.0f, 3.0f, -45.0f}}}},  // Laser
    Pictogram{3, {{{4.0f, 10.0f, 9.0f, 9.0f, 45.0f}, {16.0f, 9.5f, 11.0f, 3.0f, 45.0f}, {16.0f, 18.5f, 11.0f, 3.0f, -45.0f}}}},  // Freeze
    Pictogram{3, {{{8.0f, 7.0f, 10.0f, 3.0f, 60.0f}, {10.0f, 13.5f, 11.0f, 3.0f, 0.0f}, {14.0f, 20.0f, 10.0f, 3.0f, 60.0f}}}},  // Storm
    Pictogram{3, {{{2.0f, 10.0f, 12.0f, 3.0f, 0.0f}, {4.0f, 17.0f, 10.0f, 3.0f, 0.0f}, {15.0f, 9.5f, 11.0f, 11.0f, 0.0f}}}},  // Fireball
    Pictogram{3, {{{1.0f, 14.0f, 22.0f, 6.0f, -35.0f}, {18.0f, 8.5f, 11.0f, 3.0f, 45.0f}, {18.0f, 19.5f, 11.0f, 3.0f, -45.0f}}}},  // Berserker
    Pictogram{4, {{{2.0f, 10.0f, 14.0f, 2.5f, 0.0f}, {2.0f, 18.0f, 14.0f, 2.5f, 0.0f}, {17.0f, 11.0f, 7.0f, 2.5f, 60.0f}, {19.0f, 15.0f, 7.0f, 2.5f, -60.0f}}}},  // Taser
    Pictogram{2, {{{6.0f, 5.0f, 19.0f, 3.0f, 0.0f}, {9.0f, 12.0f, 13.0f, 12.0f, 0.0f}}}},  // CarePackage
    Pictogram{4, {{{9.0f, 10.5f, 10.0f, 10.0f, 0.0f}, {20.5f, 8.0f, 7.0f, 3.0f, -35.0f}, {22.0f, 14.0f, 7.0f, 3.0f, 0.0f}, {20.5f, 20.0f, 7.0f, 3.0f, 35.0f}}}},  // LavaBomb
    Pictogram{4, {{{1.0f, 14.0f, 7.0f, 3.0f, 0.0f}, {10.0f, 11.5f, 8.0f, 8.0f, 45.0f}, {15.0f, 7.5f, 12.0f, 3.0f, 45.0f}, {15.0f, 20.5f, 12.0f, 3.0f, -45.0f}}}},  // IceBomb
    Pictogram{4, {{{0.0f, 10.0f, 8.0f, 3.0f, 0.0f}, {0.0f, 18.0f, 8.0f, 3.0f, 0.0f}, {9.0f, 8.0f, 19.0f, 5.0f, 45.0f}, {9.0f, 18.0f, 19.0f, 5.0f, -45.0f}}}},  // Ram
    Pictogram{2, {{{0.0f, 14.0f, 16.0f, 3.0f, 0.0f}, {17.0f, 10.5f, 9.0f, 9.0f, 45.0f}}}},  // FrostCannon
    Pictogram{5, {{{10.0f, 9.0f, 11.0f, 3.0f, 90.0f}, {13.5f, 10.5f, 7.0f, 3.0f, 45.0f}, {13.5f, 17.5f, 7.0f, 3.0f, -45.0f}, {17.0f, 7.5f, 12.0f, 3.0f, 45.0f}, {17.0f, 20.5f, 12.0f, 3.0f, -45.0f}}}},  // ShieldMortar
    Pictogram{4, {{{3.0f, 11.5f, 7.0f, 7.0f, 45.0f}, {10.0f, 14.0f, 10.0f, 3.0f, 0.0f}, {18.0f, 9.5f, 11.0f, 3.0f, 45.0f}, {18.0f, 18.5f, 11.0f, 3.0f, -45.0f}}}},  // Siphon
    Pictogram{3, {{{0.0f, 14.0f, 26.0f, 3.0f, 0.0f}, {12.0f, 10.5f, 16.0f, 3.0f, -12.0f}, {12.0f, 17.5f, 16.0f, 3.0f, 12.0f}}}},  // Flamethrower
    Pictogram{5, {{{2.0f, 14.0f, 8.0f, 3.0f, 45.0f}, {21.0f, 14.0f, 8.0f, 3.0f, -45.0f}, {11.5f, 4.5f, 8.0f, 3.0f, 45.0f}, {11.5f, 23.5f, 8.0f, 3.0f, -45.0f}, {11.5f, 11.5f, 8.0f, 8.0f, 45.0f}}}},  // Shockwave
    Pictogram{3, {{{6.0f, 4.0f, 12.0f, 3.0f, 60.0f}, {12.0f, 14.0f, 14.0f, 3.0f, 90.0f}, {6.0f, 24.0f, 12.0f, 3.0f, -60.0f}}}},  // Scythe
    Pictogram{3, {{{16.0f, 3.0f, 7.0f, 7.0f, 0.0f}, {16.0f, 12.0f, 7.0f, 7.0f, 0.0f}, {16.0f, 21.0f, 7.0f, 7.0f, 0.0f}}}},  // Barricade
    Pictogram{5, {{{1.0f, 11.0f, 7.0f, 2.5f, -37.0f}, {1.0f, 18.0f, 7.0f, 2.5f, 37.0f}, {3.0f, 14.5f, 20.0f, 2.0f, 0.0f}, {19.0f, 12.0f, 7.5f, 2.5f, 37.0f}, {19.0f, 16.5f, 7.5f, 2.5f, -37.0f}}}},  // Crossbow
    Pictogram{6, {{{1.0f, 14.0f, 8.0f, 3.0f, 0.0f}, {11.0f, 3.0f, 8.0f, 3.0f, 90.0f}, {11.0f, 25.0f, 8.0f, 3.0f, 90.0f}, {13.0f, 13.0f, 5.0f, 5.0f, 0.0f}, {21.0f, 9.5f, 9.0f, 3.0f, 45.0f}, {21.0f, 18.5f, 9.0f, 3.0f, -45.0f}}}},  // Sniper
    Pictogram{5, {{{4.0f, 14.0f, 23.0f, 3.0f, 0.0f}, {19.0f, 10.0f, 9.0f, 3.0f, 45.0f}, {19.0f, 18.0f, 9.0f, 3.0f, -45.0f}, {3.0f, 10.0f, 9.0f, 3.0f, -45.0f}, {3.0f, 18.0f, 9.0f, 3.0f, 45.0f}}}},  // DualCannon
    Pictogram{5, {{{1.0f, 8.0f, 13.0f, 2.0f, 0.0f}, {5.0f, 14.0f, 17.0f, 3.0f, 0.0f}, {1.0f, 20.0f, 13.0f, 2.0f, 0.0f}, {18.0f, 10.0f, 9.0f, 3.0f, 45.0f}, {18.0f, 18.0f, 9.0f, 3.0f, -45.0f}}}},  // WindTunnel
    Pictogram{4, {{{4.0f, 9.0f, 20.0f, 3.0f, 0.0f}, {18.5f, 6.0f, 7.0f, 3.0f, 45.0f}, {7.0f, 19.0f, 20.0f, 3.0f, 0.0f}, {5.5f, 22.0f, 7.0f, 3.0f, 45.0f}}}},  // Swap
    Pictogram{4, {{{17.0f, 16.0f, 11.0f, 3.0f, -60.0f}, {9.0f, 8.0f, 12.0f, 3.0f, 0.0f}, {3.0f, 16.0f, 11.0f, 3.0f, 60.0f}, {1.0f, 22.0f, 7.0f, 3.0f, 0.0f}}}},  // Toss
    Pictogram{5, {{{1.0f, 14.0f, 9.0f, 3.0f, -30.0f}, {8.0f, 14.0f, 9.0f, 3.0f, 30.0f}, {15.0f, 14.0f, 7.0f, 3.0f, -30.0f}, {20.0f, 9.0f, 9.0f, 3.0f, -60.0f}, {20.0f, 19.0f, 9.0f, 3.0f, 60.0f}}}},  // ChainLightning
    Pictogram{3, {{{1.0f, 11.0f, 16.0f, 2.0f, 0.0f}, {1.0f, 17.0f, 16.0f, 2.0f, 0.0f}, {18.0f, 9.5f, 11.0f, 11.0f, 45.0f}}}},  // Yoyo
};

// Indexed by direction 0 to 3. The lanes run along the slanted axes of the isometric board, hence
// the odd multiples of 45 degrees for shapes that point right at 0.
inline constexpr float kLaneAngles[4] = {-45.0f, 45.0f, 135.0f, 225.0f};      // north, east, south, west
// Each diagonal lies halfway between two lanes: north-east at 0 is between north at -45 and east
// at 45.
inline constexpr float kDiagonalAngles[4] = {0.0f, 90.0f, 180.0f, 270.0f};   // north-east ... north-west
// Only the base colour; attack_marker sets the alpha from the strength for each marker.
inline constexpr engine::ui::Color kMarkerInk = engine::ui::Color::srgb(0.035f, 0.1f, 0.09f);

constexpr float radians(float degrees) { return degrees * (std::numbers::pi_v<float> / 180.0f); }

// The marker's angle in degrees: direction 0..3 of a lane, or diagonal 0..3.
constexpr float marker_angle(bool diagonal, std::uint8_t direction) {
    // The mask keeps the index inside the four angles, so 4 gives the same angle as 0, and 255 the
    // same as 3. A value meaning "no direction" therefore still yields an angle, and callers have
    // to filter it out beforehand.
    return (diagonal ? kDiagonalAngles : kLaneAngles)[direction & 3];
}

namespace detail {

// Takes degrees, as the tables hold them, and leaves the other transform fields at their defaults.
// It serves both the marker and its bars.
inline engine::ui::UiTransform turned(float degrees) {
    engine::ui::UiTransform t;
    t.rotation = radians(degrees);
    return t;
}

}  // namespace detail

// Spawns the s x s marker under the spawner's parent, its outline bars and then its bars as
// children, and returns it. Any spawner with the ChildSpawner interface will do.
template <class Spawner>
engine::EntityCommands attack_marker(Spawner& spawner, zorv_rules::rules::Kind kind, bool diagonal, std::uint8_t direction,
                                     engine::ui::Color colour, float size, float strength) {
    // The modulo keeps an out-of-range kind inside the table: a value equal to the table's size
    // draws entry 0, Punch. A kind added to the enum without a row here gets a zero count and so a
    // marker without bars.
    const Pictogram& picture = kPictograms[static_cast<std::size_t>(kind) % kPictograms.size()];
    // Pixels per design unit: a size of 62 gives 2.
    const float t = size / 31.0f;
    // Outline width on each side, growing with the marker but capped at 1.5 px: size 15.5 gives
    // 0.75, size 31 gives 1.5, and size 62 stays at 1.5.
    const float o = t * 1.5f < 1.5f ? t * 1.5f : 1.5f;
    // The direction is applied here alone. The bars are placed in the unturned square and follow
    // their parent, so a 45 degree bar in an east lane marker ends up at 90.
    auto marker = spawner.spawn(placed_node(0.0f, 0.0f, size, size), detail::turned(marker_angle(diagonal, direction)));
    // The lambda borrows the locals by reference, so with_children has to run it before this
    // function returns.
    marker.with_children([&](auto& bars) {
        const engine::ui::Color ink = kMarkerInk.with_alpha(0.8f * 0.85f * strength);
        // All outlines are spawned before any fill, because later siblings draw on top. With both
        // in one loop, the outline of a later bar would cut across the fill of an earlier one
        // where they meet.
        for (std::size_t i = 0; i < picture.count; ++i) {
            const Bar& b = picture.bars[i];
            // Moving the corner by o and adding 2 * o to each side keeps the centre, so the same
            // angle leaves an even rim around the fill. For Punch's first bar at size 62 the
            // outline box is 41 x 13 at (8.5, 14.5), around a fill of 38 x 10 at (10, 16).
            bars.spawn(placed_node(b.left * t - o, b.top * t - o, b.width * t + 2.0f * o, b.height * t + 2.0f * o),
                       engine::ui::BackgroundColor{ink}, detail::turned(b.angle));
        }
        // The alpha passed is 0.85 at strength 1, against 0.68 for the ink. Strength is not
        // clamped here, and at 0 the nodes are still spawned.
        const engine::ui::Color fill = colour.with_alpha(0.85f * strength);
        for (std::size_t i = 0; i < picture.count; ++i) {
            const Bar& b = picture.bars[i];
            bars.spawn(placed_node(b.left * t, b.top * t, b.width * t, b.height * t), engine::ui::BackgroundColor{fill},
                       detail::turned(b.angle));
        }
    });
    // Handed back so that the caller can add its own components; the marker itself sits at (0, 0)
    // of its parent.
    return marker;
}

}  // namespace zorv_game::screen

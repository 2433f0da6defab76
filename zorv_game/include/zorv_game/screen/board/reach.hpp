#pragma once
// How the board treats each robot kind's attack when it tests reach, and the small direction
// helpers the click, hover and preview code share.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_game/screen/core/state.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

// Directions 0 to 3 are north, east, south, west; diagonals 0 to 3 north-east, south-east,
// south-west, north-west; 4 is none for both.
inline constexpr std::uint8_t kNoDirection = 4;
inline constexpr std::uint8_t kNoDiagonal = 4;

enum class KindGroup : std::uint8_t { OneDirection, AllFour, BothWays, Diagonal, Lob, Call, Gust };

// By rules::Kind, in catalogue order.
inline constexpr std::array<KindGroup, rules::kKinds> kKindGroups = [] {
    using enum rules::Kind;
    std::array<KindGroup, rules::kKinds> groups{};
    const auto set = [&](KindGroup g, std::initializer_list<rules::Kind> kinds) {
        for (const rules::Kind k : kinds) groups[static_cast<std::size_t>(k)] = g;
    };
    set(KindGroup::AllFour, {Push, Shockwave});
    set(KindGroup::BothWays, {DualCannon});
    set(KindGroup::Diagonal, {Crossbow, Sniper});
    set(KindGroup::Lob, {Artillery, Smoke, Boulder, LavaBomb, IceBomb, ShieldMortar});
    set(KindGroup::Call, {Storm, CarePackage});
    set(KindGroup::Gust, {WindTunnel});
    return groups;  // every other kind aims one direction
}();

constexpr KindGroup kind_group(rules::Kind kind) { return kKindGroups[static_cast<std::size_t>(kind) % rules::kKinds]; }

// The direction toward (dx, dy): the longer axis wins, ties go across; the zero vector is east.
constexpr rules::Direction direction_toward(int dx, int dy) {
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if (ax >= ay) return dx >= 0 ? rules::Direction::East : rules::Direction::West;
    return dy > 0 ? rules::Direction::South : rules::Direction::North;
}

using rules::opposite;

// The forecast for the hovered cell: what a click there would select, place or aim.
struct HoverPreview {
    std::optional<std::size_t> robot{};
    std::optional<std::uint8_t> distance{};
    std::optional<rules::Pos> cell{};
    std::optional<rules::Pos> target{};
    std::uint8_t direction = kNoDirection;
    std::uint8_t diagonal = kNoDiagonal;
    friend bool operator==(const HoverPreview&, const HoverPreview&) = default;

    // Whether the preview aims differently from the aim the state already holds.
    bool reaims(const State& state) const;
};

// Whether the previewed aim of the robot from its origin covers the cell.
bool hover_covers(const rules::Match& match, std::size_t robot, rules::Pos origin, const HoverPreview& preview, rules::Pos cell);

// Whether an attack aimed from `origin` covers `cell`, and whether it strikes there.
struct Reach {
    bool reaches = false, struck = false;
    friend bool operator==(Reach, Reach) = default;
};

Reach attack_reaches(const rules::Match& match, std::size_t robot, rules::Pos origin, rules::Direction direction, rules::Pos cell);
Reach diagonal_reaches(const rules::Match& match, std::size_t robot, rules::Pos origin, rules::Diagonal diagonal, rules::Pos cell);
bool lob_reaches(const rules::Match& match, std::size_t robot, rules::Pos origin, rules::Direction direction,
                 std::uint8_t distance, rules::Pos cell);
// The gust line is a column for north and south, a row for east and west; negatives count as 0.
bool gust_reaches(const rules::Match& match, rules::Direction direction, std::int8_t line, rules::Pos cell);
// The column or row of a cell along a direction's axis, clamped below at 0.
std::int8_t gust_line(rules::Direction direction, rules::Pos cell);

// Row-major, true where the selected robot may move; all false without a selection.
std::vector<bool> reachable_cells(const rules::Match& match, std::optional<std::size_t> selected);

}  // namespace zorv_game::screen

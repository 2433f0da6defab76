#pragma once
// What the opponent knows without previews: the aims worth trying from a tile, the tiles a
// robot should head for, and how far every tile is from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::ai::evaluate {

// One cell per board tile, row by row; distance means something only when reached.
struct WalkCell {
    bool reached = false;
    std::uint32_t distance = 0;
    friend bool operator==(WalkCell, WalkCell) = default;
};

struct WalkField {
    std::int8_t width = 0;
    std::vector<WalkCell> cells{};

    // The cell of an on-board tile.
    const WalkCell& at(rules::Pos p) const;
};

// The aims worth previewing for the robot standing on (x, y).
std::vector<rules::Ability> aims(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y);

// The same aims for one robot from tile after tile of a match that stays as it is: what does
// not depend on the tile (the tiles worth a Call or a Lob, a care package's landings near its
// mates) is worked out at the first tile that needs it and kept for the rest.
class AimFinder {
public:
    AimFinder(const rules::Match& match, std::size_t robot);
    std::vector<rules::Ability> from(std::int8_t x, std::int8_t y);

private:
    bool worth_targeting(rules::Pos target);
    std::vector<rules::Ability> package_aims(std::int8_t x, std::int8_t y);

    const rules::Match& match_;
    std::size_t robot_;
    std::optional<std::vector<std::uint8_t>> targets_{};  // per tile, row by row: a living unit or a tower
    std::optional<std::vector<rules::Pos>> landings_{};
};

// The tiles the robot should head for in the match's mode, possibly with repeats.
std::vector<rules::Pos> objectives(const rules::Match& match, std::size_t robot);

// Steps from the nearest objective to every tile, walking around pieces.
WalkField walk_field(const rules::Match& match, std::span<const rules::Pos> objectives, std::size_t robot);

// The tiles from which the robot's attack could reach the tower's tile.
std::vector<rules::Pos> tower_lanes(const rules::Match& match, std::size_t robot, std::int8_t tower_x,
                                    std::int8_t tower_y);

// The squad's living robot without a flag that is nearest to any target; ties go to the
// lower index.
std::optional<std::size_t> nearest_mate(const rules::Match& match, rules::Team squad,
                                        std::span<const rules::Pos> targets);

// Whether an opposing robot could reach (x, y) this round.
bool raided(std::span<const rules::Bot> robots, rules::Team squad, std::int8_t x, std::int8_t y);

// |dx| + |dy|, each difference an 8-bit magnitude.
std::uint32_t manhattan(rules::Pos a, rules::Pos b);

}  // namespace zorv_rules::ai::evaluate

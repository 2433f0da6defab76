// Where the opponent puts its next robot: about four tiles from the nearest opposing robot,
// or toward the bottom-right corner before any opponent stands on the board.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "zorv_rules/ai/fallback.hpp"

namespace zorv_rules::ai::fallback {

using rules::Kind;
using rules::Match;
using rules::Pos;

namespace {

std::int8_t wrap8(int v) { return static_cast<std::int8_t>(v); }
std::uint8_t magnitude8(std::int8_t a, std::int8_t b) {
    return static_cast<std::uint8_t>(std::abs(static_cast<int>(wrap8(a - b))));
}

}  // namespace

std::optional<Placement> placement(const Match& m) {
    std::optional<std::size_t> robot;
    for (std::size_t k = 0; k < rules::kKinds && !robot; ++k) robot = m.undeployed(static_cast<Kind>(k));
    if (!robot) return std::nullopt;

    const rules::Team active = m.active_team();
    std::vector<Pos> enemies;
    for (const auto& b : m.robots)
        if (b.living() && b.team != active) enemies.push_back(*b.position);

    std::optional<Placement> best;
    std::int8_t best_score = 0;
    for (const Pos at : m.placeable()) {
        std::int8_t score = 0;
        if (enemies.empty()) {
            score = wrap8((m.size.width - 1 - at.x) + (m.size.height - 1 - at.y));
        } else {
            bool first = true;
            for (const Pos e : enemies) {
                const std::int8_t d = wrap8(magnitude8(at.x, e.x) + magnitude8(at.y, e.y));
                const std::int8_t s = wrap8(std::abs(static_cast<int>(wrap8(d - 4))));
                if (first || s < score) score = s;
                first = false;
            }
        }
        // Ties keep the first tile in row order.
        if (!best || score < best_score) {
            best = Placement{*robot, at.x, at.y};
            best_score = score;
        }
    }
    return best;
}

}  // namespace zorv_rules::ai::fallback

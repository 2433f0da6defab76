#pragma once
// What the chained attack kinds report beyond their events.

#include <cstdint>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

// One arc of a chain lightning, found breadth first from the first target.
struct ChainHop {
    Pos from;
    std::uint8_t depth = 0;  // 1 for arcs leaving the first target
    Pos to;
    friend bool operator==(ChainHop, ChainHop) = default;
};

}  // namespace zorv_rules::rules

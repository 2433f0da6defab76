#pragma once
// The result of a travelling attack.

#include <optional>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

struct PathHit {
    Pos tile;                 // the last tile the attack reached
    std::optional<Unit> unit;  // what it struck there
    friend bool operator==(const PathHit&, const PathHit&) = default;
};

}  // namespace zorv_rules::rules

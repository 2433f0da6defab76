#pragma once
// What a robot picks up or scores on the tile it arrives on.

#include <optional>

#include "zorv_rules/rules/model.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

struct Landing {
    std::optional<Item> picked;    // the item it took, as it lay
    std::optional<Team> captured;  // it scored by bringing this squad's flag home
    friend bool operator==(const Landing&, const Landing&) = default;
};

}  // namespace zorv_rules::rules

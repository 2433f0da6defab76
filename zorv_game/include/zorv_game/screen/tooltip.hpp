#pragma once
// Tooltips of hoverable nodes. Stand-in until the widget kit's tooltip lands: the component alone.

#include <string>
#include <variant>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::tooltip {

// A text (heading, then from the first line feed on the body) or a robot kind.
struct Tooltip {
    std::variant<std::string, zorv_rules::rules::Kind> content;
    friend bool operator==(const Tooltip&, const Tooltip&) = default;
};

}  // namespace zorv_game::screen::tooltip

/*
 * Gives the capitalised wording for a queued ability, with direction, distance or target added
 * where the variant has one.
 */
#include "zorv_game/screen/hud/action_name.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_rules/ai.hpp"

namespace zorv_game::screen::dock {

namespace rules = zorv_rules::rules;

// The mask keeps the index inside the four names, so 4 would wrap to "NORTH". Returning a view is
// fine although the array is local, because the string literals outlive the call.
std::string_view direction_name(rules::Direction direction) {
    constexpr std::array<std::string_view, 4> NAMES{"NORTH", "EAST", "SOUTH", "WEST"};
    return NAMES[static_cast<std::size_t>(direction) & 3];
}

std::string_view diagonal_name(rules::Diagonal diagonal) {
    constexpr std::array<std::string_view, 4> NAMES{"NORTH-EAST", "SOUTH-EAST", "SOUTH-WEST", "NORTH-WEST"};
    return NAMES[static_cast<std::size_t>(diagonal) & 3];
}

// An empty action and a variant outside the cases both read "NONE".
std::string action_name(const std::optional<rules::Ability>& action) {
    if (!action) return "NONE";
    const rules::Ability& a = *action;
    switch (a.variant) {
    case rules::Ability::Lane:
        return fmt::format("ATTACK {}", direction_name(a.direction));
    case rules::Ability::Lob:
        return fmt::format("LOB {} {}", direction_name(a.direction), a.distance);
    case rules::Ability::Burst:
        return "BURST";
    case rules::Ability::Call:
        return fmt::format("CALL ON {}", a.target.name());
    case rules::Ability::Diagonal:
        return fmt::format("SHOOT {}", diagonal_name(a.diagonal));
    case rules::Ability::Repair:
        return "REPAIR";
    case rules::Ability::Gust:
        // A gust needs its line as well as its direction, so the line's name is looked up for that
        // direction and put in capitals.
        return fmt::format("BLOW {} {}", direction_name(a.direction),
                           engine::text::to_upper(zorv_rules::ai::line_name(a.direction, a.line())));
    }
    return "NONE";
}

}  // namespace zorv_game::screen::dock

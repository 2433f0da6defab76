// Applying an order's move and queuing its actions. Kept apart from the reach search because
// it runs the turn code's checks.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

bool Match::order_reachable(std::size_t index, std::int8_t x, std::int8_t y,
                            std::optional<Ability> action, std::optional<Ability> follow_up) {
    if (!can_command(index)) return false;
    if (!action) {
        if (follow_up) return false;
    } else {
        if (!can_aim(index, x, y, *action)) return false;
        if (follow_up) {
            const Bot& bot = robot(index);
            if (action->variant == Ability::Repair && follow_up->variant == Ability::Repair) return false;
            if (!can_aim(index, x, y, *follow_up)) return false;
            // Two actions only for a robot that stays in place.
            if (!can_follow_up(index, x, y) || !bot.position) return false;
        }
    }
    if (slot >= commands.size()) return false;

    (void)move_unit(Unit::robot(index), x, y);
    if (index < used.size()) used[index] = true;
    commands[slot] = CommandSlot{index, action, follow_up, false};

    // Creatures act first; among robots, the last order acts first.
    std::size_t at = 0;
    while (at < actions.size() && !actions[at].actor.is_robot()) ++at;
    const auto queue = [&](const Ability& a) {
        actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(at),
                       QueuedAction{Unit::robot(index), a, slot});
        ++at;
    };
    if (action) queue(*action);
    if (follow_up) queue(*follow_up);

    ++slot;
    advance_unavailable();
    check_victory();
    return true;
}

}  // namespace zorv_rules::rules

// Applying one decision through the rules' own commands.

#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "engine/overload.hpp"
#include "zorv_rules/ai.hpp"

namespace zorv_rules::ai {

bool Move::apply(rules::Match& m) const {
    return std::visit(
        engine::Overload{
            [&](const Place& p) { return m.place(p.robot, p.x, p.y); },
            [&](const Order& o) {
                return m.phase == rules::Phase::Command &&
                       m.give_order(o.robot, o.x, o.y, o.action, o.follow_up);
            },
            // The rules' pass refuses outside the command phase and while a redeploy is due.
            [&](const Pass&) { return m.phase == rules::Phase::Command && m.pass(); },
        },
        action);
}

std::string line_name(rules::Direction direction, std::uint8_t index) {
    if (direction == rules::Direction::East || direction == rules::Direction::West)
        return fmt::format("along row {}", static_cast<char>(static_cast<std::uint8_t>('A' + index)));
    return fmt::format("down column {}", static_cast<unsigned>(static_cast<std::uint8_t>(index + 1)));
}

}  // namespace zorv_rules::ai

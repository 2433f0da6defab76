#pragma once
// The tutorial coach, the control its current step waits for, and its layer over the match
// screen. Stand-ins until the tutorial coach lands: nothing is ever awaited.

#include <cstddef>
#include <optional>
#include <variant>

#include "engine/commands.hpp"
#include "zorv_game/screen/action.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::tutorial {

// The awaited control: a button's action with its values, or a board tile.
struct Control {
    std::variant<Action, zorv_rules::rules::Pos> target;
    // The action is the control's action with equal values; a tile never matches an action.
    bool is(const Action& action) const {
        const Action* own = std::get_if<Action>(&target);
        return own && *own == action;
    }
    friend bool operator==(const Control&, const Control&) = default;
};

struct Coach {
    std::optional<Control> awaited{};
    friend bool operator==(const Coach&, const Coach&) = default;
};

// Spawns the coach layer under the match screen's root; nothing yet.
void coach_layer(engine::ChildSpawner& root);

}  // namespace zorv_game::screen::tutorial

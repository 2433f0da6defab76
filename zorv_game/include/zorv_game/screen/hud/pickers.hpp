#pragma once
// The selection controls of the menu pages: a labelled row of exclusive options, a labelled
// on/off row, and the history page's top bar of BACK and two page tabs.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/core/action.hpp"

namespace zorv_game::screen::hud {

struct PickerOption {
    std::string label;
    std::optional<Action> action{};  // none: shown but inert
};

void picker(engine::ChildSpawner& parent, std::string_view label, std::optional<std::string_view> note,
            std::span<const PickerOption> options, std::size_t selected);
// One option, returned so that the caller can adjust its layout.
engine::EntityCommands picker_option(engine::ChildSpawner& parent, std::string_view label,
                                     const std::optional<Action>& action, bool selected);
// The whole row is the button.
void checkbox(engine::ChildSpawner& parent, std::string_view label, bool on, const Action& action);

}  // namespace zorv_game::screen::hud

#pragma once
// Page tabs: a sunken bar of tabs, each with an indicator lamp, its label and an optional
// count. Unselected tabs keep their borders, transparent, so selecting one never moves the
// layout.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/commands.hpp"
#include "zorv_game/screen/core/action.hpp"

namespace zorv_game::screen::tabs {

struct PageTab {
    std::optional<std::uint64_t> count{};
    Action action;
    std::string label;
    bool selected = false;
};

// An 8 px square, gold and glowing when on.
void lamp(engine::ChildSpawner& parent, bool on);
void page_tabs(engine::ChildSpawner& parent, const std::vector<PageTab>& tabs);
void spawn_tab(engine::ChildSpawner& bar, const PageTab& tab);

}  // namespace zorv_game::screen::tabs

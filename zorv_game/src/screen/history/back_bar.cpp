/*
 * Builds the bar at the top of the match history: a BACK button that exits to the menu and the two
 * tabs, with the tab named by the view marked as shown.
 */
#include "zorv_game/screen/history/view.hpp"

#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/tabs.hpp"

namespace zorv_game::screen::hud {

namespace ui = engine::ui;
using engine::layout::px;

void back_bar_with(engine::ChildSpawner& parent, const history::HistoryView& view) {
    ui::Node row;
    row.column_gap = px(10);
    parent.spawn(row).with_children([&](engine::ChildSpawner& bar) {
        spawn_button(bar, "BACK", std::nullopt, Action::ExitToMenu(), ButtonTone::Secondary, "ESC", 36.0f);
        const bool saved_shown = view.tab == history::Tab::Saved;
        // The count stays empty until the saved matches have been listed, so the tab does not
        // claim zero while they are still being read.
        const auto saved_count =
            view.saved.listed ? std::optional<std::uint64_t>(view.saved.matches.size()) : std::nullopt;
        tabs::page_tabs(bar, {
                                 {std::nullopt, Action::HistoryTab(history::Tab::Recent), "RECENT MATCHES", !saved_shown},
                                 {saved_count, Action::HistoryTab(history::Tab::Saved), "SAVED MATCHES", saved_shown},
                             });
    });
}

}  // namespace zorv_game::screen::hud

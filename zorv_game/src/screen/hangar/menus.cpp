// The roster bar's two drop-down controls: the sort order and the rating filter.

#include <fmt/format.h>

#include "zorv_game/screen/widgets/blockers.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "screen/hud/nodes.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

namespace {

// Adds full width to the shared column helper, so options and pickers stretch across the menu.
ui::Node column(float gap) {
    ui::Node n = hud::nodes::column(gap);
    n.width = percent(100);
    return n;
}

}  // namespace

// Offers one button for each sort key and, below them, a picker for the direction. Choosing
// something only sends an Action; the menu shows the new state when it is built again from the
// page.
void sort_menu(engine::ChildSpawner& parent, bool highest_first, SortKey key) {
    parent.spawn(column(5)).with_children([&](engine::ChildSpawner& menu) {
        text(menu, "SORT BY", 11.0f, SAGE_INK);
        menu.spawn(column(3)).with_children([&](engine::ChildSpawner& options) {
            for (std::size_t k = 0; k < SORT_KEY_WORDS.size(); ++k) {
                // The word's position is cast to the key, so SORT_KEY_WORDS must follow the order
                // of SortKey.
                const auto option_key = static_cast<SortKey>(k);
                ui::Node n;
                n.width = percent(100);
                n.height = px(26);
                n.border = Sides::all(px(1));
                n.justify = Justify::Center;
                n.align_items = Align::Center;
                // Inserting the node replaces the one the picker option was made with, which gives
                // the options one size and a full-width row each.
                hud::picker_option(options, SORT_KEY_WORDS[k], Action::SortHangarBy(option_key), option_key == key)
                    .insert(n);
            }
        });
        // The wording of the two directions depends on the key. False stands first, so index 1 in
        // the picker below means highest first.
        const hud::PickerOption order[] = {{std::string(order_word(key, false)), Action::OrderHangar(false)},
                                           {std::string(order_word(key, true)), Action::OrderHangar(true)}};
        hud::picker(menu, "ORDER", std::nullopt, order, highest_first ? 1 : 0);
    });
}

// Pairs a comparison with a rating from 1 to 10. The picker and the slider send separate Actions,
// so either can change without touching the other.
void filter_menu(engine::ChildSpawner& parent, std::int32_t rating, RatingFilter mode, const Sprites& sprites) {
    const hud::PickerOption modes[] = {{"AT LEAST", Action::MatchHangarRating(RatingFilter::AtLeast)},
                                       {"AT MOST", Action::MatchHangarRating(RatingFilter::AtMost)},
                                       {"EXACTLY", Action::MatchHangarRating(RatingFilter::Exactly)}};
    // The mode is used as an index into the list above, which therefore has to follow the order of
    // RatingFilter. The remainder keeps the index within its three entries.
    hud::picker(parent, "RATING", std::nullopt, modes, static_cast<std::size_t>(mode) % 3);
    slider::Slider::stars("", rating, 1, 10, [](std::int32_t v) { return Action::FilterHangarRating(v); },
                          sprites.icons.stars)
        .spawn(parent);
}

// Draws a button whose caption states the current choice, so it can be read with the menu closed,
// and hangs the menu below it while it is open. The page holds a single menu value, so opening one
// control closes the other.
void menu_control(engine::ChildSpawner& parent, const Hangar& page, Menu which, const Sprites& sprites) {
    const bool open = page.menu == which;
    const std::string caption =
        which == Menu::Sort
            ? fmt::format("SORT: {}, {}", SORT_KEY_WORDS[static_cast<std::size_t>(page.sort.key) % 5],
                          order_word(page.sort.key, page.sort.highest_first))
            : title(page.rating, page.rating_filter);
    ui::Node holder;
    holder.width = px(292);
    holder.direction = FlexDirection::Column;
    parent.spawn(holder).with_children([&](engine::ChildSpawner& control) {
        hud::spawn_button(control, caption, open ? sprites.icons.chevron_up : sprites.icons.chevron,
                          Action::ToggleHangarMenu(which), hud::ButtonTone::Secondary, std::nullopt, 36.0f);
        if (!open) return;
        ui::Node drop = column(12);
        // Clears the full width set by the column helper, so that the insets decide how wide the
        // drop is.
        drop.width = {};
        drop.position = engine::layout::PositionType::Absolute;
        // The 42 px inset is 6 more than the button's height of 36, which leaves a small gap
        // between the two. Changing the button's height means changing this as well.
        drop.inset = {px(0), px(0), px(42), engine::layout::auto_val};
        drop.padding = Sides::all(px(12));
        const hud::Panel p = hud::panel_with(drop, PANEL_BEVEL);
        control.spawn(p.node, p.fill, p.borders, p.radius, p.shadow, ui::GlobalZIndex{1}, BlocksPointer{}, SortMenu{})
            .with_children([&](engine::ChildSpawner& inside) {
                if (which == Menu::Sort) sort_menu(inside, page.sort.highest_first, page.sort.key);
                else filter_menu(inside, page.rating, page.rating_filter, sprites);
            });
    });
}

}  // namespace zorv_game::screen::hangar

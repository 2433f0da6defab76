/*
 * Spawns selection controls as small entity trees: option rows, a checkbox row and page tabs with
 * a lamp. No selection is stored or changed here; the state to draw arrives as arguments, and a
 * click is expressed by putting Button and the caller's Action on the spawned entity. picker hands
 * each choice to picker_option and then sizes the entity it gets back, while page_tabs builds the
 * bar and lets spawn_tab fill it.
 */
#include "zorv_game/screen/hud/pickers.hpp"

#include <fmt/format.h>

#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/tabs.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

constexpr Color SECONDARY_FILL{0.141f, 0.325f, 0.275f, 1.0f};
constexpr Color LAMP_RIM{0.42f, 0.3f, 0.1f, 1.0f};

ui::Node centred(ui::Node n) {
    n.justify = engine::layout::Justify::Center;
    n.align_items = engine::layout::Align::Center;
    return n;
}

}  // namespace

namespace hud {

// An option without an action gets no Button and is inked in SAGE_INK, unless it is selected,
// which takes precedence for the ink. The returned commands let picker add its layout to the same
// entity.
engine::EntityCommands picker_option(engine::ChildSpawner& parent, std::string_view label,
                                     const std::optional<Action>& action, bool selected) {
    ui::Node n;
    n.border = Sides::all(px(1));
    auto option = parent.spawn(centred(n), ui::BackgroundColor{selected ? GOLD_INK : SECONDARY_FILL},
                               ui::BorderColor::all(DARK_INK.with_alpha(0.6f)), ui::BorderRadius::all(2.0f));
    if (action) option.insert(Button{}, *action);
    const Color ink = selected ? DARK_INK : !action ? SAGE_INK : CREAM_INK;
    option.with_children([&](engine::ChildSpawner& inside) { text(inside, label, 12.0f, ink); });
    return option;
}

// selected is an index into options; a value at or past options.size() highlights nothing, and an
// empty span leaves a bare 26 px row.
void picker(engine::ChildSpawner& parent, std::string_view label, std::optional<std::string_view> note,
            std::span<const PickerOption> options, std::size_t selected) {
    ui::Node column;
    column.width = percent(100);
    column.direction = engine::layout::FlexDirection::Column;
    column.row_gap = px(5);
    parent.spawn(column).with_children([&](engine::ChildSpawner& inside) {
        text(inside, label, 11.0f, SAGE_INK);
        if (note) text(inside, *note, 11.0f, SAGE_INK.with_alpha(0.75f));
        ui::Node row;
        row.width = percent(100);
        row.height = px(26);
        row.column_gap = px(3);
        inside.spawn(row).with_children([&](engine::ChildSpawner& choices) {
            for (std::size_t i = 0; i < options.size(); ++i) {
                auto option = picker_option(choices, options[i].label, options[i].action, i == selected);
                // Zero basis with equal grow shares the row evenly whatever the label lengths: in
                // a 306 px row, three options lose 6 px to gaps and get 100 px each. The border
                // and centring of picker_option are repeated because a whole Node is inserted.
                ui::Node shared;
                shared.height = percent(100);
                shared.grow = 1.0f;
                shared.basis = px(0);
                shared.border = Sides::all(px(1));
                option.insert(centred(shared));
            }
        });
    });
}

// Button and action sit on the row, so the label belongs to the click target as much as the box.
// on only picks the colours and the X; changing the value is left to whatever handles action.
void checkbox(engine::ChildSpawner& parent, std::string_view label, bool on, const Action& action) {
    ui::Node row;
    row.width = percent(100);
    row.padding = Sides::all(px(6));
    row.column_gap = px(12);
    row.align_items = engine::layout::Align::Center;
    parent.spawn(row, ui::BackgroundColor{DARK_INK.with_alpha(0.3f)}, ui::BorderRadius::all(3.0f), Button{}, action)
        .with_children([&](engine::ChildSpawner& inside) {
            ui::Node box;
            box.width = px(22);
            box.height = px(22);
            // Stops a long label from squeezing the box below 22 px.
            box.shrink = 0.0f;
            box.border = Sides::all(px(2));
            auto made = inside.spawn(centred(box), ui::BackgroundColor{on ? READY_GREEN : DARK_INK.with_alpha(0.5f)},
                                     ui::BorderColor::all(on ? READY_GREEN : SAGE_INK.with_alpha(0.6f)),
                                     ui::BorderRadius::all(3.0f));
            if (on) made.with_children([](engine::ChildSpawner& mark) { text(mark, "X", 14.0f, DARK_INK); });
            text(inside, label, 12.0f, CREAM_INK);
        });
}

}  // namespace hud

namespace tabs {

void lamp(engine::ChildSpawner& parent, bool on) {
    ui::Node n;
    n.width = px(8);
    n.height = px(8);
    n.shrink = 0.0f;
    n.border = Sides::all(px(1));
    if (on)
        parent.spawn(n, ui::BackgroundColor{GOLD_INK}, ui::BorderColor::all(LAMP_RIM),
                     ui::BoxShadow{GOLD_INK.with_alpha(0.55f), 0.0f, 0.0f, 2.0f, 5.0f});
    else
        parent.spawn(n, ui::BackgroundColor{DARK_INK}, ui::BorderColor::all(SAGE_INK.with_alpha(0.35f)));
}

void page_tabs(engine::ChildSpawner& parent, const std::vector<PageTab>& entries) {
    ui::Node bar;
    bar.height = px(36);
    bar.shrink = 0.0f;
    bar.padding = Sides::all(px(2));
    bar.border = Sides::all(px(2));
    bar.column_gap = px(2);
    const Color groove_dark{0.0f, 0.0f, 0.0f, 0.45f};
    const Color groove_light{1.0f, 0.95f, 0.8f, 0.14f};
    parent
        .spawn(bar, ui::BackgroundColor{DARK_INK.with_alpha(0.7f)},
               ui::BorderColor{groove_dark, groove_light, groove_light, groove_dark}, ui::BorderRadius::all(4.0f))
        .with_children([&](engine::ChildSpawner& tabs) {
            for (const PageTab& tab : entries) spawn_tab(tabs, tab);
        });
}

void spawn_tab(engine::ChildSpawner& bar, const PageTab& tab) {
    ui::Node n;
    n.height = percent(100);
    n.min_width = px(132);
    n.padding = Sides::axes(px(16), px(0));
    n.border = {px(1), px(1), px(1), px(3)};
    n.column_gap = px(9);
    const Color ink = tab.selected ? GOLD_INK : SAGE_INK;
    // Only the colours depend on selection; the widths set above stay the same, so selecting a tab
    // doesn't shift its contents.
    const ui::BorderColor borders =
        tab.selected ? ui::BorderColor{{1.0f, 0.95f, 0.8f, 0.22f}, {0.0f, 0.0f, 0.0f, 0.4f}, GOLD_INK, {1.0f, 0.95f, 0.8f, 0.22f}}
                     : ui::BorderColor{};
    bar.spawn(centred(n), ui::BackgroundColor{tab.selected ? SECONDARY_FILL : ui::kTransparent}, borders,
              ui::BorderRadius::all(2.0f), Button{}, tab.action)
        .with_children([&](engine::ChildSpawner& inside) {
            lamp(inside, tab.selected);
            text(inside, tab.label, 14.0f, ink);
            // An unset count leaves the number out, while a count of zero is still shown as 0.
            if (tab.count) number(inside, fmt::format("{}", *tab.count), 14.0f, ink);
        });
}

}  // namespace tabs

}  // namespace zorv_game::screen

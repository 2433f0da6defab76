// The menu pages' checkbox and picker, in their least form: what each shows and carries.

#include "zorv_game/screen/hud.hpp"

namespace zorv_game::screen::hud {

namespace ui = engine::ui;
using engine::layout::px;

// The row as a whole is the button, label included. Nothing here flips the mark: on is only drawn,
// and the box changes when the caller spawns it again with the new value.
void checkbox(engine::ChildSpawner& parent, std::string_view label, bool on, const Action& action) {
    ui::Node row;
    row.column_gap = px(8);
    row.align_items = engine::layout::Align::Center;
    parent.spawn(row, Button{}, Action(action)).with_children([&](engine::ChildSpawner& r) {
        ui::Node box;
        // The box is 18 by 18 with or without the X, so the label stays put.
        box.width = px(18);
        box.height = px(18);
        box.border = engine::layout::Sides::all(px(2));
        box.justify = engine::layout::Justify::Center;
        box.align_items = engine::layout::Align::Center;
        r.spawn(box, ui::BackgroundColor{on ? READY_GREEN : DARK_INK.with_alpha(0.5f)},
                ui::BorderColor::all(SAGE_INK.with_alpha(0.6f)))
            .with_children([&](engine::ChildSpawner& b) {
                if (on) text(b, "X", 13.0f, DARK_INK);
            });
        text(r, label, 12.0f, CREAM_INK);
    });
}

void picker(engine::ChildSpawner& parent, std::string_view label, std::string_view description,
            const std::vector<PickerOption>& options, std::size_t selected) {
    ui::Node column;
    column.direction = engine::layout::FlexDirection::Column;
    column.row_gap = px(4);
    parent.spawn(column).with_children([&](engine::ChildSpawner& c) {
        text(c, label, 12.0f, SAGE_INK);
        text(c, description, 11.0f, SAGE_INK);
        ui::Node row;
        row.column_gap = px(8);
        c.spawn(row).with_children([&](engine::ChildSpawner& r) {
            for (std::size_t i = 0; i < options.size(); ++i) {
                // An index past the end of options matches no i, so each option then gets the
                // secondary tone.
                const ButtonTone tone = i == selected ? ButtonTone::Primary : ButtonTone::Secondary;
                // An option without an action becomes a plain node with no Button. It still takes
                // the tone's fill and a 28 px height, so it lines up with the buttons and can show
                // as selected.
                if (options[i].action) {
                    spawn_button(r, options[i].label, std::nullopt, *options[i].action, tone, std::nullopt, 28.0f);
                } else {
                    ui::Node inert;
                    inert.height = px(28);
                    inert.padding = engine::layout::Sides::axes(px(12), px(0));
                    inert.border = engine::layout::Sides::all(px(2));
                    inert.align_items = engine::layout::Align::Center;
                    // TONES is indexed by the enum's value, so its order has to follow ButtonTone.
                    r.spawn(inert, ui::BackgroundColor{TONES[static_cast<std::size_t>(tone)].fill})
                        .with_children([&](engine::ChildSpawner& o) { text(o, options[i].label, 13.0f, CREAM_INK); });
                }
            }
        });
    });
}

}  // namespace zorv_game::screen::hud

/*
 * Spawns the shared pieces of the interface: panels, buttons, chips, keycaps and titles with
 * numbers. The live buttons go through tone_button, which adds the colours, the Button marker and
 * the action; the public functions then fill in their contents and return the entity's id. Height
 * drives a button's look, since size_class derives the padding, and for plain labels the text
 * size, from it. Labels pass through title_text, which hands digits to number and the rest to
 * text.
 */
#include "zorv_game/screen/widgets/controls.hpp"

#include <string>

#include <fmt/format.h>

#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::px;
using engine::layout::Sides;

namespace {

// A plain range test accepts ASCII digits only, so no byte of a multibyte UTF-8 character passes,
// whether char is signed or not.
bool digit(char c) { return c >= '0' && c <= '9'; }

ui::Node button_node(float height, float gap) {
    ui::Node n;
    n.height = px(height);
    n.padding = Sides::axes(px(size_class(height).padding), px(0));
    n.border = Sides::all(px(2));
    n.direction = engine::layout::FlexDirection::Row;
    n.column_gap = px(gap);
    n.justify = engine::layout::Justify::Center;
    n.align_items = engine::layout::Align::Center;
    // Buttons keep their width in a crowded row instead of being squeezed.
    n.shrink = 0.0f;
    return n;
}

engine::EntityCommands tone_button(engine::ChildSpawner& parent, ui::Node node, const Action& action, ButtonTone tone) {
    // The tone's numeric value is the index, so the table must keep the order of the enum.
    const ToneColors& c = TONES[static_cast<std::size_t>(tone)];
    return parent.spawn(node, ui::BackgroundColor{c.fill}, ui::BorderColor{c.light, c.dark, c.dark, c.light},
                        ui::BorderRadius::all(3.0f), Button{}, Action(action));
}

engine::EntityCommands tone_button(engine::ChildSpawner& parent, const Action& action, ButtonTone tone, float height) {
    return tone_button(parent, button_node(height, KEY_GAP), action, tone);
}

}  // namespace

// Replaces whatever border width the given layout had; its other settings are kept. The parts are
// returned unspawned, and spawn_panel spawns them together.
Panel panel_with(ui::Node layout, ui::BorderColor borders) {
    layout.border = Sides::all(px(2));
    return Panel{layout, ui::BackgroundColor{PANEL_GREEN}, borders, ui::BorderRadius::all(4.0f),
                 ui::BoxShadow{DARK_INK.with_alpha(0.7f), 0.0f, 3.0f, 0.0f, 0.0f}};
}

// The contents run left to right as label, image, key, with KEY_GAP between them; a missing image
// or key leaves no empty slot.
engine::Entity spawn_button(engine::ChildSpawner& parent, std::string_view label, std::optional<ui::ImageId> image,
                            const Action& action, ButtonTone tone, std::optional<std::string_view> key, float height) {
    auto button = tone_button(parent, action, tone, height);
    button.with_children([&](engine::ChildSpawner& inside) {
        title_text(inside, label, size_class(height).label, CREAM_INK);
        if (image) icon(inside, *image, 12.0f);
        if (key) keycap(inside, *key);
    });
    return button.id();
}

engine::Entity content_button(engine::ChildSpawner& parent, const Action& action, ButtonTone tone, float height,
                              std::string_view title, std::string_view subtitle) {
    auto button = tone_button(parent, action, tone, height);
    button.with_children([&](engine::ChildSpawner& inside) { content_lines(inside, title, subtitle); });
    return button.id();
}

// Also usable without a button around it. Only the subtitle goes through title_text, so digits in
// the title are drawn as ordinary text.
void content_lines(engine::ChildSpawner& parent, std::string_view title, std::string_view subtitle) {
    ui::Node column;
    column.direction = engine::layout::FlexDirection::Column;
    column.row_gap = px(2);
    column.align_items = engine::layout::Align::Center;
    parent.spawn(column).with_children([&](engine::ChildSpawner& lines) {
        text(lines, title, 18.0f, GOLD_INK);
        title_text(lines, subtitle, 11.0f, GOLD_INK.with_alpha(0.8f));
    });
}

// Takes the label as a callback that runs between the two fillers; what it spawns becomes the
// centre of the button.
engine::Entity edge_key_button(engine::ChildSpawner& parent, const Action& action, ButtonTone tone, float height,
                               std::string_view key, const std::function<void(engine::ChildSpawner&)>& label) {
    ui::Node node = button_node(height, 0.0f);
    // A smaller or larger inset than the size class would give is set here, because the key sits
    // against the edge.
    node.padding = Sides::axes(px(EDGE_KEY_INSET), px(0));
    // The two fillers share the room beside the label, so it stays centred until the key's
    // filler, which never shrinks below the key and its gap, pushes it left.
    ui::Node before;
    // Equal growth from a zero basis splits the free room evenly: 100 pixels beside the label make
    // 50 on each side.
    before.grow = 1.0f;
    before.basis = px(0);
    before.min_width = px(0);
    ui::Node after = before;
    // The automatic minimum stops this filler at the width of its contents, while the one before
    // the label may shrink to nothing.
    after.min_width = engine::layout::auto_val;
    after.justify = engine::layout::Justify::End;
    after.align_items = engine::layout::Align::Center;
    ui::Node spaced;
    // The gap is padding inside the filler, so it counts towards that minimum and the label cannot
    // touch the key.
    spaced.padding.left = px(KEY_GAP);
    auto button = tone_button(parent, node, action, tone);
    button.with_children([&](engine::ChildSpawner& inside) {
        inside.spawn(before);
        label(inside);
        inside.spawn(after).with_children([&](engine::ChildSpawner& edge) {
            edge.spawn(spaced).with_children([&](engine::ChildSpawner& cap) { keycap(cap, key); });
        });
    });
    return button.id();
}

// Has the shape of a button but no Button marker and no action, so it triggers nothing and
// control_rect cannot match it. The node is returned to nobody.
void disabled_button(engine::ChildSpawner& parent, std::string_view label, float height) {
    parent.spawn(button_node(height, 0.0f), ui::BackgroundColor{PANEL_GREEN},
                 ui::BorderColor::all(SAGE_INK.with_alpha(0.25f)), ui::BorderRadius::all(3.0f))
        .with_children([&](engine::ChildSpawner& inside) {
            title_text(inside, label, size_class(height).label, SAGE_INK.with_alpha(0.5f));
        });
}

void chip(engine::ChildSpawner& parent, std::string_view label, Color colour) {
    ui::Node n;
    n.padding = Sides::axes(px(6), px(1));
    n.border = Sides::all(px(1));
    n.shrink = 0.0f;
    parent.spawn(n, ui::BackgroundColor{colour.with_alpha(0.14f)}, ui::BorderColor::all(colour.with_alpha(0.6f)),
                 ui::BorderRadius::all(8.0f))
        .with_children([&](engine::ChildSpawner& inside) { text(inside, label, 10.0f, colour); });
}

// A chip with one pip for each round after the label; zero rounds leaves just the label.
void rounds_chip(engine::ChildSpawner& parent, std::string_view label, Color colour, std::uint8_t rounds) {
    ui::Node n;
    n.column_gap = px(3);
    n.align_items = engine::layout::Align::Center;
    n.padding = Sides::axes(px(6), px(1));
    n.border = Sides::all(px(1));
    n.shrink = 0.0f;
    ui::Node pip;
    pip.width = px(4);
    pip.height = px(4);
    pip.shrink = 0.0f;
    parent.spawn(n, ui::BackgroundColor{colour.with_alpha(0.14f)}, ui::BorderColor::all(colour.with_alpha(0.6f)),
                 ui::BorderRadius::all(8.0f))
        .with_children([&](engine::ChildSpawner& inside) {
            text(inside, label, 10.0f, colour);
            for (std::uint8_t r = 0; r < rounds; ++r)
                inside.spawn(pip, ui::BackgroundColor{colour}, ui::BorderRadius::all(2.0f));
        });
}

// Only outlined, with no fill, so the colour of the button behind shows through.
void keycap(engine::ChildSpawner& parent, std::string_view key) {
    ui::Node n;
    n.padding = Sides::axes(px(4), px(1));
    n.border = Sides::all(px(1));
    parent.spawn(n, ui::BorderColor::all(CREAM_INK.with_alpha(0.4f)), ui::BorderRadius::all(2.0f))
        .with_children([&](engine::ChildSpawner& inside) { text(inside, key, 9.0f, CREAM_INK.with_alpha(0.8f)); });
}

// Splits the label into runs of digits and other characters. "ROUND 2" becomes the text "ROUND"
// and the number "2", set 5.6 apart at size 14.
void title_text(engine::ChildSpawner& parent, std::string_view label, float size, Color colour) {
    // A label without digits, an empty one included, needs no row and is spawned as a single text.
    if (std::ranges::none_of(label, digit)) {
        text(parent, label, size, colour);
        return;
    }
    ui::Node n;
    n.direction = engine::layout::FlexDirection::Row;
    n.align_items = engine::layout::Align::Center;
    n.column_gap = px(0.4f * size);
    parent.spawn(n).with_children([&](engine::ChildSpawner& runs) {
        // Digits are single bytes, so cutting between bytes never splits a character.
        for (std::size_t at = 0; at < label.size();) {
            const bool digits = digit(label[at]);
            // The first byte always matches its own kind, so each run holds at least one byte and
            // the loop moves forward.
            std::size_t end = at;
            while (end < label.size() && digit(label[end]) == digits) ++end;
            const std::string_view run = label.substr(at, end - at);
            if (digits) {
                number(runs, run, size, colour);
            } else if (const std::string_view trimmed = unicode::trim(run); !trimmed.empty()) {
                text(runs, trimmed, size, colour);
            }
            at = end;
        }
    });
}

engine::EntityCommands spawn_panel(engine::ChildSpawner& parent, ui::Node layout, ui::BorderColor borders) {
    const Panel panel = panel_with(layout, borders);
    return parent.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow);
}

}  // namespace zorv_game::screen::hud

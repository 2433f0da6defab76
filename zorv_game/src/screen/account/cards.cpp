/*
 * Builds the sign-in and profile panels from a form and the online state, both taken by const
 * reference, so drawing never changes them. Each card spawns a panel, fills it top to bottom with
 * text, fields and an optional notice, ends with a row of buttons, and returns the root entity.
 * Input leaves as Action values attached to the fields, swatches and live buttons. A request in
 * flight or an incomplete form swaps the submit buttons for disabled ones that carry no action.
 */
#include "zorv_game/screen/account/cards.hpp"

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::account {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

namespace {

// Shared by live and disabled buttons, so a row keeps its height when one replaces the other.
constexpr float kRowHeight = 44.0f;

engine::EntityCommands card(engine::ChildSpawner& parent) {
    ui::Node layout;
    layout.width = px(420);
    layout.direction = FlexDirection::Column;
    layout.padding = Sides::all(px(20));
    layout.row_gap = px(12);
    return hud::spawn_panel(parent, layout, PANEL_BEVEL);
}

// Without a notice nothing is spawned, not even an empty line, so the column has no extra gap.
void notice_line(engine::ChildSpawner& parent, const online::Online& online) {
    if (online.notice) text(parent, *online.notice, 12.0f, SALMON);
}

// Buttons sharing the card's width.
template <class F>
void button_row(engine::ChildSpawner& parent, F&& buttons) {
    ui::Node row;
    row.column_gap = px(8);
    row.justify = engine::layout::Justify::End;
    parent.spawn(row).with_children(std::forward<F>(buttons));
}

void action_button(engine::ChildSpawner& row, std::string_view label, const Action& action, hud::ButtonTone tone,
                   std::optional<std::string_view> key) {
    hud::spawn_button(row, label, std::nullopt, action, tone, key, kRowHeight);
}

}  // namespace

// Draws one labelled input as a button whose press asks for focus on that field. index must be a
// Field value, since it is cast to one for the action; it also decides the highlight by comparison
// with focused.
void field(engine::ChildSpawner& parent, std::string_view label, std::string_view value, std::uint8_t index,
           std::uint8_t focused, bool masked) {
    const bool focus = index == focused;
    const Color colour = focus ? GOLD_INK : SAGE_INK.with_alpha(0.5f);
    // Masking prints one star per decoded character rather than per byte, so a two-byte "é" shows
    // as a single star.
    std::string shown = masked ? std::string(characters(value), '*') : std::string(value);
    // The cursor mark goes on after masking; added earlier, it would be starred with the rest.
    if (focus) shown += "_";
    ui::Node node;
    node.width = percent(100.0f);
    node.height = px(40);
    node.direction = FlexDirection::Column;
    node.justify = engine::layout::Justify::Center;
    node.padding = Sides::axes(px(8), px(0));
    node.border = Sides{px(0), px(0), px(0), px(2)};
    parent.spawn(node, Button{}, Action::Focus(static_cast<Field>(index)), ui::BorderColor::all(colour))
        .with_children([&](engine::ChildSpawner& inside) {
            text(inside, label, 11.0f, SAGE_INK);
            ui::Text value_text = ui::Text::plain(std::move(shown), 19.0f, colour);
            value_text.wrap = false;
            inside.spawn(ui::Node{}, std::move(value_text));
        });
}

// selected indexes the palette unchecked, so it must be below palette.size(); an empty palette is
// not allowed. pick is a plain function pointer that turns a swatch's position into its action, so
// a capturing lambda won't fit.
void swatches(engine::ChildSpawner& parent, std::string_view label, std::span<const zorv_rules::palette::NamedColor> palette,
              std::size_t selected, Action (*pick)(std::size_t)) {
    ui::Node column;
    column.direction = FlexDirection::Column;
    column.row_gap = px(6);
    parent.spawn(column).with_children([&](engine::ChildSpawner& inside) {
        text(inside, fmt::format("{}: {}", label, engine::text::to_upper(palette[selected].label)), 12.0f, SAGE_INK);
        ui::Node row;
        row.column_gap = px(8);
        inside.spawn(row).with_children([&](engine::ChildSpawner& swatch_row) {
            for (std::size_t i = 0; i < palette.size(); ++i) {
                ui::Node swatch;
                swatch.width = px(38);
                swatch.height = px(38);
                swatch.border = Sides::all(px(3));
                const auto& rgb = palette[i].rgb;
                const Color border = i == selected ? GOLD_INK : Color{0.0f, 0.0f, 0.0f, 0.5f};
                // The 19 px radius is half the 38 px side, which makes the swatch round; change
                // both together.
                swatch_row.spawn(swatch, Button{}, pick(i), ui::BackgroundColor{{rgb[0], rgb[1], rgb[2], 1.0f}},
                                 ui::BorderColor::all(border), ui::BorderRadius::all(19.0f));
            }
        });
    });
}

engine::Entity sign_in_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online) {
    auto root = card(parent);
    root.with_children([&](engine::ChildSpawner& inside) {
        text(inside, "SIGN IN OR CREATE AN ACCOUNT", 14.0f, GOLD_INK);
        field(inside, "EMAIL", form.email, EMAIL, form.focus, false);
        field(inside, "PASSWORD", form.password.reveal(), PASSWORD, form.focus, true);
        notice_line(inside, online);
        // The email is judged after trimming, so one made of blanks counts as empty, while the
        // password is taken as it stands.
        const bool ready = !trimmed_email(form).empty() && !form.password.empty();
        button_row(inside, [&](engine::ChildSpawner& row) {
            // Checked before readiness, so a complete form still can't be submitted again while a
            // request is running.
            if (online.in_flight > 0) {
                hud::disabled_button(row, "CREATE ACCOUNT", kRowHeight);
                hud::disabled_button(row, "SIGNING IN...", kRowHeight);
            } else if (ready) {
                action_button(row, "CREATE ACCOUNT", Action::CreateAccount(), hud::ButtonTone::Secondary, std::nullopt);
                action_button(row, "SIGN IN", Action::SignIn(), hud::ButtonTone::Primary, "RETURN");
            } else {
                hud::disabled_button(row, "CREATE ACCOUNT", kRowHeight);
                hud::disabled_button(row, "SIGN IN", kRowHeight);
            }
        });
    });
    return root.id();
}

engine::Entity profile_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online) {
    auto root = card(parent);
    root.with_children([&](engine::ChildSpawner& inside) {
        text(inside, "Pick a handle and the colors your squad wears.", 14.0f, CREAM_INK);
        // HANDLE is passed as both index and focus, so this field is drawn as focused whatever
        // form.focus holds.
        field(inside, "HANDLE", form.handle, HANDLE, HANDLE, false);
        // These limits restate rules kept elsewhere: the minimum of 2 in the save button's test
        // below and the cap of 16 in the handle's entry of kRules.
        text(inside, fmt::format("{} to {} letters, digits, or underscores.", 2, 16), 12.0f, SAGE_INK);
        // The same modulo as in primary_id and secondary_id, so the highlighted swatch is the
        // colour that gets submitted; a stored 10 marks swatch 2 and sends entry 2.
        swatches(inside, "BODY", zorv_rules::palette::PRIMARY, form.primary % 8, Action::PickPrimary);
        swatches(inside, "ACCENTS", zorv_rules::palette::SECONDARY, form.secondary % 8, Action::PickSecondary);
        notice_line(inside, online);
        button_row(inside, [&](engine::ChildSpawner& row) {
            action_button(row, "SIGN OUT", Action::SignOut(), hud::ButtonTone::Secondary, std::nullopt);
            // Only the save button reacts to a running request; SIGN OUT stays live. A
            // one-character handle leaves saving disabled.
            if (online.in_flight > 0) hud::disabled_button(row, "SAVING...", kRowHeight);
            else if (characters(form.handle) < 2) hud::disabled_button(row, "SAVE PROFILE", kRowHeight);
            else action_button(row, "SAVE PROFILE", Action::SaveProfile(), hud::ButtonTone::Primary, "RETURN");
        });
    });
    return root.id();
}

}  // namespace zorv_game::screen::account

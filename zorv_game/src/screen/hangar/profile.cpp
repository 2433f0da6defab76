// The PILOT page's panel and its two avatar pickers.

#include "zorv_game/screen/hangar/profile.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "screen/hud/nodes.hpp"
#include "zorv_game/screen/account/cards.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexWrap;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::nodes::column;
using hud::nodes::row;

namespace {

ui::Node picker() {
    ui::Node n = column(6);
    n.width = percent(100);
    return n;
}

ui::Node choices() {
    ui::Node n;
    n.wrap = FlexWrap::Wrap;
    n.row_gap = px(8);
    n.column_gap = px(8);
    return n;
}

// Any map number from 4 up falls back to 0 before it is used as an index, so 7 shows map 0. The
// form keeps its own value. The caption, the ring and the header tile all go through here and
// therefore agree.
std::uint8_t shown_map(const account::Form& form) { return form.avatar_map < 4 ? form.avatar_map : 0; }

// The order of the tests matters. An unchanged form reads SAVED even if some request is running; a
// changed one then waits for running requests before its validity is asked about. One branch alone
// spawns a live button, so a form that cannot be saved, or a save in progress, offers nothing to
// press.
void save_control(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online) {
    constexpr float HEIGHT = 44.0f;
    if (!unsaved(form, online)) hud::disabled_button(parent, "SAVED", HEIGHT);
    else if (online.in_flight > 0) hud::disabled_button(parent, "SAVING...", HEIGHT);
    else if (can_save_profile(form, online))
        hud::spawn_button(parent, "SAVE CHANGES", std::nullopt, Action::SaveHangar(), hud::ButtonTone::Primary,
                          "RETURN", HEIGHT);
    else hud::disabled_button(parent, "SAVE CHANGES", HEIGHT);
}

}  // namespace

// Returns the parts of one round button for the caller to spawn and fill with a picture. The
// radius of 26 is half the side of 52, which makes the circle. The border is 3 wide whether chosen
// or not, so picking another avatar changes colour without moving the row.
AvatarChoice avatar_choice(const Action& action, bool chosen) {
    ui::Node n;
    n.width = px(52);
    n.height = px(52);
    n.border = Sides::all(px(3));
    n.justify = Justify::Center;
    n.align_items = Align::Center;
    return {n,
            Button{},
            action,
            ui::BackgroundColor{DARK_INK.with_alpha(0.5f)},
            ui::BorderColor::all(chosen ? GOLD_INK : Color{0, 0, 0, 0.5f}),
            ui::BorderRadius::all(26.0f)};
}

// Offers the owned bots, but each button carries the bot's catalog index. If entries 0 and 3 are
// owned, the two buttons carry 0 and 3, so whatever handles the action must look in the catalog
// and not count owned bots.
void avatar_bots(engine::ChildSpawner& parent, const api::Hangar& record, const account::Form& form,
                 const Sprites& sprites) {
    const auto colours = colour_pair(form);
    parent.spawn(picker()).with_children([&](engine::ChildSpawner& p) {
        const auto named = std::ranges::find(record.catalog, form.avatar_bot, &api::BotDefinition::id);
        // The search covers the whole catalog, owned or not. An id that is not there gives an
        // empty name after the label, and the end iterator is not dereferenced.
        const std::string name = named == record.catalog.end() ? std::string() : engine::text::to_upper(named->name);
        text(p, fmt::format("AVATAR: {}", name), 11.0f, SAGE_INK);
        p.spawn(choices()).with_children([&](engine::ChildSpawner& r) {
            for (std::size_t i = 0; i < record.catalog.size(); ++i) {
                const api::BotDefinition& d = record.catalog[i];
                if (!api::owned(record, d.id)) continue;
                const AvatarChoice c = avatar_choice(Action::PickAvatarBot(i), d.id == form.avatar_bot);
                r.spawn(c.node, c.button, c.action, c.fill, c.borders, c.radius)
                    .with_children([&](engine::ChildSpawner& b) {
                        // A bot without a known kind keeps its button and can still be picked; its
                        // circle is just empty.
                        if (const auto kind = zorv_rules::wire::bot_kind(d.id)) sprite(b, sprites, *kind, colours, 42.0f);
                    });
            }
        });
    });
}

void avatar_maps(engine::ChildSpawner& parent, const account::Form& form, const Sprites& sprites) {
    const std::uint8_t chosen = shown_map(form);
    parent.spawn(picker()).with_children([&](engine::ChildSpawner& p) {
        text(p, fmt::format("BACKGROUND: {}", lobby::MAP_NAMES[chosen]), 11.0f, SAGE_INK);
        p.spawn(choices()).with_children([&](engine::ChildSpawner& r) {
            // The counter serves as map number, backdrop index and enumerator value at once, so
            // the Map enum, the names and the backdrops must share one order.
            for (std::uint8_t map = 0; map < 4; ++map) {
                const AvatarChoice c = avatar_choice(Action::PickAvatarMap(static_cast<zorv_rules::rules::Map>(map)), map == chosen);
                r.spawn(c.node, c.button, c.action, c.fill, c.borders, c.radius)
                    .with_children([&](engine::ChildSpawner& b) {
                        ui::Node picture;
                        picture.width = percent(100);
                        picture.height = percent(100);
                        b.spawn(picture, ui::ImageNode{sprites.maps[map].backdrop});
                    });
            }
        });
    });
}

// Draws from the form rather than from the stored record, so unsaved choices of colour, bot and
// background show in the header as soon as the panel is rebuilt. The online state decides on the
// bot picker, the notice and the save button.
void profile_panel(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                   const Sprites& sprites, bool show_notice) {
    ui::Node layout = column(14);
    layout.width = percent(100);
    layout.padding = Sides::all(px(20));
    hud::spawn_panel(parent, layout, PANEL_BEVEL).with_children([&](engine::ChildSpawner& panel) {
        ui::Node header = row(16);
        header.width = percent(100);
        panel.spawn(header).with_children([&](engine::ChildSpawner& h) {
            ui::Node tile;
            tile.width = px(112);
            tile.height = px(112);
            tile.shrink = 0.0f;
            tile.justify = Justify::Center;
            tile.align_items = Align::Center;
            // The backdrop is the tile's own image and the robot is its child, so the robot is
            // drawn centred on top of it.
            h.spawn(tile, ui::ImageNode{sprites.maps[shown_map(form)].backdrop})
                .with_children([&](engine::ChildSpawner& t) {
                    if (const auto kind = zorv_rules::wire::bot_kind(form.avatar_bot))
                        sprite(t, sprites, *kind, colour_pair(form), 86.0f);
                });
            h.spawn(hud::nodes::grow()).with_children([&](engine::ChildSpawner& g) {
                account::field(g, "HANDLE", form.handle, account::HANDLE, form.focus, false);
            });
        });
        // The modulo matches the one in colour_pair: a stored 9 marks swatch 1 and paints the
        // avatar with colour 1.
        account::swatches(panel, "BODY", zorv_rules::palette::PRIMARY, form.primary % 8, Action::PickPrimary);
        account::swatches(panel, "ACCENTS", zorv_rules::palette::SECONDARY, form.secondary % 8, Action::PickSecondary);
        // The bot picker needs the catalog and the ownership list, so it is left out until a
        // record is present. The background picker needs neither and appears regardless.
        if (online.hangar) avatar_bots(panel, *online.hangar, form, sprites);
        avatar_maps(panel, form, sprites);
        // Needs both a notice and the caller's consent, so a caller can keep the message off this
        // panel.
        if (online.notice && show_notice) text(panel, *online.notice, 12.0f, SALMON);
        ui::Node footer;
        footer.width = percent(100);
        footer.margin.top = px(8);
        footer.justify = Justify::End;
        panel.spawn(footer).with_children([&](engine::ChildSpawner& f) { save_control(f, form, online); });
    });
}

}  // namespace zorv_game::screen::hangar

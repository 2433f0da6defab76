/*
 * Draws the small badge that shows the link state or, on menu pages with a loaded profile, the
 * player's handle and coins. Each run of show_link picks a parent entity, works out a Badge
 * through badge_for and link_look, and compares it with the one kept from the last change. A
 * difference clears the parent's descendants and calls build again. spawn_indicator must have made
 * exactly one LinkIndicator root, because show_link returns early otherwise.
 */
#include "zorv_game/screen/online/link.hpp"

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::online {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using net::live::LinkState;
using title::Screen;

constexpr ui::Color kAmber = GOLD_INK;
constexpr ui::Color kGreen = READY_GREEN;
constexpr ui::Color kRed = SALMON;
constexpr ui::Color kDivider = DARK_INK.with_alpha(0.7f);

bool menu_page(Screen page) { return page != Screen::Online && page != Screen::Replay; }

void build(engine::ChildSpawner& parent, const Badge& badge, const Sprites& sprites) {
    ui::Node layout;
    layout.direction = engine::layout::FlexDirection::Row;
    layout.height = px(36);
    layout.padding.left = px(12);
    layout.padding.right = px(12);
    layout.column_gap = px(10);
    layout.align_items = engine::layout::Align::Center;
    const hud::Panel p = hud::panel_with(layout, PANEL_BEVEL);
    auto panel = parent.spawn(p.node, p.fill, p.borders, p.radius, p.shadow);
    // badge_for sets this flag to false on the hangar page, so there the panel gets no button
    // leading to the page already shown.
    if (badge.opens_hangar) panel.insert(Button{}).insert(Action::Hangar());
    panel.with_children([&](engine::ChildSpawner& inside) {
        ui::Node lamp;
        lamp.width = px(8);
        lamp.height = px(8);
        inside.spawn(lamp, ui::BackgroundColor{badge.colour}, ui::BorderRadius::all(4.0f));
        if (badge.label) text(inside, *badge.label, 12.0f, CREAM_INK);
        // Without a handle the badge ends here, as a lamp with an optional label; the coins belong
        // to the profile that also gives the handle.
        if (!badge.handle) return;
        text(inside, *badge.handle, 15.0f, CREAM_INK);
        ui::Node divider;
        divider.width = px(2);
        divider.height = px(18);
        inside.spawn(divider, ui::BackgroundColor{kDivider});
        icon(inside, sprites.icons.coin, 16.0f);
        inside.spawn(ui::Node{}, ui::Text::plain(fmt::format("{}", badge.coins), 16.0f, kAmber, MONO_FONT));
    });
}

}  // namespace

LinkLook link_look(std::optional<net::live::LinkStatus> status) {
    // No status at all looks the same as Connected: green, without a label.
    if (!status) return {std::nullopt, kGreen};
    switch (status->state) {
        case LinkState::Connecting: return {"CONNECTING", kAmber};
        case LinkState::Connected: return {std::nullopt, kGreen};
        case LinkState::Stalled: return {"NO REPLY", kAmber};
        case LinkState::Reconnecting: return {fmt::format("RECONNECTING ({})", status->value), kRed};
        case LinkState::Stopped: return {"DISCONNECTED", kRed};
    }
    return {std::nullopt, kGreen};
}

Badge badge_for(const Online& online, Screen page, engine::Entity parent) {
    // A match link takes precedence over a lobby link; with neither, link_look gets nullopt.
    const auto& link = online.match_link ? online.match_link : online.lobby_link;
    LinkLook look = link_look(link ? std::optional{link->status()} : std::nullopt);
    Badge badge{.label = std::move(look.label), .parent = parent, .colour = look.colour};
    if (menu_page(page) && online.profile) {
        badge.handle = engine::text::to_upper(online.profile->handle);
        badge.coins = online.profile->coins;
        // The handle replaces the link text, so on menu pages the lamp colour alone still tells
        // the link state.
        badge.label.reset();
        badge.opens_hangar = page != Screen::Hangar;
    }
    return badge;
}

void spawn_indicator(engine::Commands commands) {
    ui::Node root;
    root.position = engine::layout::PositionType::Absolute;
    root.inset.right = px(16);
    root.inset.top = px(14);
    commands.spawn(LinkIndicator{}, root, ui::GlobalZIndex{20});
}

void show_link(engine::Commands commands, engine::Res<Online> online, engine::Res<title::Screen> page,
               engine::Res<Sprites> sprites, engine::Query<engine::Entity, engine::With<LinkIndicator>> roots,
               engine::Query<engine::Entity, engine::With<LinkSlot>> slots, engine::Local<std::optional<Badge>> shown) {
    if (roots.count() != 1) return;
    const engine::Entity root = *roots.begin();
    const bool on_match_screen = !menu_page(*page);
    // A slot is used on a match screen when exactly one exists; with none or several the badge
    // falls back to the root.
    const engine::Entity parent = on_match_screen && slots.count() == 1 ? *slots.begin() : root;
    Badge badge = badge_for(*online, *page, parent);
    std::optional<Badge>& last = *shown;
    if (last && *last == badge) return;
    if (last && last->parent != parent) {
        // The old home is the root or a slot; a slot may have gone with the match HUD.
        bool alive = last->parent == root;
        for (engine::Entity slot : slots) alive = alive || slot == last->parent;
        if (alive) commands.entity(last->parent).despawn_descendants();
    }
    auto home = commands.entity(parent);
    // Clears an earlier badge in the same parent before the new one goes in. When the new badge
    // has neither handle nor label, nothing follows and the parent stays empty.
    home.despawn_descendants();
    if (badge.handle || badge.label)
        home.with_children([&](engine::ChildSpawner& spawner) { build(spawner, badge, *sprites); });
    last = std::move(badge);
}

}  // namespace zorv_game::screen::online

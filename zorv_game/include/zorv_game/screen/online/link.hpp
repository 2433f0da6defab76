#pragma once
// The link badge: a lamp for the health of the lobby's or match's live link, then a status
// label, or on the menu pages the signed-in player's handle and coins. It lives in the
// window's top-right corner, or in the match HUD's link slot while the match screen shows.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "zorv_game/net/live.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/link_slot.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::online {

// The badge's fixed home, spawned once at start-up.
struct LinkIndicator {};

// What the badge shows and where; a change rebuilds it whole.
struct Badge {
    std::optional<std::string> handle{};  // in capitals; menu pages only
    std::int32_t coins = 0;               // counts only with a handle
    std::optional<std::string> label{};   // the link's trouble; never beside a handle
    engine::Entity parent{};
    engine::ui::Color colour{};           // the lamp
    bool opens_hangar = false;

    friend bool operator==(const Badge& a, const Badge& b) {
        return a.handle == b.handle && (!a.handle || a.coins == b.coins) && a.label == b.label &&
               a.parent == b.parent && a.colour == b.colour && a.opens_hangar == b.opens_hangar;
    }
};

struct LinkLook {
    std::optional<std::string> label;
    engine::ui::Color colour;
    friend bool operator==(const LinkLook&, const LinkLook&) = default;
};
// Label and lamp colour of a link's status; no link looks healthy.
LinkLook link_look(std::optional<net::live::LinkStatus> status);

// The snapshot for this frame: the match link wins over the lobby link.
Badge badge_for(const Online& online, title::Screen page, engine::Entity parent);

void spawn_indicator(engine::Commands commands);
// Runs once the sprite bank exists.
void show_link(engine::Commands commands, engine::Res<Online> online, engine::Res<title::Screen> page,
               engine::Res<Sprites> sprites, engine::Query<engine::Entity, engine::With<LinkIndicator>> roots,
               engine::Query<engine::Entity, engine::With<LinkSlot>> slots, engine::Local<std::optional<Badge>> shown);

}  // namespace zorv_game::screen::online

#pragma once
// Catalogue records and a numbered sprite bank for the hangar builder and system tests: locks
// 30 and 31, coin 5, silhouettes 500 + kind, smears 40 to 43, effect markers from 600.

#include <string>
#include <utility>

#include "account_records/hangar.hpp"
#include "bank_fixture.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::hangar::shop_testing {

namespace api = zorv_server_api;
using engine::ui::ImageId;

inline Sprites hangar_sprites() {
    Sprites s = screen::testing::numbered_sprites();
    s.icons.coin = ImageId{5};
    s.icons.locks = {ImageId{30}, ImageId{31}};
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k) s.silhouettes[k] = ImageId{500 + k};
    for (std::uint32_t i = 0; i < 4; ++i) s.smears[i] = ImageId{40 + i};
    s.care_package = ImageId{600};
    s.tile_effects[0][0] = {ImageId{601}};  // smoke
    s.tile_effects[1][0] = {ImageId{602}};  // fire
    s.effects.spin.frames = {ImageId{603}};
    s.effects.hook.frames = {ImageId{604}};
    s.effects.boulder.frames = {ImageId{605}};
    s.effects.swap_gate.frames = {ImageId{606}, ImageId{607}, ImageId{608}, ImageId{609}};
    s.effects.toss_slam.frames = {ImageId{610}};
    return s;
}

inline api::BotDefinition definition(std::string id, std::string name, double stars, std::optional<std::int32_t> price) {
    api::BotDefinition d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.stars = stars;
    d.price = price;
    d.health = 3;
    d.move = 3;
    d.attack.damage = 1;
    d.attack.pattern.type = "directional";
    d.attack.pattern.maxRange = 1;
    return d;
}

// Three robots: punch (owned), cannon (price 5) and air (not for sale).
inline api::Hangar record() {
    api::Hangar h;
    h.catalog = {definition("punch", "Punch Bot", 2.0, std::nullopt), definition("cannon", "Cannon Bot", 3.5, 5),
                 definition("air", "Air Bot", 2.5, std::nullopt)};
    api::Bot owned;
    owned.definitionId = "punch";
    h.bots = {owned};
    return h;
}

}  // namespace zorv_game::screen::hangar::shop_testing

#pragma once
// The bot shop: the offer strip under a locked robot's details and the purchase confirmation
// card. Builders only; the dispatcher and the online session carry out their actions.

#include <cstdint>
#include <string>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "zorv_game/palette.hpp"

namespace zorv_game::screen {
struct Sprites;
}
namespace zorv_game::screen::online {
struct Online;
}

namespace zorv_game::screen::hangar {

// A 64-bit count clamped into 32 bits, so extreme server values never wrap.
std::int32_t saturated_i32(std::int64_t value);

// The coins of the signed-in profile; 0 without one.
std::int32_t coins(const online::Online& online);

// coins - price (price 0 when absent), in 64 bits and saturated to 32.
std::int32_t coins_left(std::int32_t coins, const zorv_server_api::BotDefinition& definition);

// Whether the shop sells it, what the player has and what is missing, with the buy button when
// the coins reach the price.
engine::Entity offer(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
                     std::int32_t coins, const Sprites& sprites);

// The card's contents: the locked robot, its price and what the purchase leaves, then the
// cancel and unlock buttons. Returns the first node.
engine::Entity confirmation(engine::ChildSpawner& card, const zorv_server_api::BotDefinition& definition,
                            const online::Online& online, const palette::ColorScheme& colours, const Sprites& sprites);

}  // namespace zorv_game::screen::hangar

#pragma once
// The robot kinds the server describes and sells. Every figure of a definition (stats, attack,
// upgrade tree) is read from the rules as they play a fresh robot of the kind; only the shop's
// own terms, stars, price and the starter set, are the server's table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/hangar.hpp"

namespace zorv_server::catalogue {

// A new profile's coins: enough for one or two of the cheapest robots.
constexpr std::int32_t kStartingCoins = 10;

// One definition per rules kind, in the rules' kind order; built once.
const std::vector<zorv_server_api::BotDefinition>& definitions();

// What the hangar lists (its catalog), in kind order: the starters and every kind with a price.
// The starters stand in it, unpriced, so that squads can be built from them.
std::vector<zorv_server_api::BotDefinition> for_sale();

// The definition with that id (a kind's wire name), or null.
const zorv_server_api::BotDefinition* find(std::string_view id);

// The ids every new profile owns from the start.
std::vector<std::string> starters();

}  // namespace zorv_server::catalogue

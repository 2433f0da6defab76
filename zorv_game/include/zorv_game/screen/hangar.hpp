#pragma once
// The hangar's sort order, as the preference file stores it.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "server_records/json.hpp"

namespace zorv_game::screen::hangar {

// Star rating, a stat, or the name compared in lower case.
enum class SortKey : std::uint8_t { Stars, Health, Move, Damage, Alphabetical };

// Wire texts in variant order.
inline constexpr std::array<std::string_view, 5> SORT_KEY_NAMES{"stars", "health", "move", "damage", "alphabetical"};

std::string_view name(SortKey key);

struct BotSort {
    SortKey key = SortKey::Stars;
    bool highest_first = false;
    friend bool operator==(const BotSort&, const BotSort&) = default;
};

// A wire text or its object form {"<text>": null}; anything else fails.
bool read_json(zorv_server_api::json::Reader& in, SortKey& out);
// Keys `key`, then `highest_first`; every key has its default, so a short array or an empty
// object reads.
bool read_json(zorv_server_api::json::Reader& in, BotSort& out);

inline std::expected<BotSort, std::string> read_bot_sort_json(std::string_view text) {
    return zorv_server_api::json::read<BotSort>(text);
}

}  // namespace zorv_game::screen::hangar

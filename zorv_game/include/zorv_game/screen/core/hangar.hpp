#pragma once
// The hangar page's state, and its sort order as the preference file stores it.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "server_records/json_fwd.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules/catalogue.hpp"

namespace zorv_game::screen::hangar {

// Star rating, a stat, or the name compared in lower case.
enum class SortKey : std::uint8_t { Stars, Health, Move, Damage, Alphabetical };

// Wire texts in variant order.
inline constexpr std::array<std::string_view, 5> SORT_KEY_NAMES{"stars", "health", "move", "damage", "alphabetical"};

std::string_view name(SortKey key);
// The roster's words for the keys, in key order.
inline constexpr std::array<std::string_view, 5> SORT_KEY_WORDS{"STARS", "HEALTH", "MOVE", "DAMAGE", "ALPHABETICAL"};

// Stars by IEEE total order, the stats as integers, names by their Unicode lower case byte by
// byte.
std::strong_ordering compare(SortKey key, const zorv_server_api::BotDefinition& a,
                             const zorv_server_api::BotDefinition& b);

struct BotSort {
    SortKey key = SortKey::Stars;
    bool highest_first = false;
    friend bool operator==(const BotSort&, const BotSort&) = default;

    // Catalogue indices in roster order, stable. Except by stars, owned robots come first and
    // the others keep catalogue order.
    std::vector<std::size_t> order(const zorv_server_api::Hangar& record) const;
};

// "LOWEST FIRST" / "HIGHEST FIRST", or "A TO Z" / "Z TO A" by name.
std::string_view order_word(SortKey key, bool highest_first);

// A wire text or its object form {"<text>": null}; anything else fails.
bool read_json(zorv_server_api::json::Reader& in, SortKey& out);
// Keys `key`, then `highest_first`; every key has its default, so a short array or an empty
// object reads.
bool read_json(zorv_server_api::json::Reader& in, BotSort& out);

// How the rating filter compares a robot's half-stars.
enum class RatingFilter : std::uint8_t { AtLeast, AtMost, Exactly };
inline constexpr std::array<std::string_view, 3> RATING_FILTER_WORDS{"AT LEAST", "AT MOST", "EXACTLY"};

// The rating test: a rating of 0 lets everything pass.
bool passes(const zorv_server_api::BotDefinition& definition, std::int32_t rating, RatingFilter mode);
// "FILTER: NONE", or "FILTER: {mode} {half-stars}".
std::string title(std::int32_t rating, RatingFilter mode);
enum class Page : std::uint8_t { Bots, Pilot, Squads };
// The roster bar's drop-down menus.
enum class Menu : std::uint8_t { Sort, Filter };

// Marks the nodes of the open sort or filter menu.
struct SortMenu {};

// The just-unlocked robot being celebrated.
struct Celebration {
    std::string definition_id;
    std::int32_t coins_before = 0;
    std::int32_t coins_after = 0;
    float started = 0.0f;  // frame-clock seconds
    friend bool operator==(const Celebration&, const Celebration&) = default;
};

// The hangar page's resource; the game plugin inserts it with the stored sort.
struct Hangar {
    std::optional<std::size_t> selected = 0;  // catalogue index
    std::optional<std::vector<std::string>> draft{};
    std::optional<std::string> for_seat{};
    std::optional<std::string> editing_squad{};
    std::optional<std::string> deleting_squad{};
    std::optional<std::string> purchase{};
    std::optional<Celebration> celebration{};
    std::int32_t rating = 0;  // half-stars; 0 is no filter
    RatingFilter rating_filter = RatingFilter::AtLeast;
    BotSort sort{};
    bool editing_squads = false;
    bool choosing_default = false;
    Page page = Page::Bots;
    std::optional<Menu> menu{};
    friend bool operator==(const Hangar&, const Hangar&) = default;

    // Only while a draft exists and holds fewer than 3 robots.
    void add_to_draft(std::string definition_id);
    void clear_draft_slot(std::size_t index);
    // Stores the filter; a selected robot the filter now hides is deselected.
    void filter_by(std::int32_t value, RatingFilter mode, const zorv_server_api::Hangar* record);
};

std::expected<BotSort, std::string> read_bot_sort_json(std::string_view text);

}  // namespace zorv_game::screen::hangar

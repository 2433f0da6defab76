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

namespace zorv_game::screen {
struct Sprites;
}
namespace zorv_game::screen::account {
struct Form;
}
namespace zorv_game::screen::online {
struct Online;
}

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

// The first "Squad {k}", k from 2, that no saved squad is named, ignoring ASCII case.
std::string next_squad_name(std::span<const zorv_server_api::Squad> squads);

// The pilot fields of the account form against the signed-in profile.
void load_profile(account::Form& form, const online::Online& online);
bool unsaved(const account::Form& form, const online::Online& online);
// The pilot panel's one save rule: unsaved, a handle of at least 2 bytes, no job in flight,
// a profile loaded.
bool can_save_profile(const account::Form& form, const online::Online& online);

// ---- Pictures ----------------------------------------------------------------------------

// The player's colour pair: the form's palette indices modulo 8.
palette::ColorScheme colour_pair(const account::Form& form);

// One roster row: a button carrying `HangarBot` with the catalogue index.
void bot_row(engine::ChildSpawner& parent, std::size_t index, std::size_t in_draft,
             const zorv_server_api::BotDefinition& definition, bool owned, bool selected,
             const palette::ColorScheme& colours, const Sprites& sprites);
// A size by size picture of the definition's robot, its silhouette with a lock when locked;
// empty when the id names no kind.
void portrait(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
              const palette::ColorScheme& colours, const Sprites& sprites, float size, bool locked);
// An unlocked portrait that also shows the kind's tooltip on hover.
void squad_portrait(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
                    const palette::ColorScheme& colours, const Sprites& sprites, float size);

// The framed square behind a large portrait.
struct Stage {
    engine::ui::Node node;
    engine::ui::BackgroundColor fill;
    engine::ui::BorderColor borders;
    engine::ui::BorderRadius radius;
};
Stage portrait_stage(engine::ui::Color colour);

void silhouette(engine::ChildSpawner& parent, const Sprites& sprites, zorv_rules::rules::Kind kind, float size);
// Smear picture (variant mod 4) in place of a hidden name, tinted with the colour.
void smear(engine::ChildSpawner& parent, const Sprites& sprites, float width, float height, std::uint8_t variant,
           engine::ui::Color colour);

// ---- Sort and filter menus ---------------------------------------------------------------

// The sort or the filter drop-down control, with its panel while open.
void menu_control(engine::ChildSpawner& parent, const Hangar& page, Menu which, const Sprites& sprites);
void sort_menu(engine::ChildSpawner& parent, bool highest_first, SortKey key);
void filter_menu(engine::ChildSpawner& parent, std::int32_t rating, RatingFilter mode, const Sprites& sprites);

// The hangar page: BACK and the bar, the columns row, and the overlay of the loaded record.
// `page_turn`: 0 slides the columns in from the right, 1 from the left, 2 not at all.
void hangar_card(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                 const Hangar& page, const Sprites& sprites, bool selection_changed, std::uint8_t page_turn);

std::expected<BotSort, std::string> read_bot_sort_json(std::string_view text);

}  // namespace zorv_game::screen::hangar

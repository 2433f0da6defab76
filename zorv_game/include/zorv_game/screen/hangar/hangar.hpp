#pragma once
// The hangar page's builders and the pilot panel's rules, over the page's state.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/core/hangar.hpp"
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

}  // namespace zorv_game::screen::hangar

#pragma once
// The hangar's robot details column: the owned robot in full, a locked one behind smears with
// the shop offer, the stat tiles and the one-sentence description of every robot kind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {
struct Sprites;
}
namespace zorv_game::screen::online {
struct Online;
}

namespace zorv_game::screen::hangar {

struct Hangar;

// The description of each robot kind, by kind number.
std::string_view description(zorv_rules::rules::Kind kind);

struct StatEntry {
    engine::ui::ImageId icon;
    std::int32_t value = 0;
    std::string_view label;
    friend bool operator==(const StatEntry&, const StatEntry&) = default;
};

// The stat icons in the order health, move, damage, push.
struct StatIcons {
    engine::ui::ImageId health, move, damage, push;
};
StatIcons stat_icons(const Sprites& sprites);

// HEALTH and MOVE always, DAMAGE and PUSH above 0; values as the server sent them.
std::vector<StatEntry> shown_stats(const zorv_server_api::BotDefinition& definition, const StatIcons& icons);

// A stat tile's frame: the tiles share their row equally.
struct TileFrame {
    engine::ui::Node node;
    engine::ui::BackgroundColor fill;
    engine::ui::BorderRadius radius;
};
TileFrame stat_tile_frame();
void stat_tile(engine::ChildSpawner& parent, engine::ui::ImageId icon, std::int32_t value, std::string_view label);

// The selected catalogue entry, clamped to the last one; none without a selection or entries.
const zorv_server_api::BotDefinition* shown_definition(const zorv_server_api::Hangar& record, const Hangar& page);

// The details panel of the selected robot, or nothing. A changed selection slides it in from
// the right.
void details_panel(engine::ChildSpawner& parent, const zorv_server_api::Hangar& record, const online::Online& online,
                   const palette::ColorScheme& colours, const Hangar& page, const Sprites& sprites,
                   bool selection_changed);
void bot_details(engine::ChildSpawner& column, const zorv_server_api::BotDefinition& definition,
                 const palette::ColorScheme& colours, const Sprites& sprites);
// As bot_details with the name, description, stat values and attack words smeared, and no tree.
void locked_details(engine::ChildSpawner& column, const zorv_server_api::BotDefinition& definition,
                    const palette::ColorScheme& colours, const Sprites& sprites);

}  // namespace zorv_game::screen::hangar

#pragma once
// The match screen's frame: a left column with the match bar and one roster per squad, a
// centre column with the order strip, the board and the dock, and the layers over them. Each
// panel is an empty marked container; `refresh_panels` rebuilds a panel's content whenever
// the parts of the snapshot it shows change.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/board/snapshot.hpp"
#include "zorv_game/screen/hud/dock.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::hud {

struct MatchPanel {};
struct RosterPanel {
    std::uint8_t level = 0;  // 0 large, 1 medium, 2 compact
    std::uint8_t squad = 0;
    friend bool operator==(RosterPanel, RosterPanel) = default;
};
struct OrderPanel {};
struct ControlsPanel {};
struct TurnPanel {};
struct BoardOverlay {};
struct UpgradeLayer {};
struct MenuPanel {};

// The order strip's inner width in logical px; 0 until measured.
struct StripWidth {
    float value = 0.0f;
    friend bool operator==(StripWidth, StripWidth) = default;
};

// The screen fill behind every panel.
inline constexpr Color SCREEN_FILL{0.07f, 0.172f, 0.153f, 1.0f};

// Fixed at spawn from the squad count: large for up to two squads, medium for three.
constexpr std::uint8_t roster_level(std::size_t squads) { return squads < 3 ? 0 : squads == 3 ? 1 : 2; }

// Spawns the whole frame for a board of the ground's size and map; returns the root.
engine::Entity spawn_screen(engine::Commands& commands, const Sprites& sprites, const Plateau& ground,
                            std::size_t squads, bool labels);
// The turn banner's slot at the board's top left and the link badge's at its top right.
void board_corners(engine::ChildSpawner& viewport);

// The roster's summary line over the squad's robots, by phase.
std::string roster_summary(const rules::Match& match, std::span<const std::size_t> robots);

// The dock's room for a strip width: regular until measured, wide from 1320 px (and for NaN).
dock::DockRoom dock_room(float strip_width);

// Which panels one frame rebuilds.
struct Rebuilds {
    bool order = false;
    bool banner = false;  // match bar, turn banner and board overlay
    bool rosters = false;
    bool dock = false;
    bool upgrades = false;
    bool menu = false;
    friend bool operator==(const Rebuilds&, const Rebuilds&) = default;
};

// The panels whose inputs differ between the last rebuild's snapshot and this frame's.
Rebuilds plan_rebuilds(const std::optional<UiSnapshot>& old, const UiSnapshot& now, bool width_changed,
                       bool mixer_changed, std::optional<dock::DockRoom> old_room, dock::DockRoom room);

// The frame's panels, one query per marker.
struct HudPanels {
    using Params = engine::Params<
        engine::Query<engine::Entity, engine::With<MatchPanel>>, engine::Query<engine::Entity, const RosterPanel&>,
        engine::Query<engine::Entity, engine::With<OrderPanel>>, engine::Query<engine::Entity, engine::With<ControlsPanel>>,
        engine::Query<engine::Entity, engine::With<TurnPanel>>, engine::Query<engine::Entity, engine::With<BoardOverlay>>,
        engine::Query<engine::Entity, engine::With<UpgradeLayer>>, engine::Query<engine::Entity, engine::With<MenuPanel>>,
        engine::Res<StripWidth>>;
    engine::Query<engine::Entity, engine::With<MatchPanel>> match;
    engine::Query<engine::Entity, const RosterPanel&> rosters;
    engine::Query<engine::Entity, engine::With<OrderPanel>> order;
    engine::Query<engine::Entity, engine::With<ControlsPanel>> controls;
    engine::Query<engine::Entity, engine::With<TurnPanel>> turn;
    engine::Query<engine::Entity, engine::With<BoardOverlay>> overlay;
    engine::Query<engine::Entity, engine::With<UpgradeLayer>> upgrades;
    engine::Query<engine::Entity, engine::With<MenuPanel>> menu;
    engine::Res<StripWidth> width;
};

// What the rebuild keeps between frames.
struct LastRebuild {
    std::optional<UiSnapshot> snapshot{};
    std::optional<dock::DockRoom> room{};
};

void refresh_panels(engine::Commands commands, engine::Res<State> state, engine::Res<audio::Mixer> mixer,
                    engine::Res<Sprites> sprites, HudPanels panels,
                    engine::Query<engine::Entity, engine::Added<title::ScreenRoot>> added,
                    engine::Local<LastRebuild> last);

}  // namespace zorv_game::screen::hud

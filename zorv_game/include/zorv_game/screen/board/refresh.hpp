#pragma once
// The board refresh: tile colours on every frame the state or the hover changed, the dynamic
// layer respawned when the board snapshot changed, the hover layer when either changed; and
// the eligibility pulse that runs after it.

#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/core/hover.hpp"
#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/board/snapshot.hpp"
#include "zorv_game/screen/board/styles.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen {

// The board nodes the refresh touches; faces and outlines are kept apart by their markers.
struct BoardSurface {
    using Params = engine::Params<engine::Query<engine::Entity, engine::With<BoardDynamic>>,
                                  engine::Query<engine::Entity, engine::With<HoverDynamic>>,
                                  engine::Query<const TileFace&, engine::ui::ImageNode&, engine::Without<TileOutline>>,
                                  engine::Query<const TileOutline&, engine::ui::ImageNode&, engine::Without<TileFace>>,
                                  engine::Query<engine::Entity, engine::Added<title::ScreenRoot>>>;
    engine::Query<engine::Entity, engine::With<BoardDynamic>> dynamic;
    engine::Query<engine::Entity, engine::With<HoverDynamic>> hover;
    engine::Query<const TileFace&, engine::ui::ImageNode&, engine::Without<TileOutline>> faces;
    engine::Query<const TileOutline&, engine::ui::ImageNode&, engine::Without<TileFace>> outlines;
    engine::Query<engine::Entity, engine::Added<title::ScreenRoot>> roots;
};

// What the refresh remembers between runs.
struct RefreshMemory {
    std::optional<UiSnapshot> snapshot{};
    std::optional<std::optional<rules::Pos>> hovered{};  // unset at first
    std::vector<std::vector<AttackPreview>> previews{};  // kept for their capacity
    std::vector<TileStyle> styles{};
};

void refresh_board(engine::Res<State> state, engine::Res<Hover> hover, engine::Res<Sprites> sprites,
                   engine::Res<AreaShown> area, engine::Commands commands, BoardSurface surface,
                   engine::Local<RefreshMemory> memory);

// The preview grid of a state: one list per cell, row-major, reusing the grid's lists.
void preview_grid(const State& state, std::vector<std::vector<AttackPreview>>& grid);

// Where the selected robot may move, as the board shows it: nothing while it aims.
std::vector<bool> selected_reach(const State& state);

// The colour pass: the hover preview, both reach grids, the preview grid and one style per
// cell, row-major. Gives back the hover preview.
HoverPreview board_styles(const State& state, std::optional<rules::Pos> hovered,
                          std::vector<std::vector<AttackPreview>>& previews, std::vector<TileStyle>& styles);

// The hover layer: the ghost of a placement or move, the aim's ghosts and its markers.
void board_hover(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, const HoverPreview& preview);

// The primary colour of a squad's scheme, coral without one.
engine::ui::Color squad_colour(const State& state, rules::Team squad);

void animate_eligible(engine::Res<State> state, engine::Res<engine::Time> time,
                      engine::Query<const TileOutline&, engine::ui::ImageNode&, engine::Without<TileFace>> outlines,
                      engine::Query<const TileFace&, engine::ui::ImageNode&, engine::Without<TileOutline>> faces,
                      engine::Query<engine::ui::UiTransform&, engine::With<Eligible>> figures);

}  // namespace zorv_game::screen

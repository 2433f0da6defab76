#pragma once
// The board's dynamic layer: everything on the board that changes with the match, rebuilt
// from the state whenever the board snapshot changes, in spawn order back to front; and the
// ghosts an aim would leave.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/board/piece.hpp"
#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// What a depth entry draws: the pieces of a cell, a tile effect's front layer, an area corner.
struct DepthCell {
    std::int8_t x = 0, y = 0;
    friend bool operator==(DepthCell, DepthCell) = default;
};
struct AreaCorner {
    bool current = true;
    engine::ui::Vec2 point{};  // px from the board origin
    friend bool operator==(AreaCorner, AreaCorner) = default;
};

// One thing of the depth pass, drawn in the order of its screen row.
struct DepthEntry {
    float depth = 0.0f;     // px from the board origin
    std::uint8_t tier = 0;  // 0 a cell with pieces, 1 a tile effect, 2 an area corner
    std::variant<DepthCell, rules::TileEffect, AreaCorner> what{};
    friend bool operator==(const DepthEntry&, const DepthEntry&) = default;
};

// The lifted container of an inspected unit; it bobs.
struct Raised {
    friend bool operator==(Raised, Raised) = default;
};

// The lifted container floats between 12 and 16 px above its cell: (0, 2 sin(2.4 t) - 14).
void bob_raised(engine::Res<engine::Time> time, engine::Query<engine::ui::UiTransform&, engine::With<Raised>> raised);

// Robots, creatures and staged terrain where they are shown, sorted stably by x + y.
std::vector<BoardPiece> board_pieces(const State& state);
// Positions in the piece list of the focus unit and of the pieces its queued attack strikes.
std::vector<std::size_t> focus_set(const State& state, std::span<const BoardPiece> pieces,
                                   std::span<const std::vector<AttackPreview>> previews);
// The capture areas shown: the previous one while it fades (first), then the current one.
std::vector<std::pair<rules::Area, bool>> shown_areas(const AreaShown& area);
// The depth pass's entries, sorted by depth, then tier.
std::vector<DepthEntry> depth_entries(const State& state, std::span<const BoardPiece> pieces, const AreaShown& area);

// Builds the layer under the spawner's parent; the previews are one list per cell, row-major.
void board_dynamic(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites,
                   std::span<const std::vector<AttackPreview>> previews, const AreaShown& area);

// The ghost nodes of one strike of an aim.
void aim_ghosts(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, const rules::AttackEvent& strike);

}  // namespace zorv_game::screen

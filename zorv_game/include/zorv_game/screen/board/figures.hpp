#pragma once
// Unit figures: the small trees of image nodes that draw a robot or a creature on the board,
// their status overlays and badges, the health meters under units and towers, and the idle
// motions of creatures and paralyzed units. Builders keep no state: the dynamic layer calls
// them on every rebuild.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/board/piece.hpp"
#include "zorv_game/screen/combat/poses.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/pictures/figure_art.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// ---- Motion markers (moved by the idle systems below) ----
struct Jitter {
    friend bool operator==(Jitter, Jitter) = default;
};
struct Sway {
    float phase = 0.0f;  // s
    std::uint8_t kind = 0;  // creature kind
    friend bool operator==(Sway, Sway) = default;
};
struct Wobble {
    float phase = 0.0f;  // s
    friend bool operator==(Wobble, Wobble) = default;
};
// A robot's figure and meter boxes while the local player may command it.
struct Eligible {
    friend bool operator==(Eligible, Eligible) = default;
};

// The 50 x 50 box every figure and meter of cell (x, y) hangs from.
engine::ui::Node unit_box(std::int8_t x, std::int8_t y);


void robot(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t index, std::int8_t x,
           std::int8_t y);
void creature(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t index,
              std::int8_t x, std::int8_t y);
// The unit box with aura (when angry), body and accent.
engine::EntityCommands posed_robot_figure(engine::ChildSpawner& spawner, const Sprites& sprites, const FigureLook& look,
                                          std::int8_t x, std::int8_t y, const combat::Statuses& statuses);
engine::EntityCommands creature_figure(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind,
                                       engine::ui::Color colour, engine::ui::Color tint, std::int8_t x, std::int8_t y);
// An in-flow size x size node with the creature's body and accent.
void creature_portrait(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind,
                       engine::ui::Color colour, engine::ui::Color tint, float size);
void idle_creature(engine::EntityCommands& box, rules::CreatureKind kind, float phase);
// The debuff overlay, then the shield overlay.
void figure_statuses(engine::EntityCommands& box, const combat::Statuses& statuses, const Sprites& sprites);
// The unit is shown as freshly damaged.
bool hurt(const State& state, rules::Unit unit);
// The robot's highlight in the figure builder: spent while commanded and orders are given,
// struck once a blow hurt it.
Highlight robot_highlight(const State& state, std::size_t robot);
// The local player may command the robot now, and no queued action is being shown.
bool eligible(const State& state, std::size_t robot);

void piece_meters(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::int8_t x,
                  std::int8_t y, const BoardPiece& piece);
// The 48 x 8 bar; `current` is clamped to 0..maximum first.
void health_bar(engine::ChildSpawner& spawner, std::uint8_t maximum, std::int32_t current, engine::ui::Color colour,
                const Sprites& sprites);

// ---- Idle motions, on the application clock ----
struct SwayKey {
    float x = 0.0f, sx = 1.0f, sy = 1.0f;
    friend bool operator==(SwayKey, SwayKey) = default;
};
// None for a kind without a sway table.
std::optional<SwayKey> sway_at(std::uint8_t kind, float phase, float t);
engine::ui::Vec2 wobble_at(float phase, float t);
float jitter_at(float t);

void sway_creatures(engine::Res<engine::Time> time, engine::Query<const Sway&, engine::ui::UiTransform&> nodes);
void wobble_creatures(engine::Res<engine::Time> time, engine::Query<const Wobble&, engine::ui::UiTransform&> nodes);
void jitter_paralyzed(engine::Res<engine::Time> time,
                      engine::Query<engine::ui::UiTransform&, engine::With<Jitter>> nodes);

// An in-flow size x size node with the creature's body and accent.
void creature_portrait(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind,
                       engine::ui::Color colour, engine::ui::Color tint, float size);

}  // namespace zorv_game::screen

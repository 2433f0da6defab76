#pragma once
// Starting, advancing and steering a replay, and the dock's replay control bar.

#include <optional>
#include <string>
#include <vector>

#include "engine/commands.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/playback.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::replay {

// One frame of playback at game-clock time `now`.
void advance(State& state, float now);
// At most one replay control from this frame's presses.
std::optional<Action> key_control(const engine::Keys& keys);

// The caption of the shown state.
std::string caption(const State& state);
// The bar's rows under the dock's controls area; `compact` 1 drops the keycaps and the
// summary line and draws the caption at 14 px.
void controls(engine::ChildSpawner& parent, const State& state, std::uint8_t compact);

void advance_playback(engine::Res<engine::Time> time, engine::ResMut<State> state);

}  // namespace zorv_game::screen::replay

#pragma once
// The systems that make a match move without a human: the resolution step, the computer
// players, the upgrade screen opening by itself, the redeploy callout and the demonstration.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "engine/app.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// The node of the redeploy callout.
struct RedeployCallout {};

inline constexpr engine::Duration BOT_WAIT = std::chrono::milliseconds(900);

// One frame of each system, on the State alone.
namespace driver {
void step(State& state, engine::Duration frame);
// `waited` is the computer's accumulated wait. `write` hands out the state to change, called
// only on a frame where the computer acts.
void bot_turn(const State& state, engine::Duration frame, engine::Duration& waited, const std::function<State&()>& write);
// `handled` is the (match number, round) last handled.
void pending_upgrades(State& state, std::optional<std::pair<std::uint32_t, std::uint32_t>>& handled);
}  // namespace driver

void step_resolution(engine::ResMut<State> state, engine::Res<engine::Time> time);
void run_bot_turn(engine::ResMut<State> state, engine::Res<engine::Time> time, engine::Local<engine::Duration> waited);
void open_pending_upgrades(engine::ResMut<State> state,
                           engine::Local<std::optional<std::pair<std::uint32_t, std::uint32_t>>> handled);
void lead_with_redeploy(engine::Commands commands, engine::ResMut<State> state,
                        engine::Query<engine::Entity, engine::With<BoardViewport>> viewports,
                        engine::Query<engine::Entity, engine::With<RedeployCallout>> callouts,
                        engine::Local<std::optional<std::size_t>> shown, engine::MessageWriter<RedeployCalled> called);

}  // namespace zorv_game::screen

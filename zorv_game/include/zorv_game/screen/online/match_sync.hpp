#pragma once
// Keeping an online match in step with the server's copy. The player's orders wait in
// `pending` and leave one at a time; they reach the live match only when the server's command
// comes back, in version order, and after every applied command the server's state wins.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/system.hpp"
#include "engine/time.hpp"
#include "server_records/match.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::online {

// A fresh match-screen state for a server match: seats, names, colours and the online half.
// None, with an error log, when the record's state cannot be read.
std::optional<State> match_state(const zorv_server_api::Match& record, std::string_view me, std::int32_t number);
// The same with the autoplay switch given.
std::optional<State> match_state(const zorv_server_api::Match& record, std::string_view me, std::int32_t number,
                                 bool autoplay);

// Brings the open match up to date from a newer record, or opens the record's match and shows
// it. Nothing without a signed-in profile.
void start_or_resync(Online& online, State& state, title::Screen& page, const zorv_server_api::Match& record);

// Takes the server's state when the local match differs from it; true when it was replaced.
bool resync(rules::Match& local, const zorv_server_api::MatchState& server);

// The match screen is presenting a resolution; no server state is compared meanwhile.
bool busy(const State& state);

// One frame of the server-command applier at frame-clock time `t`.
void apply_incoming(State& state, float t);
// One frame of the wait tracker at wall-clock time `now` (seconds since 1970).
void follow_wait(State& state, double now);
// Sends the first pending command when none is in flight.
void send_next_command(State& state, Online& online);

// The volume saver's debounce: a change moves the deadline 1 s past it.
struct VolumeSaver {
    std::optional<double> deadline{};
    // `changed`: the mixer changed since the last frame (and was not just created).
    void step(bool changed, double now, const audio::Mixer& mixer, Online& online);
};

// ---- Per-frame systems ----
void replay_commands(engine::Res<engine::Time> time, engine::ResMut<State> state);
void track_wait(engine::ResMut<State> state);
void send_match_commands(engine::ResMut<State> state, engine::ResMut<Online> online);
void save_volumes(engine::Res<audio::Mixer> mixer, engine::Res<engine::Time> time, engine::ResMut<Online> online,
                  engine::Local<VolumeSaver> saver);

}  // namespace zorv_game::screen::online

/*
 * Turns a request to watch a match into a State that plays back its stored rounds. A request is
 * either an id left in history.watch or a file result left in saved.opened. start takes both, and
 * its begin step builds the new State through playback_state and switches the page. start_playback
 * runs this against shared resources, and does nothing while neither request is set.
 */
#include "zorv_game/screen/history/watch.hpp"

#include <array>
#include <utility>
#include <variant>

#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_rules/replay.hpp"

namespace zorv_game::screen::replay {

std::optional<State> playback_state(const zorv_server_api::MatchReplay& replay, std::vector<rules::Match> states,
                                    std::uint32_t number) {
    // Guards the states.front() below, which needs at least one stored state.
    if (states.empty()) return std::nullopt;
    auto made = online::match_state(replay.match, "", static_cast<std::int32_t>(number) + 1);
    if (!made || !made->online) return std::nullopt;
    State s = std::move(*made);
    // The AI seats are copied out before online is reset, since the reset destroys them. With
    // online empty, later screens treat the replay as an offline match.
    const std::array<bool, 6> ai = s.online->ai;
    s.online.reset();
    s.tutorial = false;
    // Copied before states is moved into the Playback, which leaves the vector unusable here.
    s.match = states.front();
    Playback p{.states = std::move(states), .ai_seats = ai, .playing = true};
    for (const auto& step : replay.steps) p.steps.push_back(Step::of(step.command));
    s.playback = std::move(p);
    return s;
}

void start(history::History& history, saved::SavedMatches& saved, State& state, title::Screen& page) {
    const auto begin = [&](const zorv_server_api::MatchReplay& replay, std::vector<rules::Match> states) {
        // A replay opens only from the history page. If the first request succeeds, page becomes
        // Replay, so a second request in the same call is dropped here.
        if (page != title::Screen::MatchHistory) return;
        auto made = playback_state(replay, std::move(states), state.number);
        if (!made) return;
        state = std::move(*made);
        page = title::Screen::Replay;
    };
    // The exchange empties the request as it is read, so an id that is not found or not playable
    // is not retried.
    if (auto id = std::exchange(history.watch, std::nullopt)) {
        const auto found = history.replays.find(*id);
        if (found != history.replays.end())
            if (const auto* checked = std::get_if<history::Checked::Playable>(&found->second.value); checked && checked->replay)
                begin(*checked->replay, checked->states);
    }
    if (auto opened = std::exchange(saved.opened, std::nullopt)) {
        auto path = std::exchange(history.opening, std::nullopt);
        // A failure is recorded only against a path; without one the message is dropped.
        const auto fail = [&](std::string message) {
            if (path) history.open_failure = std::pair{*path, std::move(message)};
        };
        if (!*opened) {
            fail(opened->error());
        } else {
            const auto& file = **opened;
            auto states = zorv_rules::replay::stored_states(file->replay);
            if (!states)
                fail(states.error());
            else
                begin(file->replay, std::move(*states));
        }
    }
}

void start_playback(engine::ResMut<history::History> history, engine::ResMut<saved::SavedMatches> saved,
                    engine::ResMut<State> state, engine::ResMut<title::Screen> page) {
    if (!history->watch && !saved->opened) return;
    // Works on a copy so that page is written only if the value really changed.
    title::Screen shown = *page;
    start(history.write(), saved.write(), state.write(), shown);
    page.set_if_neq(shown);
}

}  // namespace zorv_game::screen::replay

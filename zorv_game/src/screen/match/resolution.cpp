// Resolving a round one event at a time, and the squads declaring themselves ready.

#include <algorithm>
#include <variant>

#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/tutorial/gate.hpp"

namespace zorv_game::screen {

namespace {

using rules::Phase;

engine::Timer once(float seconds) { return engine::Timer::from_seconds(seconds, engine::TimerMode::Once); }

// How long a round's end stays on show. Burns and scores together get 1.75 seconds, a little less
// than the 1.92 their separate times add up to.
float round_end_seconds(const rules::RoundEndEvent& e) {
    const bool hits = !e.burns.empty(), scores = !e.scorers.empty();
    if (hits && scores) return 1.75f;
    if (hits) return 0.8f;
    if (scores) return 1.12f;
    return 0.5f;
}

}  // namespace

// While this holds, driver::step keeps running even outside Resolving, and computer squads hold
// back their orders.
bool State::staged() const { return volley || gale || round_end || repair; }

void State::clear_staged() {
    volley.reset();
    gale.reset();
    round_end.reset();
    repair.reset();
}

void State::resolve_next() {
    // Copied before the event is applied, so the state it started from stays at hand while `match`
    // moves on.
    step_start = match;
    const auto event = match.resolve_next();
    // The repair goes with the rest: left staged, every later step would show it again.
    clear_staged();
    // Even without an event a timer is set, because driver::step waits for one before it goes on.
    if (!event) {
        step_timer = once(0.5f);
    } else if (const auto* r = std::get_if<rules::RepairEvent>(&*event)) {
        repair = *r;
        step_timer = once(0.9f);
    } else if (const auto* e = std::get_if<rules::RoundEndEvent>(&*event)) {
        round_end = *e;
        step_timer = once(round_end_seconds(*e));
    } else {
        // Other events may yield no volley; then nothing is staged and the step takes half a
        // second.
        volley = combat::volley_of(*event);
        if (volley) gale = volley->gale;
        step_timer = once(volley ? combat::volley_seconds(match, *volley) : 0.5f);
    }
}

void State::begin_local_resolution() {
    if (match.phase != Phase::AwaitAct) return;
    // The copy must come before the phase changes: replay_round expects a round start still in
    // AwaitAct.
    round_start = match;
    match.phase = Phase::Resolving;
    match.resolution = 0;
    resolve_next();
}

// Ends AwaitAct or Upgrade. A local match moves on at once, while an online one only queues the
// declaration.
void State::ready() {
    const bool act = match.phase == Phase::AwaitAct;
    if ((!act && match.phase != Phase::Upgrade) || match.turns.empty() || playback) return;
    // At least one squad still in the match must be played from here; remote squads declare for
    // themselves.
    const bool someone_left = std::any_of(match.turns.begin(), match.turns.end(), [&](rules::Team t) {
        return match.in_match(t) && !(online && online->remote.at(t));
    });
    if (!someone_left) return;
    if (!tutorial::scripted(*this, {.variant = act ? tutorial::Move::Act : tutorial::Move::NextRound})) return;
    if (!online) {
        if (act) {
            begin_local_resolution();
        } else {
            upgrades_shown = false;
            match.next_round();
        }
        return;
    }
    const auto is_ready = [](const online::MatchJob& job) { return job.variant == online::MatchJob::Ready; };
    // Together these checks cover a declaration that is already counted, sent or queued, so
    // pressing again does not queue a second one.
    if (std::find(online->ready.begin(), online->ready.end(), online->me) != online->ready.end()) return;
    if (online->sent && is_ready(*online->sent)) return;
    if (std::any_of(online->pending.begin(), online->pending.end(), is_ready)) return;
    // The version goes along only when declaring from AwaitAct; from Upgrade the job carries none.
    online->pending.push_back(online::MatchJob::ready(act ? std::optional{online->version} : std::nullopt));
}


}  // namespace zorv_game::screen

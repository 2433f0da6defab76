/*
 * Moves a replay through its stored states, by hand or by the clock. key_control() turns keys into
 * Actions, control_replay() applies Actions, mostly through jump(), and advance_playback() calls
 * advance() to take the next step when its pause is over. The live match normally follows
 * states[index]; an "act" step is instead resolved locally, and advance() afterwards replaces a
 * differing result with the stored state. A playback must hold at least one state, because the
 * last index is computed as size minus one.
 */
#include "zorv_game/screen/replay/replay.hpp"

#include <algorithm>
#include <tuple>

#include "zorv_rules/replay.hpp"

namespace zorv_game::screen {

namespace {

using replay::Playback;

// Finds the earliest state of a round; a round with no state gives nothing, and the callers then
// stay where they are.
std::optional<std::size_t> first_of_round(const Playback& p, std::uint32_t round) {
    for (std::size_t i = 0; i < p.states.size(); ++i)
        if (p.states[i].round == round) return i;
    return std::nullopt;
}

// The shown moment goes: nothing staged or pending, no selection or aim, a fresh step timer.
void jump(State& s, std::size_t target) {
    Playback& p = *s.playback;
    const std::size_t last = p.states.size() - 1;
    // A target past the end lands on the last state: with five states, 9 becomes 4.
    p.index = std::min(target, last);
    // Forgetting the time makes the next step wait its full pause from the new position.
    p.shown_at.reset();
    p.jumps += 1;
    if (p.index == last) p.playing = false;
    s.match = p.states[p.index];
    s.clear_staged();
    s.step_start.reset();
    s.round_start.reset();
    s.restore.reset();
    s.order_timer.reset();
    s.placement_tile.reset();
    s.clear_selection();
    s.step_timer = engine::Timer::from_seconds(0.5f, engine::TimerMode::Once);
}

}  // namespace

void State::control_replay(const Action& action) {
    if (!playback) return;
    Playback& p = *playback;
    const std::size_t last = p.states.size() - 1;
    using V = ActionVariant;
    switch (action.variant) {
        case V::ReplayPlay:
            // Toggles play everywhere except when paused on the last state, where there is nothing
            // left to play and the replay starts over.
            if (p.playing || p.index != last) {
                p.playing = !p.playing;
                p.shown_at.reset();
            } else {
                // After the jump: with a single state, the jump to the end pauses, and the
                // advance pauses it again on its first frame.
                jump(*this, 0);
                playback->playing = true;
            }
            return;
        case V::ReplayStep: {
            // Signed arithmetic lets a step back from state 0 become -1, which is then raised to
            // 0; an unsigned index would wrap to a huge value.
            const std::int64_t target = static_cast<std::int64_t>(p.index) + action.step();
            jump(*this, static_cast<std::size_t>(std::max<std::int64_t>(target, 0)));
            return;
        }
        case V::ReplayRound: {
            const std::uint32_t r = p.states[p.index].round;
            // This always finds a state, since the shown one belongs to round r.
            const std::size_t first = *first_of_round(p, r);
            std::optional<std::size_t> target;
            // Going back first returns to the start of the current round. If round 2 begins at
            // state 5, state 7 goes to 5, and state 5 goes to the start of round 1. Going forward
            // from the last round goes to the final state.
            if (action.step() < 0)
                target = p.index > first || r == 0 ? std::optional{first} : first_of_round(p, r - 1);
            else
                target = r >= p.states[last].round ? std::optional{last} : first_of_round(p, r + 1);
            if (target) jump(*this, *target);
            return;
        }
        case V::ReplayToRound:
            if (const auto target = first_of_round(p, static_cast<std::uint32_t>(action.index()))) jump(*this, *target);
            return;
        case V::ReplaySpeed: p.speed = static_cast<std::uint8_t>((p.speed + 1) % 3); return;
        default: return;
    }
}

}  // namespace zorv_game::screen

namespace zorv_game::screen::replay {

Step Step::of(const zorv_server_api::MatchCommand& command) {
    Step step{.kind = command.kind, .upgrade = command.upgrade, .summary = command.aiSummary};
    // Negative numbers count as no robot; cast to an unsigned type they would become huge indices.
    if (command.robot && *command.robot >= 0) step.robot = static_cast<std::size_t>(*command.robot);
    if (command.team && *command.team >= 0 && *command.team <= 255) step.team = static_cast<rules::Team>(*command.team);
    return step;
}

// Seconds to wait before a step of this kind is taken.
float Step::pause(std::string_view kind) {
    if (kind == "act" || kind == "next_round") return 0.8f;
    if (kind == "upgrade") return 0.35f;
    return 0.6f;
}

void advance(State& s, float now) {
    // Nothing moves while a resolution, staged work or a restore is under way, so the index cannot
    // run ahead of the match on screen.
    if (!s.playback || s.staged() || s.restore || s.match.phase == rules::Phase::Resolving) return;
    Playback& p = *s.playback;
    const rules::Match& shown = p.states[p.index];
    // Comes before the playing test, so a replay paused during a resolution is corrected as well.
    if (p.index > 0 && p.steps[p.index - 1].kind == "act" && !(s.match == shown)) {
        s.match = shown;
        // A correction leaves the index alone, so this count is what lets advance_playback() see
        // the change.
        p.jumps += 1;
    }
    if (!p.playing) return;
    if (p.index + 1 >= p.states.size()) {
        p.playing = false;
        return;
    }
    // The first frame after a start or jump only notes the time, and the pause counts from there.
    if (!p.shown_at) {
        p.shown_at = now;
        return;
    }
    // steps[index] is the step about to be taken, so an upgrade waits 0.35 seconds before it
    // shows.
    if (now - *p.shown_at < Step::pause(p.steps[p.index].kind)) return;
    p.index += 1;
    p.shown_at = now;
    // The index has already moved, so index - 1 is the step just taken. An "act" from AwaitAct
    // plays out locally; other steps copy the stored state at once.
    if (p.steps[p.index - 1].kind == "act" && s.match.phase == rules::Phase::AwaitAct)
        s.begin_local_resolution();
    else
        s.match = p.states[p.index];
}

std::optional<Action> key_control(const engine::Keys& keys) {
    using engine::input::Key;
    const bool right = keys.just_pressed(Key::ArrowRight);
    // Right wins when both arrows are pressed in the same frame; Shift moves by a round instead of
    // a step.
    if (right || keys.just_pressed(Key::ArrowLeft)) {
        const std::int8_t direction = right ? 1 : -1;
        const bool shift = keys.pressed(Key::ShiftLeft) || keys.pressed(Key::ShiftRight);
        return shift ? Action::ReplayRound(direction) : Action::ReplayStep(direction);
    }
    if (keys.just_pressed(Key::Home)) return Action::ReplayToRound(0);
    if (keys.just_pressed(Key::KeyS)) return Action::ReplaySpeed();
    if (keys.just_pressed(Key::Space)) return Action::ReplayPlay();
    return std::nullopt;
}

void advance_playback(engine::Res<engine::Time> time, engine::ResMut<State> state) {
    if (!state->playback) return;
    // Every change marks the State, so the board and the HUD rebuild.
    // The live match changes only with the index or a correction.
    const auto moment = [](const Playback& p) { return std::tuple{p.index, p.jumps, p.playing, p.shown_at}; };
    // Taken before advance() so that the State is marked only on frames where something moved.
    const auto before = moment(*state->playback);
    advance(*state, time->elapsed_secs());
    if (moment(*state->playback) != before) state.mark_changed();
}

}  // namespace zorv_game::screen::replay

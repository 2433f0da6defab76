/*
 * Cross-fades the board's area images when the match's area changes. track_area records the old
 * and the new area with the time of the change in AreaShown, area_alpha turns that into an
 * opacity, and fade_area applies it to the image nodes. A new match key takes over the area at
 * once, without a fade.
 */
#include "zorv_game/screen/board/area.hpp"

#include <algorithm>
#include <cmath>

namespace zorv_game::screen {

// Online takes and playback jumps are part of the key, so either one makes track_area drop a
// running fade.
MatchKey match_key(const State& state) {
    const std::uint32_t takes = state.online ? state.online->takes : 0;
    const std::uint32_t jumps = state.playback ? state.playback->jumps : 0;
    return {state.match.seed, state.number, takes + jumps};
}

// The old area fades out over the first 0.4 s and the new one fades in over the next 0.4 s, in
// steps of a quarter. At 0.1 s the old one is at 0.75; at 0.5 s the new one is at 0.25. With no
// previous area the current one shows in full at once.
float area_alpha(const AreaShown& shown, bool current) {
    if (!shown.previous) return current ? 1.0f : 0.0f;
    const float u = (shown.now - shown.changed) / 0.4f;
    const float v = current ? u - 1.0f : 1.0f - u;
    return std::round(4.0f * std::clamp(v, 0.0f, 1.0f)) / 4.0f;
}

void track_area(engine::Res<State> state, engine::Res<engine::Time> time, engine::ResMut<AreaShown> shown) {
    const float t = time->elapsed_secs();
    const MatchKey key = match_key(*state);
    const std::optional<rules::Area>& area = state->match.area;
    if (key != shown->key) {
        AreaShown& s = shown.write();
        s.key = key;
        s.changed = s.now = t;
        s.current = area;
        s.previous.reset();
        return;
    }
    if (area != shown->current) {
        AreaShown& s = shown.write();
        s.previous = s.current;
        s.current = area;
        s.changed = t;
    }
    // One step above 0.9 s in single precision; after that the resource stays still.
    if (t - shown->changed < 0.90000004f && shown->now != t) shown.write().now = t;
}

void fade_area(engine::Res<AreaShown> shown, engine::Query<const AreaPart&, engine::ui::ImageNode&> nodes) {
    const float current = area_alpha(*shown, true), previous = area_alpha(*shown, false);
    for (auto [part, image] : nodes) {
        const float alpha = part.current ? current : previous;
        // Writing only on a difference leaves the node untouched between the quarter steps.
        if (image->tint.a != alpha) image.write().tint.a = alpha;
    }
}

}  // namespace zorv_game::screen

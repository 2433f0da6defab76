#pragma once
// Each theme's stems as its voices leave them, before the melody's echo, the sum and the
// loop fold, so tests can look at one voice group on real data; and the finishing steps
// every theme shares. Tests and the benchmark include this; players call `render(Music)`.

#include <cstddef>
#include <optional>

#include "zorv_sound/lib.hpp"

namespace zorv_sound::stems {

struct Stems {
    Mix main{0.0f};    // pads, bass, percussion: everything without echo
    Mix melody{0.0f};  // the lead, echoed before it joins the main stem
    Mix bed{0.0f};     // a swelled noise bed where the theme keeps one apart; else empty
};

// How a theme is finished: the echo's step and feedback, the loop in samples (0 for a piece
// that plays once and is not folded) and the rendered peak.
struct Finish {
    float step = 0.0f;
    float feedback = 0.0f;
    std::size_t loop = 0;
    float peak = 0.0f;
};

// Echoes the melody, adds the bed and the melody into the main stem, folds and renders.
Pcm finish(Stems&& stems, const Finish& how);

Stems evergreen_title();
Stems evergreen_battle();
Stems match_finished();
Stems tundra_title();
Stems tundra_battle();
Stems volcanic_title();
Stems volcanic_battle();

// The tundra title's pad on chord i: one pad over each run of equal chords, lasting the
// run less a second; none on a chord that repeats the one before.
std::optional<float> tundra_title_pad(std::size_t chord);

// The volcanic title's scattered hits, pure functions of their number.
struct Thump {
    float start = 0.0f;  // s
    float hz = 0.0f;     // rising to 2.2 times this
};
Thump volcanic_thump(std::uint32_t k);  // k < 70
struct Crackle {
    float start = 0.0f;  // s
    float clock = 0.0f;  // Hz
    float gain = 0.0f;
};
Crackle volcanic_crackle(std::uint32_t k);  // k < 160

}  // namespace zorv_sound::stems

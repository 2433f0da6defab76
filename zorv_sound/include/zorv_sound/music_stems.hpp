#pragma once
// Each theme's stems as its voices leave them, before the melody's echo, the sum and the
// loop fold, so tests can look at one voice group on real data; and the finishing steps
// every theme shares. Tests and the benchmark include this; players call `render(Music)`.

#include <cstddef>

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

}  // namespace zorv_sound::stems

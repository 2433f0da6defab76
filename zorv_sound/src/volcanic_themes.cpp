#include "zorv_sound/volcanic.hpp"

namespace zorv_sound::volcanic {

// Not composed yet: each theme keeps its final length and renders silence.
Pcm volcanic_title_theme() { return Mix(120.0f).render(0.8f); }
Pcm volcanic_battle_theme() { return Mix(68.0f * 1.71428573f).render(0.85f); }

}  // namespace zorv_sound::volcanic

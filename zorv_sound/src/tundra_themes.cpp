#include "zorv_sound/tundra.hpp"

namespace zorv_sound::tundra {

// Not composed yet: each theme keeps its final length and renders silence.
Pcm tundra_title_theme() { return Mix(120.0f).render(0.75f); }
Pcm tundra_battle_theme() { return Mix(120.0f).render(0.85f); }

}  // namespace zorv_sound::tundra

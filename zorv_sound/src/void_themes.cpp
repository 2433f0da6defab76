#include "zorv_sound/void_stage.hpp"

namespace zorv_sound::void_stage {

// Not composed yet: each theme keeps its final length and renders silence.
Pcm void_title_theme() { return Mix(120.0f).render(0.8f); }
Pcm void_battle_theme() { return Mix(68.0f * 1.7391304f).render(0.85f); }

}  // namespace zorv_sound::void_stage

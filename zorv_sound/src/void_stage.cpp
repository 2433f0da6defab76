#include "zorv_sound/void_stage.hpp"

namespace zorv_sound::void_stage {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm lurker_lash() { return Mix(0.65f).render(0.8f); }
Pcm lurker_pull() { return Mix(0.8f).render(0.8f); }
Pcm lurker_damage() { return Mix(0.45f).render(0.8f); }
Pcm lurker_destroyed() { return Mix(1.5f).render(0.85f); }
Pcm abyss_fall() { return Mix(2.2f).render(0.8f); }
Pcm void_crystal_damage() { return Mix(0.6f).render(0.8f); }
Pcm void_crystal_destroyed() { return Mix(1.4f).render(0.85f); }
Pcm phase_shade_swap() { return Mix(0.85f).render(0.8f); }
Pcm phase_shade_damage() { return Mix(0.45f).render(0.8f); }
Pcm phase_shade_destroyed() { return Mix(1.6f).render(0.85f); }
Pcm shardback_strike_back() { return Mix(0.6f).render(0.8f); }
Pcm shardback_damage() { return Mix(0.45f).render(0.8f); }
Pcm shardback_destroyed() { return Mix(1.6f).render(0.85f); }

}  // namespace zorv_sound::void_stage

#include "zorv_sound/volcanic.hpp"

namespace zorv_sound::volcanic {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm golem_throw() { return Mix(0.85f).render(0.8f); }
Pcm golem_strike() { return Mix(0.6f).render(0.85f); }
Pcm golem_damage() { return Mix(0.4f).render(0.8f); }
Pcm golem_destroyed() { return Mix(1.7f).render(0.85f); }
Pcm rock_shove() { return Mix(0.4f).render(0.75f); }
Pcm cinder_crab_clack() { return Mix(0.5f).render(0.8f); }
Pcm cinder_crab_pinch() { return Mix(0.55f).render(0.85f); }
Pcm cinder_crab_damage() { return Mix(0.4f).render(0.8f); }
Pcm cinder_crab_destroyed() { return Mix(1.5f).render(0.85f); }
Pcm magma_toad_spit() { return Mix(0.65f).render(0.8f); }
Pcm magma_toad_splash() { return Mix(0.55f).render(0.85f); }
Pcm magma_toad_damage() { return Mix(0.4f).render(0.8f); }
Pcm magma_toad_destroyed() { return Mix(1.6f).render(0.85f); }

}  // namespace zorv_sound::volcanic

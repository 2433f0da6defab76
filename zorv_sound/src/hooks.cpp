#include "zorv_sound/hooks.hpp"

namespace zorv_sound::hooks {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm dagger_attack() { return Mix(0.45f).render(0.75f); }
Pcm dagger_strike() { return Mix(0.35f).render(0.6f); }
Pcm grapple_fire() { return Mix(0.5f).render(0.8f); }
Pcm grapple_bite() { return Mix(0.45f).render(0.6f); }
Pcm grapple_reel() { return Mix(0.55f).render(0.75f); }

}  // namespace zorv_sound::hooks

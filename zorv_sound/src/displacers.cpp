#include "zorv_sound/displacers.hpp"

namespace zorv_sound::displacers {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm swap_attack() { return Mix(0.7f).render(0.8f); }
Pcm toss_attack() { return Mix(0.7f).render(0.85f); }
Pcm toss_land() { return Mix(0.5f).render(0.85f); }

}  // namespace zorv_sound::displacers

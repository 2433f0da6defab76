#include "zorv_sound/bolt.hpp"

namespace zorv_sound::bolt {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm chain_lightning_attack() { return Mix(0.55f).render(0.8f); }
Pcm chain_lightning_leap() { return Mix(0.22f).render(0.7f); }
Pcm yoyo_attack() { return Mix(0.85f).render(0.75f); }
Pcm yoyo_strike() { return Mix(0.3f).render(0.75f); }

}  // namespace zorv_sound::bolt

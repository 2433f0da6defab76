#include "zorv_sound/marksmen.hpp"

namespace zorv_sound::marksmen {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm crossbow_attack() { return Mix(0.4f).render(0.8f); }
Pcm crossbow_strike() { return Mix(0.35f).render(0.8f); }
Pcm sniper_attack() { return Mix(1.0f).render(0.9f); }
Pcm sniper_strike() { return Mix(0.4f).render(0.85f); }

}  // namespace zorv_sound::marksmen

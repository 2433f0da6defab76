#include "zorv_sound/vanguard.hpp"

namespace zorv_sound::vanguard {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm ram_attack() { return Mix(0.6f).render(0.85f); }
Pcm frost_cannon_attack() { return Mix(0.65f).render(0.85f); }
Pcm shield_mortar_attack() { return Mix(0.7f).render(0.8f); }
Pcm siphon_attack() { return Mix(0.6f).render(0.8f); }
Pcm flamethrower_attack() { return Mix(0.8f).render(0.85f); }
Pcm shockwave_attack() { return Mix(0.7f).render(0.85f); }
Pcm scythe_attack() { return Mix(0.5f).render(0.75f); }
Pcm barricade_attack() { return Mix(0.8f).render(0.85f); }

}  // namespace zorv_sound::vanguard

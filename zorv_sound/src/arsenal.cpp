#include "zorv_sound/arsenal.hpp"

namespace zorv_sound::arsenal {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm freeze_attack() { return Mix(0.6f).render(0.8f); }
Pcm freeze_strike() { return Mix(0.5f).render(0.8f); }
Pcm storm_attack() { return Mix(0.75f).render(0.7f); }
Pcm storm_strike() { return Mix(0.95f).render(0.85f); }
Pcm fireball_attack() { return Mix(0.65f).render(0.8f); }
Pcm fireball_strike() { return Mix(0.6f).render(0.85f); }
Pcm berserker_attack() { return Mix(0.55f).render(0.8f); }
Pcm berserker_strike() { return Mix(0.55f).render(0.85f); }
Pcm taser_attack() { return Mix(0.4f).render(0.75f); }
Pcm taser_strike() { return Mix(0.4f).render(0.8f); }
Pcm care_package_call() { return Mix(0.75f).render(0.65f); }
Pcm care_package_land() { return Mix(1.0f).render(0.8f); }
Pcm lava_bomb_attack() { return Mix(0.65f).render(0.8f); }
Pcm lava_bomb_blast() { return Mix(0.75f).render(0.85f); }
Pcm ice_bomb_attack() { return Mix(0.6f).render(0.8f); }
Pcm ice_bomb_blast() { return Mix(0.7f).render(0.85f); }

}  // namespace zorv_sound::arsenal

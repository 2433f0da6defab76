#include "zorv_sound/tactics.hpp"

namespace zorv_sound::tactics {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm nail_attack() { return Mix(0.5f).render(0.8f); }
Pcm nail_strike() { return Mix(0.45f).render(0.8f); }
Pcm smoke_attack() { return Mix(0.75f).render(0.8f); }
Pcm smoke_burst() { return Mix(0.85f).render(0.75f); }
Pcm smoke_settle() { return Mix(1.2f).render(0.45f); }
Pcm torch_attack() { return Mix(0.8f).render(0.8f); }
Pcm fire_catch() { return Mix(0.8f).render(0.8f); }
Pcm burn_tick() { return Mix(0.35f).render(0.75f); }
Pcm burn_cleared() { return Mix(0.8f).render(0.55f); }
Pcm smack_attack() { return Mix(0.55f).render(0.8f); }
Pcm smack_strike() { return Mix(0.6f).render(0.8f); }
Pcm smack_flip() { return Mix(0.8f).render(0.65f); }
Pcm smack_disarm() { return Mix(0.7f).render(0.75f); }
Pcm boulder_throw() { return Mix(0.7f).render(0.8f); }
Pcm boulder_strike() { return Mix(0.6f).render(0.85f); }
Pcm boulder_land() { return Mix(0.75f).render(0.85f); }
Pcm laser_attack() { return Mix(0.85f).render(0.8f); }
Pcm laser_strike() { return Mix(0.5f).render(0.75f); }
Pcm area_point() { return Mix(0.65f).render(0.75f); }
Pcm area_point_win() { return Mix(1.7f).render(0.8f); }

}  // namespace zorv_sound::tactics

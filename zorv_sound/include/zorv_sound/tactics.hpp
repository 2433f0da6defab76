#pragma once
// Nail, smoke, torch, burn, smack, boulder, laser and capture-area sounds. Each function renders one effect
// afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::tactics {

Pcm nail_attack();
Pcm nail_strike();
Pcm smoke_attack();
Pcm smoke_burst();
Pcm smoke_settle();
Pcm torch_attack();
Pcm fire_catch();
Pcm burn_tick();
Pcm burn_cleared();
Pcm smack_attack();
Pcm smack_strike();
Pcm smack_flip();
Pcm smack_disarm();
Pcm boulder_throw();
Pcm boulder_strike();
Pcm boulder_land();
Pcm laser_attack();
Pcm laser_strike();
Pcm area_point();
Pcm area_point_win();

}  // namespace zorv_sound::tactics

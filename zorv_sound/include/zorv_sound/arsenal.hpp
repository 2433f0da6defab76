#pragma once
// Thrown, bolt and call-in weapon sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::arsenal {

Pcm freeze_attack();
Pcm freeze_strike();
Pcm storm_attack();
Pcm storm_strike();
Pcm fireball_attack();
Pcm fireball_strike();
Pcm berserker_attack();
Pcm berserker_strike();
Pcm taser_attack();
Pcm taser_strike();
Pcm care_package_call();
Pcm care_package_land();
Pcm lava_bomb_attack();
Pcm lava_bomb_blast();
Pcm ice_bomb_attack();
Pcm ice_bomb_blast();

}  // namespace zorv_sound::arsenal

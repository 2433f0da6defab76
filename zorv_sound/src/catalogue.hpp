#pragma once
// The generic combat, pickup and match sounds, rendered by the effect table.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::catalogue {

Pcm punch_attack();
Pcm cannon_attack();
Pcm air_attack();
Pcm sword_attack();
Pcm push_burst();
Pcm robot_damage();
Pcm robot_destroyed();
Pcm boulder_damage();
Pcm boulder_destroyed();
Pcm repair();
Pcm unlock();
Pcm slime_move();
Pcm slime_strike();
Pcm slime_damage();
Pcm slime_destroyed();
Pcm upgrade();
Pcm artillery_attack();
Pcm shell_blast();
Pcm shield_up();
Pcm shield_block();
Pcm boots_pickup();
Pcm shield_pickup();
Pcm flag_pickup();
Pcm flag_capture();
Pcm robot_respawn();
Pcm redeploy_call();

}  // namespace zorv_sound::catalogue

#pragma once
// Close-range heavy weapon sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::vanguard {

Pcm ram_attack();
Pcm frost_cannon_attack();
Pcm shield_mortar_attack();
Pcm siphon_attack();
Pcm flamethrower_attack();
Pcm shockwave_attack();
Pcm scythe_attack();
Pcm barricade_attack();

}  // namespace zorv_sound::vanguard

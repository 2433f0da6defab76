#pragma once
// Crossbow and sniper sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::marksmen {

Pcm crossbow_attack();
Pcm crossbow_strike();
Pcm sniper_attack();
Pcm sniper_strike();

}  // namespace zorv_sound::marksmen

#pragma once
// Dagger and grapple sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::hooks {

Pcm dagger_attack();
Pcm dagger_strike();
Pcm grapple_fire();
Pcm grapple_bite();
Pcm grapple_reel();

}  // namespace zorv_sound::hooks

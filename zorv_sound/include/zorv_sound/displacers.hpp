#pragma once
// Swap and toss sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::displacers {

Pcm swap_attack();
Pcm toss_attack();
Pcm toss_land();

}  // namespace zorv_sound::displacers

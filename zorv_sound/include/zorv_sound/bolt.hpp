#pragma once
// Chain lightning and yo-yo sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::bolt {

Pcm chain_lightning_attack();
Pcm chain_lightning_leap();
Pcm yoyo_attack();
Pcm yoyo_strike();

}  // namespace zorv_sound::bolt

#pragma once
// Tundra creature and ice sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::tundra {

// The yeti's voice: a gliding pulse pair and a noise breath over 0.7·d, swelling r times a
// second, rendered in a buffer 0.05 s longer than d and added scaled by g from `start` on.
void roar(Mix& mix, float start, float duration, float f0, float f1, float rate, float gain);

Pcm yeti_charge();
Pcm yeti_strike();
Pcm yeti_damage();
Pcm yeti_destroyed();
Pcm ice_crack();
Pcm ice_freeze();
Pcm ice_block_shove();
Pcm ice_block_damage();
Pcm ice_block_destroyed();
Pcm frost_wisp_breath();
Pcm frost_wisp_freeze();
Pcm frost_wisp_damage();
Pcm frost_wisp_destroyed();
Pcm snow_hare_leap();
Pcm snow_hare_kick();
Pcm snow_hare_damage();
Pcm snow_hare_destroyed();

// The tundra map's music: its title and battle themes.
Pcm tundra_title_theme();
Pcm tundra_battle_theme();

}  // namespace zorv_sound::tundra

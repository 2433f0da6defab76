#pragma once
// Void creature, crystal and abyss sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::void_stage {

Pcm lurker_lash();
Pcm lurker_pull();
Pcm lurker_damage();
Pcm lurker_destroyed();
Pcm abyss_fall();
Pcm void_crystal_damage();
Pcm void_crystal_destroyed();
Pcm phase_shade_swap();
Pcm phase_shade_damage();
Pcm phase_shade_destroyed();
Pcm shardback_strike_back();
Pcm shardback_damage();
Pcm shardback_destroyed();

// The void stage map's music: its title and battle themes.
Pcm void_title_theme();
Pcm void_battle_theme();

}  // namespace zorv_sound::void_stage

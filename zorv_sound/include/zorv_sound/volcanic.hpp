#pragma once
// Volcanic creature sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::volcanic {

// The toad's croak: a pulse and a triangle an octave down over 0.7·d, stuttering r times a
// second, rendered in a buffer 0.05 s longer than d and added scaled by g from `start` on.
void croak(Mix& mix, float start, float duration, float f0, float f1, float rate, float gain);
// n jittered crackles with rising chirps across `span` seconds from `start`, fading out.
// A count of 0 adds nothing.
void sizzle(Mix& mix, float start, float span, std::uint32_t count, float gain);

Pcm golem_throw();
Pcm golem_strike();
Pcm golem_damage();
Pcm golem_destroyed();
Pcm rock_shove();
Pcm cinder_crab_clack();
Pcm cinder_crab_pinch();
Pcm cinder_crab_damage();
Pcm cinder_crab_destroyed();
Pcm magma_toad_spit();
Pcm magma_toad_splash();
Pcm magma_toad_damage();
Pcm magma_toad_destroyed();

// The volcanic map's music: its title and battle themes.
Pcm volcanic_title_theme();
Pcm volcanic_battle_theme();
// One anvil strike: four inharmonic pulse partials gliding down to 0.995 of their pitch over
// 0.001 + decay s, and a short noise tick.
void anvil(Mix& mix, float start, float decay, float gain);

}  // namespace zorv_sound::volcanic

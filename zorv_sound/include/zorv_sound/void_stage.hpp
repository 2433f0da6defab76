#pragma once
// Void creature, crystal and abyss sounds. Each function renders one effect afresh.

#include <span>

#include "zorv_sound/lib.hpp"

namespace zorv_sound::void_stage {

// The rift lurker's insect clicks: n falling pulse ticks with noise snaps, 0.017 s apart.
// A count of 0 adds nothing.
void chitter(Mix& mix, float start, std::uint32_t count, float gain);
// Crystal breakage: a noise crack and a falling triangle, then four grains keyed from `key`.
void glass_crack(Mix& mix, float start, std::uint32_t key, float gain);
// A bell of four frequency-modulated partials over f, decaying in `decay` seconds.
void shimmer(std::span<float> samples, float start, float frequency, float decay, float gain);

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

}  // namespace zorv_sound::void_stage

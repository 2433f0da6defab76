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

// The void stage map's music: its title and battle themes.
Pcm void_title_theme();
Pcm void_battle_theme();

// A two-operator phase-modulation voice with a 6-bit output: carrier fc and modulator fm in
// Hz, index scale k, note-on `on` s; writes trunc((on + release) × 32000) samples from
// `start`, cut at the end. Returns how many it reached. `from` is the sound's sample that
// samples[0] holds, for a window of a longer sound (see Mix::window).
std::size_t fm_voice(std::span<float> samples, float start, float fc, float fm, float k,
                     const Envelope& envelope, float on, float gain, std::size_t from = 0);
inline std::size_t fm_voice(Mix& mix, float start, float fc, float fm, float k, const Envelope& envelope,
                            float on, float gain) {
    return fm_voice(mix.samples, start, fc, fm, k, envelope, on, gain, mix.from);
}
// One bell per sounding record, decaying over its length (2.5 s at most); time advances for
// rests too.
void bells(std::span<float> samples, float start, float step, Phrase notes, float gain, std::size_t from = 0);
inline void bells(Mix& mix, float start, float step, Phrase notes, float gain) {
    bells(mix.samples, start, step, notes, gain, mix.from);
}
// A metallic hit: two noises and an inharmonic FM ring.
void clang(Mix& mix, float start, float gain);

}  // namespace zorv_sound::void_stage

#pragma once
// Pitch functions and start times that recipes share with their tests: each is the one place
// its formula is written, in the 32-bit order the recipe needs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zorv_sound/lib.hpp"

namespace zorv_sound {

// Pitches in Hz of a bend at voice time t in seconds.
namespace pitch {
float yoyo_spin(float t);
float leap_buzz(float t);
float lightning_charge(float t);
float siphon_draw(float t);
float shockwave_sweep(float t);
float mortar_whistle(float t);
float mortar_octave(float t);
float taser_attack(float t);
float taser_strike(float t);
float reel_start(float t);
}  // namespace pitch

namespace stream {
float droplet_start(int i);
}
namespace arsenal {
float lava_pop_start(int k);
}
namespace hooks {
float grapple_click(int k);
std::vector<float> ratchet_clicks();
}  // namespace hooks
namespace tactics {
float sparkle_start(int k);
}
namespace tundra {
float ice_shard_start(int i);
std::uint32_t sparkle_step(int i);  // 0 to 6, into the seven-step scale
}  // namespace tundra
namespace volcanic {
bool croak_stifles(float sine);  // the gate: exactly -0.3 passes untouched
float sizzle_start(float start, float span, std::uint32_t count, std::uint32_t i);
float pebble_start(int i);
}  // namespace volcanic
namespace forest {
float puffcap_spore(int i);
}
namespace statuses {
bool chopped(std::size_t segment);  // a muted 1280-sample piece of the paralysis buzz
float lava_bubble_start(int k);
}  // namespace statuses
namespace void_stage {
// A frequency-modulated bell partial written straight into the samples, in 65 levels.
void fm_ping(std::span<float> out, float start, float f, float ratio, float index, const Envelope& e, float gain);
std::size_t fm_ping_samples(const Envelope& e);
float lurker_ping_start(int k);
float shade_gate(std::size_t i);
}  // namespace void_stage

}  // namespace zorv_sound

#pragma once
// Pitch functions and start times that recipes share with their tests: each is the one place
// its formula is written, in the 32-bit order the recipe needs.

#include <vector>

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

}  // namespace zorv_sound

#pragma once
// The general effects that many attacks and board events share: impacts, bursts and streaks,
// and the good-news effects (pickup sparkle, repair crosses, the shield dome). Every
// generator is a pure call that returns its frames in playing order, all of one size.

#include <array>
#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art {

std::vector<Image> pow_frames();        // 3 x 36²: two star sizes, then spokes
std::vector<Image> blast_frames();      // 4 x 40²: fire growing, ring, smoke
std::vector<Image> muzzle_frames();     // 3 x 32²: two flashes, then smoke
std::vector<Image> shell_frames();      // 1 x 16²: a cannon shell
std::vector<Image> puff_frames();       // 3 x 44²: a widening dust ring
std::vector<Image> gust_frames();       // 3 x 44²: wind arcs and speed lines
std::vector<Image> slash_frames();      // 5 x 56²: a sword arc sweeping clockwise
std::vector<Image> rubble_frames();     // 3 x 44²: chunks and dust flying out
std::vector<Image> shockwave_frames();  // 6 x 128²: a flat ring widening

// One 40 by 6 motion smear, white with stepped alphas; every pixel written.
Image smear_image(std::uint32_t seed);
// smear_image for the seeds 3, 10, 17 and 24, in that order.
std::array<Image, 4> smear_images();

std::vector<Image> pickup_frames();        // 5 x 72²: rising sparkles and a dotted ring
std::vector<Image> repair_frames();        // 6 x 72²: rising green crosses
std::vector<Image> shield_up_frames();     // 5 x 112²: the dome rising, with sparkles
Image shield_bubble_image();               // 96²: the standing dome
std::vector<Image> shield_break_frames();  // 4 x 128²: the dome flying apart in shards

}  // namespace zorv_art

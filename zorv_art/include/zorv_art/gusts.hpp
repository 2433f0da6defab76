#pragma once
// Wind: the front of a gust, the twin shells of a wind cannon and looping wind streaks.

#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::gusts {

std::vector<Image> gust_front_frames();   // 4 x 56²: arcs of a front moving right
std::vector<Image> twin_shell_frames();   // 2 x 18²: an oval shell whose band flips
std::vector<Image> wind_streak_frames();  // 4 x 48²: three lanes of streaks, looping

}  // namespace zorv_art::gusts

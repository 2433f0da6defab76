#pragma once
// Moving others: the portal of a swap and the slam of a toss.

#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::displacements {

std::vector<Image> swap_gate_frames();  // 8 x 64²: a portal opening, beaming and closing
std::vector<Image> toss_slam_frames();  // 6 x 80²: an impact star and a dust ring

}  // namespace zorv_art::displacements

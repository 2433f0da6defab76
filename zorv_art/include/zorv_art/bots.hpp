#pragma once
// Robot body pictures built from solids, one builder per robot kind. Each `X_rig()` gives the
// rig a builder fills, in its fixed order; `X()` renders it into the 256 by 256 body picture.

#include "zorv_art/chassis.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::bots {

chassis::Rig laser_rig();
Image laser();

}  // namespace zorv_art::bots

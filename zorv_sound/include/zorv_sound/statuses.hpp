#pragma once
// Status change sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::statuses {

Pcm care_package_pickup();
Pcm lava_form();
Pcm ice_form();
Pcm frozen();
Pcm frozen_shatter();
Pcm frozen_cleared();
Pcm paralyzed();
Pcm paralyzed_cleared();
Pcm angry_up();

}  // namespace zorv_sound::statuses

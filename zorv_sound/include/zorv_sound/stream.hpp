#pragma once
// Water and lava stream sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::stream {

Pcm splash();
Pcm drown();
Pcm lava_burn();

}  // namespace zorv_sound::stream

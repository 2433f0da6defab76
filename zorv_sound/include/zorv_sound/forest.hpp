#pragma once
// Forest creature sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::forest {

Pcm quillhog_fling();
Pcm quillhog_strike();
Pcm quillhog_damage();
Pcm quillhog_destroyed();
Pcm puffcap_puff();
Pcm puffcap_damage();
Pcm puffcap_destroyed();

}  // namespace zorv_sound::forest

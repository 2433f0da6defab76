#pragma once
// Forest creature sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::forest {

// A clatter of quills: n falling triangle ticks with noise snaps, 0.009 s apart plus jitter.
// A count of 0 adds nothing.
void rattle(Mix& mix, float start, std::uint32_t count, float gain);

Pcm quillhog_fling();
Pcm quillhog_strike();
Pcm quillhog_damage();
Pcm quillhog_destroyed();
Pcm puffcap_puff();
Pcm puffcap_damage();
Pcm puffcap_destroyed();

}  // namespace zorv_sound::forest

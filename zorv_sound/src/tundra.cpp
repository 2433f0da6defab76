#include "zorv_sound/tundra.hpp"

namespace zorv_sound::tundra {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm yeti_charge() { return Mix(0.8f).render(0.8f); }
Pcm yeti_strike() { return Mix(0.6f).render(0.85f); }
Pcm yeti_damage() { return Mix(0.45f).render(0.8f); }
Pcm yeti_destroyed() { return Mix(1.65f).render(0.85f); }
Pcm ice_crack() { return Mix(0.8f).render(0.8f); }
Pcm ice_freeze() { return Mix(1.1f).render(0.75f); }
Pcm ice_block_shove() { return Mix(0.4f).render(0.75f); }
Pcm ice_block_damage() { return Mix(0.4f).render(0.8f); }
Pcm ice_block_destroyed() { return Mix(1.2f).render(0.85f); }
Pcm frost_wisp_breath() { return Mix(0.6f).render(0.8f); }
Pcm frost_wisp_freeze() { return Mix(0.6f).render(0.8f); }
Pcm frost_wisp_damage() { return Mix(0.45f).render(0.8f); }
Pcm frost_wisp_destroyed() { return Mix(1.5f).render(0.85f); }
Pcm snow_hare_leap() { return Mix(0.55f).render(0.8f); }
Pcm snow_hare_kick() { return Mix(0.45f).render(0.85f); }
Pcm snow_hare_damage() { return Mix(0.35f).render(0.8f); }
Pcm snow_hare_destroyed() { return Mix(1.1f).render(0.85f); }

}  // namespace zorv_sound::tundra

#include "zorv_sound/statuses.hpp"

namespace zorv_sound::statuses {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm care_package_pickup() { return Mix(0.8f).render(0.75f); }
Pcm lava_form() { return Mix(1.0f).render(0.75f); }
Pcm ice_form() { return Mix(0.9f).render(0.75f); }
Pcm frozen() { return Mix(0.8f).render(0.75f); }
Pcm frozen_shatter() { return Mix(0.75f).render(0.85f); }
Pcm frozen_cleared() { return Mix(0.75f).render(0.75f); }
Pcm paralyzed() { return Mix(0.75f).render(0.75f); }
Pcm paralyzed_cleared() { return Mix(0.55f).render(0.75f); }
Pcm angry_up() { return Mix(0.75f).render(0.8f); }

}  // namespace zorv_sound::statuses

#include "zorv_sound/forest.hpp"

namespace zorv_sound::forest {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm quillhog_fling() { return Mix(0.55f).render(0.8f); }
Pcm quillhog_strike() { return Mix(0.45f).render(0.85f); }
Pcm quillhog_damage() { return Mix(0.4f).render(0.8f); }
Pcm quillhog_destroyed() { return Mix(1.35f).render(0.85f); }
Pcm puffcap_puff() { return Mix(0.65f).render(0.75f); }
Pcm puffcap_damage() { return Mix(0.4f).render(0.75f); }
Pcm puffcap_destroyed() { return Mix(1.35f).render(0.85f); }

}  // namespace zorv_sound::forest

#include "zorv_sound/stream.hpp"

namespace zorv_sound::stream {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm splash() { return Mix(0.75f).render(0.8f); }
Pcm drown() { return Mix(1.3f).render(0.8f); }
Pcm lava_burn() { return Mix(1.2f).render(0.85f); }

}  // namespace zorv_sound::stream

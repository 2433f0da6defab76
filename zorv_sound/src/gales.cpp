#include "zorv_sound/gales.hpp"

namespace zorv_sound::gales {

// Voices still to be written: each sound keeps its final length and peak and renders silence.

Pcm dual_cannon_attack() { return Mix(0.6f).render(0.85f); }
Pcm wind_tunnel_attack() { return Mix(0.7f).render(0.8f); }
Pcm wind_gust() { return Mix(0.85f).render(0.75f); }

}  // namespace zorv_sound::gales

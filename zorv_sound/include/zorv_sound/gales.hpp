#pragma once
// Dual cannon, wind tunnel and gust sounds. Each function renders one effect afresh.

#include "zorv_sound/lib.hpp"

namespace zorv_sound::gales {

Pcm dual_cannon_attack();
Pcm wind_tunnel_attack();
Pcm wind_gust();

}  // namespace zorv_sound::gales

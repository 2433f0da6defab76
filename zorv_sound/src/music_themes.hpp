#pragma once
// The themes `render(Music)` composes itself.

#include "zorv_sound/lib.hpp"

namespace zorv_sound {

Pcm evergreen_title_theme();
Pcm evergreen_battle_theme();
Pcm match_finished_theme();

}  // namespace zorv_sound

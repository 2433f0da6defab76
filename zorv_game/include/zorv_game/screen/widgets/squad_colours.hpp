#pragma once
// A squad's colours as its scheme gives them, with the fallback beyond the scheme list.

#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// A squad's scheme; (coral, mint) beyond the scheme list.
ColorScheme squad_scheme(const State& state, rules::Team squad);
// The primary colour of a squad at alpha 1; coral beyond the scheme list.
engine::ui::Color squad_primary(const State& state, rules::Team squad);

}  // namespace zorv_game::screen

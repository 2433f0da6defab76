#pragma once
// The trailer's scripted pointer. Until the trailer director lands there is no script, so
// there is never a scripted position.

#include <optional>

#include "engine/ui.hpp"

namespace zorv_game::screen::trailer {

// The scripted pointer in physical window px while a trailer script drives it.
inline std::optional<engine::ui::Vec2> pointer() { return std::nullopt; }

}  // namespace zorv_game::screen::trailer

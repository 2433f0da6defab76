#pragma once
// The trailer's scripted pointer, for the code that asks for the pointer position directly
// (slider dispatch, tooltip, menu scrolling) rather than reading the cursor events.

#include <mutex>
#include <optional>

#include "engine/ui.hpp"

namespace zorv_game::screen::trailer {

// The scripted pointer in physical window px; none until the director first moves it, and
// always none without a trailer script.
struct PointerSlot {
    std::mutex lock;
    std::optional<engine::ui::Vec2> at;
};
extern PointerSlot POINTER;

// A copy of the scripted pointer, to use in place of the window's cursor when present.
std::optional<engine::ui::Vec2> pointer();

}  // namespace zorv_game::screen::trailer

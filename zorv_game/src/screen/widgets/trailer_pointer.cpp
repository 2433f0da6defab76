/*
 * Hands out a copy of the scripted pointer position, read under its lock.
 */
#include "zorv_game/screen/widgets/trailer_pointer.hpp"

namespace zorv_game::screen::trailer {

PointerSlot POINTER;

std::optional<engine::ui::Vec2> pointer() {
    const std::lock_guard guard(POINTER.lock);
    return POINTER.at;
}

}  // namespace zorv_game::screen::trailer

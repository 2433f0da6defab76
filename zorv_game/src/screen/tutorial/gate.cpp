#include "zorv_game/screen/tutorial/gate.hpp"

namespace zorv_game::screen::tutorial {

// Outside the tutorial every move passes; the coach's script narrows this once it exists.
bool scripted(const State&, const Move&) { return true; }

}  // namespace zorv_game::screen::tutorial

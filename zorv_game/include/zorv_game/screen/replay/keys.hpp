#pragma once
// The replay's keys. Stand-in until the replay controls land: no key does anything.

#include "engine/window_plugin.hpp"

namespace zorv_game::screen {
struct State;
}

namespace zorv_game::screen::replay {

inline void keys(State&, const engine::Keys&) {}

}  // namespace zorv_game::screen::replay

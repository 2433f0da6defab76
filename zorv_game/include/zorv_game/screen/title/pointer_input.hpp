#pragma once
// The systems that turn presses and keys into actions and board clicks: a press goes through
// the tutorial's gate to the menus' dispatcher first, then to the match's orders.

#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/core/hover.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"

namespace zorv_game::screen {

void pointer_input(engine::ResMut<State> state, title::Navigation navigation, engine::ResMut<Hover> hover,
                   engine::ResMut<HoveredButton> hovered, engine::Res<tutorial::Coach> coach, PointerTargets targets,
                   engine::MessageReader<engine::input::WindowEvent> events, engine::Local<Pointer> pointer);

void board_keys(engine::ResMut<State> state, engine::ResMut<title::Screen> screen, engine::Res<engine::Keys> keys);

}  // namespace zorv_game::screen

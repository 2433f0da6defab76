#pragma once
// The settings page: audio levels, interface switches and, with a profile, the computer
// opponent's defaults.

#include "engine/commands.hpp"
#include "zorv_game/screen/audio.hpp"
#include "zorv_game/screen/demo.hpp"
#include "zorv_game/screen/device.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::title {

engine::Entity settings_sidebar(engine::ChildSpawner& parent, const audio::Mixer& mixer, const online::Online& online,
                                const demo::Demo& demo, const device::BoardLabels& labels);

}  // namespace zorv_game::screen::title

#pragma once
// The sliders' frame system: the pointer, the left button, the keys and the hit tests in, the
// commit out to the menu dispatcher.

#include "engine/input.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::slider {

using TrackNodes = engine::Query<engine::Entity, const SliderTrack&, const engine::ui::ComputedNode&,
                                 const engine::ui::UiGlobalTransform&>;
using PartNodes = engine::Query<const SliderPart&, const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&>;

// Per frame, right after the board's pointer input: gathers the pointer, the left button, the
// keys and the hit tests for `drive_frame` and hands its commit to the menu dispatcher.
// Consumes every keyboard message of the frame through its own reader.
void drive_sliders(engine::Res<engine::Time> time, engine::ResMut<Sliders> sliders, title::Navigation navigation,
                   PointerTargets targets, engine::MessageReader<engine::input::KeyboardInput> keyboard,
                   TrackNodes tracks, PartNodes parts);

}  // namespace zorv_game::screen::slider

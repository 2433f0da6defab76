#pragma once
// Slider widgets. Stand-in until the widget kit's sliders land: the track marker alone.

namespace zorv_game::screen::slider {

// The node that is a slider's track.
struct SliderTrack {};

}  // namespace zorv_game::screen::slider

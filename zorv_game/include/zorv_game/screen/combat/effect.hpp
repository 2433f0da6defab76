#pragma once
// The timed effect node: one layer of a flipbook shown during a window of the volley clock,
// moving along its travel with an optional parabolic lift.

#include <vector>

#include "engine/assets.hpp"
#include "engine/ui.hpp"

namespace zorv_game::screen::combat {

struct Effect {
    std::vector<engine::Handle<engine::Image>> frames;
    engine::ui::Vec2 travel{};  // px over the window
    float start = 0.0f, end = 0.0f;  // visible while start <= K < end
    float arc = 0.0f;                // px of lift at the window's middle
    bool looping = false;            // cycle at 12 frames a second instead of spreading once
    friend bool operator==(const Effect&, const Effect&) = default;
};

}  // namespace zorv_game::screen::combat

#pragma once
// The match screen's frame. Stand-in until the match screen frame lands: the measured strip.

namespace zorv_game::screen::hud {

// The measured width of the strip that holds the action-queue cards; 0 until measured.
struct StripWidth {
    float value = 0.0f;
    friend bool operator==(StripWidth, StripWidth) = default;
};

}  // namespace zorv_game::screen::hud

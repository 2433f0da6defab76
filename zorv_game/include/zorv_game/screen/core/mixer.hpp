#pragma once
// The volume levels, kept apart from the sound side so the menus, the match screen's menu and
// the profile sync set them without reaching up to it.

#include <cstdint>

namespace zorv_game::screen::audio {

// Levels 0 to 10, set by the volume sliders; the sound side only reads them.
struct Mixer {
    std::int8_t music = 7;
    std::int8_t effects = 7;
    friend bool operator==(const Mixer&, const Mixer&) = default;
};

}  // namespace zorv_game::screen::audio

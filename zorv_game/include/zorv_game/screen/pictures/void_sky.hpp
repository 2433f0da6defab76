#pragma once
// The void map's sky as pictures: drifting haze, rising motes and two rift bolts, behind the
// title diorama and the match screen's board. The title animates them.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::title {

inline constexpr std::uint32_t TITLE_MOTES = 120;
inline constexpr std::uint32_t MATCH_MOTES = 40;

// The sky node.
struct VoidSky {
    friend constexpr bool operator==(VoidSky, VoidSky) = default;
};
// The haze drifts across at its speed.
struct Haze {
    float speed = 0, phase = 0;
    friend constexpr bool operator==(Haze, Haze) = default;
};
// The void sky's glowing motes rise from the bottom and sway.
struct Mote {
    float speed = 0, phase = 0, amplitude = 0, frequency = 0;
    friend constexpr bool operator==(Mote, Mote) = default;
};
struct RiftBolt {
    std::uint32_t index = 0;
    friend constexpr bool operator==(RiftBolt, RiftBolt) = default;
};

// frac(d·c) in single precision, d·c first.
float frac_of(std::uint32_t index, float c);

// Three haze images, two hidden rift bolts and `motes` motes under the sky node.
void spawn_void_sky(engine::ChildSpawner& sky, const Sprites& sprites, std::uint32_t motes);

// Where a haze image or a mote is at time t in a sky w by h.
float haze_x(const Haze& haze, float t, float w);
engine::ui::Vec2 mote_at(const Mote& mote, float t, float h);

}  // namespace zorv_game::screen::title

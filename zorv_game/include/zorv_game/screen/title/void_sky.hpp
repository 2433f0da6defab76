#pragma once
// The void map's sky: drifting haze, rising motes and two rift bolts, behind the title
// diorama and the match screen's board.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

inline constexpr std::uint32_t TITLE_MOTES = 120;
inline constexpr std::uint32_t MATCH_MOTES = 40;

// Three haze images, two hidden rift bolts and `motes` motes under the sky node.
void spawn_void_sky(engine::ChildSpawner& sky, const Sprites& sprites, std::uint32_t motes);

// Where a haze image or a mote is at time t in a sky w by h.
float haze_x(const Haze& haze, float t, float w);
engine::ui::Vec2 mote_at(const Mote& mote, float t, float h);

// Moves the haze and motes and flashes the bolts of every void sky, on every page; the size
// comes from the first sky more than 1 px wide.
void animate_void_sky(engine::Res<engine::Time> time, engine::Res<Sprites> sprites,
                      engine::Query<const engine::ui::ComputedNode&, engine::With<VoidSky>> skies,
                      engine::Query<const Haze&, engine::ui::UiTransform&> hazes,
                      engine::Query<const Mote&, engine::ui::UiTransform&> motes,
                      engine::Query<const RiftBolt&, engine::ui::ImageNode&, engine::ui::UiTransform&,
                                    engine::ui::Visibility&> bolts);

}  // namespace zorv_game::screen::title

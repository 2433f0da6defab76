#pragma once
// The void sky's motion: haze, motes and rift bolts move on every page that shows it.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/pictures/void_sky.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

// Moves the haze and motes and flashes the bolts of every void sky, on every page; the size
// comes from the first sky more than 1 px wide.
void animate_void_sky(engine::Res<engine::Time> time, engine::Res<Sprites> sprites,
                      engine::Query<const engine::ui::ComputedNode&, engine::With<VoidSky>> skies,
                      engine::Query<const Haze&, engine::ui::UiTransform&> hazes,
                      engine::Query<const Mote&, engine::ui::UiTransform&> motes,
                      engine::Query<const RiftBolt&, engine::ui::ImageNode&, engine::ui::UiTransform&,
                                    engine::ui::Visibility&> bolts);

}  // namespace zorv_game::screen::title

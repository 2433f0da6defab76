#pragma once
// The title backdrop's map and its weather: the map follows the live demonstration, the
// lobby's map or the session's title map, and the particles move by closed formulas of time.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

// The map the backdrop shows on the page.
std::uint8_t backdrop_map(Screen page, const demo::Demo& demo, const State& state, const online::Online& online);

// What a map change rewrites: the backdrops, the vignettes, the cloud shadows' visibility and
// the weather and void sky layers.
struct BackdropParts {
    using Params = engine::Params<engine::Query<Backdrop&, engine::ui::ImageNode&>,
                                  engine::Query<engine::ui::ImageNode&, engine::With<Vignette>>,
                                  engine::Query<engine::ui::Visibility&, engine::With<CloudShadow>>,
                                  engine::Query<engine::Entity, engine::With<Weather>>,
                                  engine::Query<engine::Entity, engine::With<VoidSky>>>;
    engine::Query<Backdrop&, engine::ui::ImageNode&> backdrops;
    engine::Query<engine::ui::ImageNode&, engine::With<Vignette>> vignettes;
    engine::Query<engine::ui::Visibility&, engine::With<CloudShadow>> clouds;
    engine::Query<engine::Entity, engine::With<Weather>> weather;
    engine::Query<engine::Entity, engine::With<VoidSky>> skies;
};

// On a map change: the new lowland and vignette, the clouds hidden over the void stage, the
// weather and the void sky respawned; nothing while the map agrees.
void refresh_backdrop(engine::Commands commands, engine::Res<Screen> page, engine::Res<demo::Demo> demo,
                      engine::Res<State> state, engine::Res<online::Online> online, engine::Res<Sprites> sprites,
                      BackdropParts parts);

// A cloud shadow's left edge at time t over a layer w wide: across and round again.
float cloud_x(const CloudShadow& cloud, float t, float w);
void drift_clouds(engine::Res<engine::Time> time,
                  engine::Query<const engine::ui::ComputedNode&, engine::With<TitleRoot>> roots,
                  engine::Query<const CloudShadow&, engine::ui::UiTransform&> clouds);

// Where a particle is at time t in a layer of height h.
engine::ui::Vec2 rain_at(const Raindrop& drop, float t, float h);
engine::ui::Vec2 ash_at(const Ash& ash, float t, float h);

void animate_rain(engine::Res<engine::Time> time,
                  engine::Query<const engine::ui::ComputedNode&, engine::With<TitleRoot>> roots,
                  engine::Query<const Raindrop&, engine::ui::UiTransform&> drops);
void animate_ash(engine::Res<engine::Time> time,
                 engine::Query<const engine::ui::ComputedNode&, engine::With<TitleRoot>> roots,
                 engine::Query<const Ash&, engine::ui::UiTransform&> flakes);

// The flash layer's colour over the map at time t: double flashes over the forest, a cold glow
// over the tundra, the rift's violet flash over the void stage, nothing over the volcano.
engine::ui::Color overlay_colour(std::uint8_t map, float t);
void flash_lightning(engine::Res<engine::Time> time, engine::Query<const Backdrop&> backdrops,
                     engine::Query<engine::ui::BackgroundColor&, engine::With<Lightning>> overlays);

// A rift bolt's flash: its frame of n and its left edge in a layer w wide, while it shows.
struct BoltFlash {
    std::size_t frame = 0;
    float x = 0.0f;
    friend constexpr bool operator==(BoltFlash, BoltFlash) = default;
};
std::optional<BoltFlash> bolt_flash(std::uint32_t bolt, float t, float w, std::size_t frames);

}  // namespace zorv_game::screen::title

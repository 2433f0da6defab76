/*
 * Picks the map picture behind the menu pages and moves the weather in front of it.
 * refresh_backdrop compares the map chosen by backdrop_map with the one stored in the Backdrop
 * components, and on a change it swaps pictures and rebuilds the weather and sky layers. The
 * stored map then drives flash_lightning, so the flashes follow the picture that is shown. The
 * particle systems compute positions from elapsed time alone and keep no state between frames, and
 * they wait until title_size reports a laid-out title root.
 */
#include "zorv_game/screen/title/backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/saturate.hpp"

#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/void_sky.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;

std::uint8_t backdrop_map(Screen page, const demo::Demo& demo, const State& state, const online::Online& online) {
    const bool home = page == Screen::Title || page == Screen::SignIn || page == Screen::JoinLobby ||
                      page == Screen::Settings;
    // A running demonstration decides the map only while its match is still the one held in State.
    // staged_for in the demo board code tests the same condition, and the two must agree or the
    // board would stand before another map's backdrop.
    if (demo.switched_on && home && demo.match_number && *demo.match_number == state.number)
        return static_cast<std::uint8_t>(state.match.map);
    const auto title_map = static_cast<std::uint8_t>(online.last_map);
    if (page == Screen::Lobby)
        if (const auto* current = online.current_lobby()) {
            const auto choice = zorv_rules::wire::parse_map_choice(current->map.id);
            // An id that does not parse gives map 0, whereas a random choice keeps the last map
            // played, because there is no single map to show yet.
            if (!choice) return 0;
            return choice->is_random() ? title_map : static_cast<std::uint8_t>(*choice->value);
        }
    return title_map;
}

void refresh_backdrop(engine::Commands commands, engine::Res<Screen> page, engine::Res<demo::Demo> demo,
                      engine::Res<State> state, engine::Res<online::Online> online, engine::Res<Sprites> sprites,
                      BackdropParts parts) {
    const std::uint8_t map = backdrop_map(*page, *demo, *state, *online);
    bool changed = false;
    for (auto [backdrop, image] : parts.backdrops) {
        // Backdrops already on this map are skipped, so in a frame without a change nothing is
        // written and the layers below keep their running particles.
        if (backdrop->map == map) continue;
        backdrop.write().map = map;
        // Only the picture lookup falls back to entry 0 for a map of 4 or more. The component
        // keeps the raw number, otherwise the comparison above would report a change every frame.
        image.write().image = sprites->maps[map < 4 ? map : 0].lowland;
        changed = true;
    }
    if (!changed) return;
    const bool void_map = map == 3;
    const ImageHandle vignette = void_map ? sprites->void_vignette : sprites->vignette;
    for (auto image : parts.vignettes)
        if (image->image != vignette) image.write().image = vignette;
    for (auto visibility : parts.clouds)
        visibility.set_if_neq(void_map ? ui::Visibility::Hidden : ui::Visibility::Inherited);
    for (const engine::Entity layer : parts.weather) {
        auto layer_commands = commands.entity(layer);
        // The old particles go before the new ones are spawned, or rain from one map would mix
        // with ash from another.
        layer_commands.despawn_descendants();
        layer_commands.with_children([&](engine::ChildSpawner& spawner) { spawn_weather(spawner, map); });
    }
    for (const engine::Entity layer : parts.skies) {
        auto layer_commands = commands.entity(layer);
        layer_commands.despawn_descendants();
        // Sky layers are emptied for all maps but refilled only for map 3.
        if (void_map)
            layer_commands.with_children([&](engine::ChildSpawner& spawner) { spawn_void_sky(spawner, *sprites, TITLE_MOTES); });
    }
}

// Wraps over the width plus 560, so a cloud enters from fully 560 left of the edge and leaves at
// the right edge. With w = 1280 the cycle is 1840 long and x runs from -560 up to 1280.
float cloud_x(const CloudShadow& cloud, float t, float w) { return std::fmod(t * cloud.speed + cloud.phase, w + 560.0f) - 560.0f; }

ui::Vec2 rain_at(const Raindrop& drop, float t, float h) {
    const float v = std::fmod(t * drop.speed + drop.phase, h + 60.0f);
    // The sideways shift is tied to the fall, which gives all drops the same slant whatever their
    // speed: after falling 100 a drop has moved 22 across.
    return {0.22f * v, v};
}

ui::Vec2 ash_at(const Ash& ash, float t, float h) {
    float v = std::fmod(t * ash.speed + ash.phase, h + 20.0f);
    // Rising flakes run the same cycle mirrored, starting at h + 20 and ending near 0.
    if (ash.rising) v = (h + 20.0f) - v;
    return {std::round(std::sin(ash.phase + t * ash.frequency) * ash.amplitude + v * ash.drift), std::round(v)};
}

namespace {

template <class P, class At>
void move_all(float t, std::optional<ui::Vec2> size, engine::Query<const P&, ui::UiTransform&>& nodes, At at) {
    if (!size) return;
    for (auto [particle, transform] : nodes) {
        // Works on a copy so that scale and other transform values survive and an unchanged
        // position causes no write. Only the height reaches the position function, since rain and
        // ash wrap vertically.
        ui::UiTransform moved = *transform;
        moved.translation = at(particle, t, size->y);
        transform.set_if_neq(moved);
    }
}

}  // namespace

void animate_rain(engine::Res<engine::Time> time,
                  engine::Query<const ui::ComputedNode&, engine::With<TitleRoot>> roots,
                  engine::Query<const Raindrop&, ui::UiTransform&> drops) {
    move_all(time->elapsed_secs(), title_size(roots), drops, rain_at);
}

void drift_clouds(engine::Res<engine::Time> time, engine::Query<const ui::ComputedNode&, engine::With<TitleRoot>> roots,
                  engine::Query<const CloudShadow&, ui::UiTransform&> clouds) {
    const auto size = title_size(roots);
    if (!size) return;
    const float t = time->elapsed_secs();
    for (auto [cloud, transform] : clouds) {
        ui::UiTransform moved = *transform;
        moved.translation = {cloud_x(cloud, t, size->x), 0.0f};
        transform.set_if_neq(moved);
    }
}

void animate_ash(engine::Res<engine::Time> time, engine::Query<const ui::ComputedNode&, engine::With<TitleRoot>> roots,
                 engine::Query<const Ash&, ui::UiTransform&> flakes) {
    move_all(time->elapsed_secs(), title_size(roots), flakes, ash_at);
}

ui::Color overlay_colour(std::uint8_t map, float t) {
    switch (map) {
        case 0: {
            const float d = std::fmod(t, 9.0f);
            // A double flash at the start of each 9 second cycle: strong until 0.07 s, dark until
            // 0.14 s, weaker until 0.2 s, then nothing.
            const float alpha = d < 0.07f ? 0.22f : (d >= 0.14f && d < 0.2f) ? 0.12f : 0.0f;
            return {0.92f, 0.96f, 1.0f, alpha};
        }
        case 2: {
            const float d = std::fmod(t, 8.0f);
            const float v = d < 1.5f ? d / 1.5f : std::max(1.0f - 0.5f * (d - 1.5f), 0.0f);
            // The glow rises for 1.5 s and fades over the next 2 s, in steps of a sixth. At d =
            // 0.75, v is 0.5, which gives 3/6 of 0.16, so alpha 0.08.
            return {0.9f, 0.95f, 1.0f, std::round(6.0f * v) / 6.0f * 0.16f};
        }
        case 3: {
            // These two offsets are the start times bolt_flash computes for bolts 0 and 1. Change
            // them together, or the screen will light up without its bolt.
            const bool flash = std::fmod(t + 2.0f, 7.0f) < 0.12f || std::fmod((t + 3.3f) + 2.0f, 7.0f) < 0.12f;
            return {0.62f, 0.42f, 1.0f, flash ? 0.07f : 0.0f};
        }
        default: return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void flash_lightning(engine::Res<engine::Time> time, engine::Query<const Backdrop&> backdrops,
                     engine::Query<ui::BackgroundColor&, engine::With<Lightning>> overlays) {
    const auto backdrop = backdrops.single();
    if (!backdrop) return;
    const ui::BackgroundColor colour{overlay_colour(backdrop->map, time->elapsed_secs())};
    for (auto overlay : overlays) overlay.set_if_neq(colour);
}

// Gives the picture frame and horizontal place of a bolt, or nothing outside the first 0.7 s of
// its 7 second cycle. The result depends on the arguments alone, so repeated calls during one
// strike agree.
std::optional<BoltFlash> bolt_flash(std::uint32_t bolt, float t, float w, std::size_t frames) {
    const float k = static_cast<float>(bolt);
    const float when = 3.3f * k + t + 2.0f;
    const float x = std::fmod(when, 7.0f);
    if (!(x < 0.7f) || frames == 0) return std::nullopt;
    const auto n = static_cast<float>(frames);
    // With 7 frames, x = 0.35 gives 3.5 and so frame 3. The cap keeps rounding just below 0.7 from
    // reaching one past the last frame.
    const auto frame = std::min(static_cast<std::size_t>(std::floor(n * x / 0.7f)), frames - 1);
    // The cycle number is constant for the whole strike, so the hashed position stays put while
    // the frames play and changes with the next strike.
    const std::uint32_t cycle = engine::saturating_cast<std::uint32_t>(when / 7.0f);
    std::uint32_t h = (cycle * 0x27D4EB2Du) ^ (bolt * 0x165667B1u) ^ 0xC8689343u;
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    const std::uint32_t r = (h ^ (h >> 13)) & 0xFFFFu;
    // The low 16 bits become a fraction below 1 of the width less 192. For r = 32768 and w = 1280
    // that is half of 1088, so 544; a window narrower than 192 gives 0.
    return BoltFlash{frame, std::round(static_cast<float>(r) / 65536.0f * std::max(w - 192.0f, 0.0f))};
}

}  // namespace zorv_game::screen::title

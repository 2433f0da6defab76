/*
 * Draws the game's sprites in code, pixel by pixel, and puts them in the world before the title
 * scene is spawned. Tiles, rims, flag bases and streams all come from one 88 by 44 diamond test,
 * recoloured or shrunk, while plateaus are traced from the board's size. Stream frames and
 * plateaus are made on first request and kept by key, so later requests reuse the stored image.
 * setup ties it together: asset stores first, then the sprites, then the scene that reads them.
 */
#include "zorv_game/screen/sprites.hpp"

#include <algorithm>
#include <cmath>

#include "engine/fonts.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/board/geometry.hpp"
#include "zorv_game/screen/title/demo_board.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_rules/palette.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Multiplies each channel, rounds and clamps to a byte: 132 at 0.88 is 116.16 and becomes 116,
// while a factor that passes 255 stops there instead of wrapping.
Rgb scaled(Rgb c, float f) {
    Rgb out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(c[i] * f), 0L, 255L));
    return out;
}

// Map numbers above 3 share the last tone, so the lookup stays inside the table.
Rgb ground_tone(std::uint8_t map) { return zorv_rules::palette::GROUND_COLORS[std::min<std::size_t>(map, 3)]; }

// The tile diamond: half-width 42 and half-height 22 about the image centre.
bool in_diamond(std::uint32_t px, std::uint32_t py, float shrink = 0.0f) {
    // Adding 0.5 measures from the pixel's centre, which keeps the shape symmetric: in row 0 just
    // pixels 43 and 44 are inside. The shrink comes off the half-width in full and off the
    // half-height by half.
    const float dx = std::fabs(static_cast<float>(px) + 0.5f - 44.0f);
    const float dy = std::fabs(static_cast<float>(py) + 0.5f - 22.0f);
    return dx / (42.0f - shrink) + dy / (22.0f - shrink * 0.5f) <= 1.0f;
}

// Four bytes per pixel, row by row. There is no bounds check, so callers must keep x and y inside
// the image.
void put(engine::Image& image, std::uint32_t x, std::uint32_t y, Rgb c, std::uint8_t a = 255) {
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    image.rgba[at] = c[0], image.rgba[at + 1] = c[1], image.rgba[at + 2] = c[2], image.rgba[at + 3] = a;
}

engine::Image diamond(Rgb c, float shrink = 0.0f) {
    engine::Image image = engine::Image::filled(88, 44, 0, 0, 0, 0);
    for (std::uint32_t y = 0; y < 44; ++y)
        for (std::uint32_t x = 0; x < 88; ++x)
            if (in_diamond(x, y, shrink)) put(image, x, y, c);
    return image;
}

// The diamond reduced to its one-pixel rim.
engine::Image ring() {
    engine::Image image = engine::Image::filled(88, 44, 0, 0, 0, 0);
    for (std::uint32_t y = 0; y < 44; ++y)
        for (std::uint32_t x = 0; x < 88; ++x) {
            if (!in_diamond(x, y)) continue;
            // The border tests come first: x and y are unsigned, and x - 1 or y - 1 at 0 would
            // wrap to a huge number.
            const bool edge = x == 0 || y == 0 || x == 87 || y == 43 || !in_diamond(x - 1, y) || !in_diamond(x + 1, y) ||
                              !in_diamond(x, y - 1) || !in_diamond(x, y + 1);
            if (edge) put(image, x, y, {255, 255, 255});
        }
    return image;
}

// The plateau of an a x b board: its top face and the cliff below the lowest cells.
engine::Image plateau(std::uint8_t map, std::uint8_t a, std::uint8_t b) {
    const rules::Size size{static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
    const ui::Vec2 field = field_size(size);
    const ui::Vec2 origin = board_origin(size);
    const auto width = static_cast<std::uint32_t>(std::ceil(field.x));
    const auto height = static_cast<std::uint32_t>(std::ceil(field.y));
    engine::Image image = engine::Image::filled(width, height, 0, 0, 0, 0);
    const Rgb top = scaled(ground_tone(map), 0.72f), cliff = scaled(ground_tone(map), 0.42f);
    // A cell is two half-cells wide and its centre sits at an even number, so the top face runs
    // from -1 to 2a - 1 along u and from -1 to 2b - 1 along v.
    const float cells_x = 2.0f * static_cast<float>(a) - 1.0f, cells_y = 2.0f * static_cast<float>(b) - 1.0f;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // In half-cell units: u = x + y of the cell grid, v = y - x; a drop t moves both down.
            const float p = (static_cast<float>(x) + 0.5f - origin.x) / 42.0f;
            const float q = (static_cast<float>(y) + 0.5f - origin.y) / 22.0f;
            const float u = p + q, v = q - p;
            // low is the smallest drop that brings this pixel under the top face, and high the
            // largest before it leaves the far edge or the 92 pixel cliff ends. On an 8 by 8
            // board, u = 16 and v = 10 give low 1 and high about 4.18, so the pixel is cliff; u =
            // 20 gives low 5 and the pixel stays clear.
            const float low = std::max({u - cells_x, v - cells_y, 0.0f});
            const float high = std::min({u + 1.0f, v + 1.0f, 92.0f / 22.0f});
            if (low > high) continue;
            put(image, x, y, low == 0.0f ? top : cliff);
        }
    return image;
}

constexpr std::uint8_t kWater = 1, kLava = 2, kIce = 3;

// Returns 0 for a tile without a stream. The other results index kStreamTones, whose first entry
// only fills that slot.
std::uint8_t stream_kind(rules::Tile tile) {
    switch (tile.variant) {
        case rules::Tile::Water: return kWater;
        case rules::Tile::Lava: return kLava;
        case rules::Tile::Ice: return kIce;
        default: return 0;
    }
}

constexpr Rgb kStreamTones[] = {{0, 0, 0}, {64, 132, 196}, {226, 104, 40}, {196, 226, 240}};

}  // namespace

MapArt MapArt::placeholder(engine::Assets<engine::Image>& images, std::uint8_t map) {
    MapArt art;
    const Rgb tone = ground_tone(map);
    // One small flat image serves as lowland, preview and backdrop; all three hold the same
    // handle.
    art.lowland = images.add(engine::Image::filled(4, 4, tone[0], tone[1], tone[2], 255));
    art.preview = art.lowland;
    art.backdrop = art.lowland;
    // Slightly different shades per variant, so the variant index shows on the board.
    for (std::size_t v = 0; v < art.tiles.size(); ++v) art.tiles[v] = images.add(diamond(scaled(tone, 0.94f + 0.02f * static_cast<float>(v)), 0.5f));
    // The slots do not follow the kind numbers: lava is kind 2 in slot 0, and ice is kind 3 in
    // slot 1.
    art.streams[0] = images.add(diamond(kStreamTones[kLava]));
    art.streams[1] = images.add(diamond(kStreamTones[kIce]));
    return art;
}

// The base image is the parent, and the two team colour layers are children stretched over it.
// Each layer carries the look's alpha in its own tint, so a faded squad needs all three set.
engine::EntityCommands SquadArt::spawn(engine::ChildSpawner& spawner, const SquadLook& look, ui::Node node) const {
    const auto tint = [&](const std::array<float, 3>& rgb) { return ui::Color::srgb(rgb[0], rgb[1], rgb[2], look.alpha); };
    auto made = spawner.spawn(std::move(node), ui::ImageNode{.image = base, .tint = ui::kWhite.with_alpha(look.alpha)});
    made.with_children([&](engine::ChildSpawner& layers) {
        ui::Node fill;
        fill.position = engine::layout::PositionType::Absolute;
        fill.width = engine::layout::percent(100.0f);
        fill.height = engine::layout::percent(100.0f);
        layers.spawn(fill, ui::ImageNode{.image = primary, .tint = tint(look.scheme.primary.rgb)});
        layers.spawn(fill, ui::ImageNode{.image = secondary, .tint = tint(look.scheme.secondary.rgb)});
    });
    return made;
}

void Sprites::spawn_falls(engine::ChildSpawner&, std::uint8_t, std::uint8_t, std::uint8_t, std::span<const rules::Tile>) const {}

StreamArt Streams::art(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                       std::span<const rules::Tile> tiles) {
    auto cells = std::make_shared<std::vector<StreamCell>>();
    for (std::uint8_t y = 0; y < height; ++y)
        for (std::uint8_t x = 0; x < width; ++x) {
            const std::size_t at = std::size_t{y} * width + x;
            // A tile list shorter than width times height is accepted; cells past its end count as
            // having no stream.
            const std::uint8_t kind = at < tiles.size() ? stream_kind(tiles[at]) : 0;
            if (kind == 0) continue;
            auto& frames = frames_by_kind[{map, kind}];
            // Frames are made once for each map and kind, then shared by later cells and later
            // calls.
            if (frames.empty()) {
                // Two shades a frame apart, so the flow shows.
                frames.push_back(images.add(diamond(kStreamTones[kind])));
                frames.push_back(images.add(diamond(scaled(kStreamTones[kind], 0.88f))));
            }
            cells->push_back({{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)}, frames});
        }
    return cells;
}

Plateau Plateaus::ground(engine::Assets<engine::Image>& store, std::uint8_t map, std::uint8_t a, std::uint8_t b) {
    // try_emplace inserts an empty handle only for a new key, so the costly drawing runs once per
    // map and size.
    auto [at, fresh] = images.try_emplace({map, a, b});
    if (fresh) at->second = store.add(plateau(map, a, b));
    return {at->second, a, b, map};
}

Sprites placeholder_sprites(engine::Assets<engine::Image>& images, engine::Assets<engine::Font>& fonts) {
    Sprites sprites;
    for (std::uint8_t map = 0; map < sprites.maps.size(); ++map) sprites.maps[map] = MapArt::placeholder(images, map);
    sprites.tile_fill = images.add(diamond({255, 255, 255}));
    sprites.tile_ring = images.add(ring());
    // The growing shrink nests the three layers: half-sizes are 22 by 12, then 16 by 9, then 8 by
    // 5. The two upper ones are white so that the tint in SquadArt::spawn decides their colour.
    sprites.flag_base.base = images.add(diamond({90, 90, 96}, 20.0f));
    sprites.flag_base.primary = images.add(diamond({255, 255, 255}, 26.0f));
    sprites.flag_base.secondary = images.add(diamond({255, 255, 255}, 34.0f));
    const auto bytes = [](std::span<const unsigned char> b) { return std::vector<std::uint8_t>(b.begin(), b.end()); };
    sprites.display_font = fonts.add(engine::Font{"Pixelify Sans", bytes(engine::fonts::pixelify_sans())});
    sprites.mono_font = fonts.add(engine::Font{"Departure Mono", bytes(engine::fonts::departure_mono())});
    return sprites;
}

void setup(engine::World& world) {
    // The stores are created only when absent, so images and fonts added earlier are kept.
    if (!world.contains_resource<engine::Assets<engine::Image>>()) world.init_resource<engine::Assets<engine::Image>>();
    if (!world.contains_resource<engine::Assets<engine::Font>>()) world.init_resource<engine::Assets<engine::Font>>();
    auto& images = world.resource_mut<engine::Assets<engine::Image>>().write();
    auto& fonts = world.resource_mut<engine::Assets<engine::Font>>().write();
    world.insert_resource(placeholder_sprites(images, fonts));
    // 19: the title scene with map 0; restage_demo_board fills its stage once the match is shown.
    digitize::ensure_frames(world);
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    // Reads the Sprites and SceneFrames resources, so both must be in the world by now. The
    // commands are only recorded here; the apply below carries them out.
    title::spawn_title(commands, world.resource<Sprites>(), world.resource<digitize::SceneFrames>(), 0);
    queue.apply(world);
}

}  // namespace zorv_game::screen

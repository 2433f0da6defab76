#pragma once
// The sprite bank: every picture made at start-up, as image handles held for the whole run,
// and the two caches that make a board's stream and plateau art the first time it is shown.

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "engine/handle.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/lib.hpp"
#include "zorv_art/stream.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/pictures/effect.hpp"
#include "zorv_game/screen/pictures/tree_symbols.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

using ImageHandle = engine::Handle<engine::Image>;
using engine::ui::ImageId;

inline constexpr std::size_t ROBOT_KINDS = 39;

namespace art {

// The image store and its settings table, reached together: every generated picture becomes an
// image asset here.
struct AddArt {
    engine::Assets<engine::Image>& images;
    engine::render::ImageSettingsTable& settings;
    // When set, each picture is added plain and its handle kept here for pack_all; otherwise
    // each is packed as it is added.
    std::vector<ImageHandle>* to_pack = nullptr;

    // Moves the pixels into a new 8-bit sRGB asset (no copy), repeat addressing when the
    // picture wraps, clamp otherwise.
    ImageHandle art(zorv_art::Image image) const;
    // Every frame in order; the handles keep that order.
    std::vector<ImageHandle> art(std::vector<zorv_art::Image> frames) const;
};

// The same move for a picture that never wraps (the caches' tiles and plateaus), whose clamp
// addressing is the settings table's default; a wrapping picture stops.
ImageHandle add_clamped(engine::Assets<engine::Image>& images, zorv_art::Image image);

// Packs the pictures the handles name on `threads` threads, the largest first: the same
// assets as packing each one as it was added.
void pack_all(engine::Assets<engine::Image>& images, std::span<const ImageHandle> handles, unsigned threads);

}  // namespace art


// A flipbook of two-layer frames: a layer whose every frame is blank has no handles, any other
// is registered whole. An empty list stops.
combat::Flipbook layered_flipbook(const art::AddArt& add, std::vector<zorv_art::Layers> frames);

struct Icons {
    ImageId health, move, attack, push, repair, coin, energy;
    ImageId chevron, chevron_up;
    std::array<ImageId, 3> stars;  // empty, half, full
    std::array<ImageId, 2> locks;  // closed, open
    ImageId sparkle, shield, angry, burn, frozen, paralyzed;
    tree::Symbols symbols;
};

// The art of one biome: 0 grassland (the evergreen forest, map 0), 1 volcanic, 2 tundra, 3 void.
struct MapArt {
    ImageHandle lowland{}, preview{}, backdrop{};
    std::array<ImageHandle, 8> tiles{};    // by terrain variant
    std::array<ImageHandle, 2> streams{};  // a lone lava tile's first frame, then an ice tile's

    static MapArt make(const art::AddArt& add, std::uint8_t biome);
    // Registers the pictures zorv_art::bank::map_pictures made, in their order.
    static MapArt from_pictures(const art::AddArt& add, std::vector<zorv_art::Image> pictures);
};

// The colour treatments of squad objects and unit figures, by shade: the sRGB colour a layer is
// drawn toward, and how far (0 plain, 1 darker, 2 toward dark green-blue, 3 lighter).
struct ShadeMix {
    engine::ui::Color target;
    float factor;
};
inline constexpr std::array<ShadeMix, 4> SHADE_MIXES{{
    {{0, 0, 0, 1}, 0.0f},
    {{0, 0, 0, 1}, 0.38f},
    {{0.035f, 0.10f, 0.09f, 1}, 0.55f},
    {{1, 1, 1, 1}, 0.45f},
}};

// How a squad object is coloured: its scheme, opacity and shade (SHADE_MIXES).
struct SquadLook {
    palette::ColorScheme scheme{};
    float alpha = 1.0f;
    std::uint8_t shade = 0;
};

// A squad-coloured object in three layers: untinted base, primary-tinted, secondary-tinted.
struct SquadArt {
    ImageHandle base{}, primary{}, secondary{};

    static SquadArt make(const art::AddArt& add, std::array<zorv_art::Image, 3> layers);
    // Spawns the base node in `node` under the spawner's parent and the two tinted layers under
    // it; returns the base node.
    engine::EntityCommands spawn(engine::ChildSpawner& spawner, const SquadLook& look, engine::ui::Node node) const;
};

// A health bar picture pair for one maximum and current health.
struct HealthBarArt {
    std::uint8_t maximum = 0, current = 0;
    ImageHandle fill{}, overlay{};  // the fill takes the bar colour; the overlay (the frame) is drawn white
};

// The side-0 and side-1 frames of a fall or source.
using FlowPair = std::array<std::vector<ImageHandle>, 2>;
// By biome, then stream slot (ground, water, lava, ice, abyss).
using FlowTable = std::array<std::array<std::optional<FlowPair>, 5>, 4>;

// The picture of a terrain obstacle, and the frames to animate when it has them.
struct Obstacle {
    engine::ui::ImageNode image{};
    std::optional<std::pair<std::vector<ImageHandle>, float>> frames;  // frames, rate
};

struct Sprites {
    std::array<ImageId, ROBOT_KINDS> bodies{};   // by robot kind
    std::array<ImageId, ROBOT_KINDS> accents{};  // the team-tint layer by robot kind
    std::array<ImageId, ROBOT_KINDS> silhouettes{};
    std::array<std::vector<ImageHandle>, ROBOT_KINDS> angry_auras{};  // four frames each
    std::array<ImageHandle, 4> smears{};
    std::vector<std::pair<ImageHandle, ImageHandle>> creatures;  // (body, accent) by creature kind
    std::array<MapArt, 4> maps{};
    ImageHandle cloud_shadow{}, vignette{}, void_vignette{}, void_haze{};
    std::vector<ImageHandle> rift_lightning;
    ImageHandle tile_fill{};  // the filled 88 x 44 diamond
    ImageHandle tile_ring{};  // its rim
    std::vector<HealthBarArt> health_bars;  // by maximum, then current
    combat::EffectArt effects;
    std::array<ImageHandle, 2> boulders{}, volcanic_rocks{}, ice_blocks{};  // whole, damaged
    std::array<std::vector<ImageHandle>, 2> crystals{};
    std::array<std::array<std::vector<ImageHandle>, 2>, 2> tile_effects{};  // [variant][body, accent]
    std::array<std::vector<ImageHandle>, 2> tile_effect_pips{};  // [variant][n - 1]
    std::array<std::vector<ImageHandle>, 16> area_tiles{};          // by edge mask
    std::array<std::vector<ImageHandle>, 2> area_pennants{};
    std::vector<ImageHandle> burn;
    ImageHandle shield_bubble{}, frozen{};
    std::vector<ImageHandle> paralyzed;
    ImageHandle boots{}, shield_item{}, care_package{}, payload{}, payload_unshadowed{};
    SquadArt flag{}, carried_flag{}, flag_base{}, tower{};
    std::array<ImageHandle, 4> wades{};
    FlowTable falls{}, sources{};
    Icons icons{};

    // Kinds 0 to 3 (boulder, volcanic rock, ice block, void crystal); index 1 when damaged.
    Obstacle obstacle(std::uint8_t kind, bool damaged) const;

    // The falls below the board's two far edges and the sources above its two near edges.
    void spawn_falls(engine::ChildSpawner& spawner, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                     std::span<const rules::Tile> tiles) const;
};

// The stream kind of a board tile: ground 0, water 1, lava 2, ice 3, flag base 0, abyss 4.
std::uint8_t stream_kind(rules::Tile tile);

// A stream cell of a board layout with its animation frames (at least one).
struct StreamCell {
    rules::Pos cell{};
    std::vector<ImageHandle> frames;
};
using StreamArt = std::shared_ptr<const std::vector<StreamCell>>;

struct Streams {
    static constexpr std::size_t kKeep = 256;  // above this many tiles a new board prunes the rest
    std::unordered_map<zorv_art::stream::StreamTile, std::vector<ImageHandle>> frames;

    // The stream cells of that layout, each with its frames, made the first time they are asked for.
    StreamArt art(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                  std::span<const rules::Tile> tiles);
};

struct Plateau {
    ImageHandle image{};
    std::uint8_t a = 0, b = 0, map = 0;
};

struct Plateaus {
    using Key = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;  // (map, a, b)
    std::map<Key, ImageHandle> images;
    // One ground being made on another thread (the title's first board's), taken when asked for.
    struct Ahead {
        Key key;
        std::shared_ptr<std::future<zorv_art::Image>> image;
    };
    std::optional<Ahead> ahead;

    // The ground image of an a x b board, made once per key.
    Plateau ground(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t a, std::uint8_t b);
};

// Plateaus whose ground of map `map`'s a x b board is made from now on on a thread of its own,
// while the window and its renderer come up.
Plateaus ground_ahead(std::uint8_t map, std::uint8_t a, std::uint8_t b);

// Registers the start-up list's results (zorv_art::bank::startup_list) in list order.
Sprites register_sprites(const art::AddArt& add, std::vector<zorv_art::bank::Slot> slots);

// The start-up list's pictures, generated on worker threads from the moment the program starts
// (while the window and its renderer come up); setup takes them when the resource is there and
// generates them itself otherwise. Registration stays in setup, in list order.
struct PicturesAhead {
    std::shared_ptr<std::future<std::vector<zorv_art::bank::Slot>>> slots;
};
PicturesAhead generate_pictures_ahead();

// Every start-up picture, generated from the fixed list on `threads` workers.
std::vector<zorv_art::bank::Slot> generate_slots(unsigned threads);

}  // namespace zorv_game::screen

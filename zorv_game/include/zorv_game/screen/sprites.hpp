#pragma once
// The sprite bank: every picture made at start-up, as image handles held for the whole run.
// Declared so far are the fields the board and the widget kit read (the map art, the tile
// masks, the squad-coloured flag base, the robot bodies and tint layers, the icons, the two
// fonts) and the caches of stream and plateau art; the start-up step that fills the bank
// completes the record. Until the picture generators
// are wired in, `setup` fills it with plain placeholder pictures of the right sizes (flat
// diamonds in each map's ground tone, a white diamond and its rim, a darker plateau), so the
// board runs with plain but visible pictures.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets.hpp"
#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

using ImageHandle = engine::Handle<engine::Image>;
using engine::ui::ImageId;

inline constexpr std::size_t ROBOT_KINDS = 39;

namespace combat {

// The frames of one animation.
struct Flipbook {
    std::vector<ImageHandle> frames;   // body frames, in play order
    std::vector<ImageHandle> accents;  // tint-layer frames beside them, or none
    float size = 0.0f;                 // the first frame's width: the side of the square node
    friend bool operator==(const Flipbook&, const Flipbook&) = default;
};

// The effect animations the board plays. Stand-in until the effect art lands: the few the
// board layer reads.
struct EffectArt {
    Flipbook wind_streak, thaw, discharge, douse, steam, ignite, repair, pickup;
};

}  // namespace combat

struct Icons {
    ImageId health, move, attack, push, repair, coin, energy;
    ImageId chevron, chevron_up;
    std::array<ImageId, 3> stars;  // empty, half, full
    std::array<ImageId, 2> locks;  // closed, open
    ImageId sparkle, shield, angry, burn, frozen, paralyzed;
};

struct MapArt {
    ImageHandle lowland{}, preview{}, backdrop{};
    std::array<ImageHandle, 8> tiles{};  // by terrain variant
    std::array<ImageHandle, 2> streams{};  // lava, ice

    static MapArt placeholder(engine::Assets<engine::Image>& images, std::uint8_t map);
};

// How a squad object is coloured.
struct SquadLook {
    palette::ColorScheme scheme{};
    float alpha = 1.0f;
    std::uint8_t shade = 0;
};

// A squad-coloured object in three layers: untinted base, primary-tinted, secondary-tinted.
struct SquadArt {
    ImageHandle base{}, primary{}, secondary{};

    // Spawns the base node in `node` under the spawner's parent and the two tinted layers under
    // it; returns the base node.
    engine::EntityCommands spawn(engine::ChildSpawner& spawner, const SquadLook& look, engine::ui::Node node) const;
};

struct Sprites {
    std::array<ImageId, ROBOT_KINDS> bodies{};   // by robot kind
    std::array<ImageId, ROBOT_KINDS> accents{};  // the team-tint layer by robot kind
    Icons icons{};
    std::array<MapArt, 4> maps{};
    ImageHandle tile_fill{};  // the filled 88 x 44 diamond
    ImageHandle tile_ring{};  // its one-pixel rim
    SquadArt flag_base{};
    // Stand-ins until the sprite bank lands: the pictures the board layer reads.
    combat::EffectArt effects{};
    std::array<ImageHandle, 2> boulders{};                      // whole, damaged
    std::array<std::vector<ImageHandle>, 2> tile_effect_pips{};  // [effect kind][n - 1]
    ImageHandle boots{}, shield_item{}, care_package{}, payload{};
    SquadArt flag{};
    engine::Handle<engine::Font> display_font{};
    engine::Handle<engine::Font> mono_font{};

    // The falls at the board's cliff edges; none until the fall art is wired in.
    void spawn_falls(engine::ChildSpawner& spawner, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                     std::span<const rules::Tile> tiles) const;
};

// A stream cell of a board layout with its animation frames (at least one).
struct StreamCell {
    rules::Pos cell{};
    std::vector<ImageHandle> frames;
};
using StreamArt = std::shared_ptr<const std::vector<StreamCell>>;

struct Streams {
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::vector<ImageHandle>> frames_by_kind;  // (map, kind)

    // The stream cells of that layout: water, lava and ice cells, each with its frames.
    StreamArt art(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                  std::span<const rules::Tile> tiles);
};

struct Plateau {
    ImageHandle image{};
    std::uint8_t a = 0, b = 0, map = 0;
};

struct Plateaus {
    std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>, ImageHandle> images;  // (map, a, b)

    // The ground image of an a x b board, made once per key.
    Plateau ground(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t a, std::uint8_t b);
};

// Placeholder sprite bank of plain pictures (also what tests build).
Sprites placeholder_sprites(engine::Assets<engine::Image>& images, engine::Assets<engine::Font>& fonts);

// The first start-up step: the sprite bank and the demonstration board of the title page.
void setup(engine::World& world);

}  // namespace zorv_game::screen

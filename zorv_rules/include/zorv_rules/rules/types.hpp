#pragma once
// The small value types of a match: positions, squads, units and the enumerations the wire
// form and the screens name. Every enumeration keeps its byte value in the wire order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv_rules::rules {

// A squad number, 0-based in seat order.
using Team = std::uint8_t;

struct Pos {
    std::int8_t x = 0, y = 0;
    friend bool operator==(Pos, Pos) = default;
    // Row letter, then column number: (2, 0) is "A3".
    std::string name() const;
};

struct Size {
    std::int8_t width = 0, height = 0;
    friend bool operator==(Size, Size) = default;
    constexpr bool contains(std::int8_t x, std::int8_t y) const {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    // The side of a square board recommended for that many squads (clamped to 2..6): 7 to 15.
    static std::uint8_t recommended(std::size_t squads);
};

// The capture area: size x size tiles from its smallest-x, smallest-y corner.
struct Area {
    std::uint8_t size = 0;
    Pos corner{};
    friend bool operator==(const Area&, const Area&) = default;
};

enum class Phase : std::uint8_t { Deploy, Command, AwaitAct, Resolving, Upgrade, Finished };

// The map also decides the obstacle terrain: map m places terrain variant m.
enum class Map : std::uint8_t { EvergreenForest, VolcanicEdge, WildTundra, VoidStage };

enum class Mode : std::uint8_t { Elimination, CaptureTheFlag, AreaCapture, TowerDefense, Payload };

enum class Ending : std::uint8_t { LastStanding, NoneStanding, Points, RoundLimit, Stalemate, Surrender };

enum class Direction : std::uint8_t { North, East, South, West };

enum class Diagonal : std::uint8_t { NorthEast, SouthEast, SouthWest, NorthWest };

constexpr std::int8_t kDirectionDx[4] = {0, 1, 0, -1};
constexpr std::int8_t kDirectionDy[4] = {-1, 0, 1, 0};
constexpr std::int8_t dx(Direction d) { return kDirectionDx[static_cast<std::uint8_t>(d) & 3]; }
constexpr std::int8_t dy(Direction d) { return kDirectionDy[static_cast<std::uint8_t>(d) & 3]; }
constexpr Direction opposite(Direction d) { return static_cast<Direction>((static_cast<std::uint8_t>(d) + 2) & 3); }

// The four directions in search order.
constexpr Direction kDirections[4] = {Direction::North, Direction::East, Direction::South,
                                      Direction::West};

// A board tile; the squad byte means something only for a flag base.
struct Tile {
    enum class Variant : std::uint8_t { Ground, Water, Lava, Ice, FlagBase, Abyss };
    using enum Variant;
    Variant variant = Ground;
    Team team = 0;

    static constexpr Tile flag_base(Team team) { return {FlagBase, team}; }
    friend constexpr bool operator==(Tile a, Tile b) {
        return a.variant == b.variant && (a.variant != FlagBase || a.team == b.team);
    }
};

// A kind of terrain; the squad byte means something only for a tower.
struct TerrainKind {
    enum class Variant : std::uint8_t { Boulder, VolcanicRock, IceBlock, VoidCrystal, Tower };
    using enum Variant;
    Variant variant = Boulder;
    Team team = 0;

    static constexpr TerrainKind tower(Team team) { return {Tower, team}; }
    friend constexpr bool operator==(TerrainKind a, TerrainKind b) {
        return a.variant == b.variant && (a.variant != Tower || a.team == b.team);
    }
};

// A kind of item. A flag carries its squad; a care package whether it shields and how much
// it heals. The other data is ignored.
struct ItemKind {
    enum class Variant : std::uint8_t { Boots, Shield, Flag, CarePackage, Payload };
    using enum Variant;
    Variant variant = Boots;
    Team team = 0;
    bool shield = false;
    std::uint8_t heal = 0;

    static constexpr ItemKind flag(Team team) { return {Flag, team, false, 0}; }
    static constexpr ItemKind care_package(bool shield, std::uint8_t heal) {
        return {CarePackage, 0, shield, heal};
    }
    friend constexpr bool operator==(ItemKind a, ItemKind b) {
        if (a.variant != b.variant) return false;
        if (a.variant == Flag) return a.team == b.team;
        if (a.variant == CarePackage) return a.shield == b.shield && a.heal == b.heal;
        return true;
    }
};

enum class CreatureKind : std::uint8_t {
    Slime, RockGolem, Yeti, Lurker, Quillhog, Puffcap,
    CinderCrab, MagmaToad, FrostWisp, SnowHare, PhaseShade, Shardback,
};
constexpr std::size_t kCreatureKinds = 12;

enum class Buff : std::uint8_t { Shield, Angry };
enum class Debuff : std::uint8_t { Burn, Frozen, Paralyzed };
enum class EffectKind : std::uint8_t { Smoke, Fire };

// Why a unit cannot act on its tile.
enum class IdleReason : std::uint8_t { Smoke, Stranded };

// A robot or a creature, by its stable index in the match's lists.
struct Unit {
    enum class Variant : std::uint8_t { Robot, Creature };
    using enum Variant;
    Variant variant = Robot;
    std::size_t index = 0;

    static constexpr Unit robot(std::size_t i) { return {Robot, i}; }
    static constexpr Unit creature(std::size_t i) { return {Creature, i}; }
    constexpr bool is_robot() const { return variant == Robot; }
    friend bool operator==(const Unit&, const Unit&) = default;
};

// What occupies a tile: a robot, a creature, or a terrain piece (its kind and position).
struct Piece {
    enum class Variant : std::uint8_t { Robot, Creature, Terrain };
    using enum Variant;
    Variant variant = Robot;
    std::size_t index = 0;  // robot or creature index
    TerrainKind terrain{};    // terrain only
    Pos pos{};                // terrain only

    static constexpr Piece robot(std::size_t i) { return {Robot, i, {}, {}}; }
    static constexpr Piece creature(std::size_t i) { return {Creature, i, {}, {}}; }
    static constexpr Piece terrain_piece(TerrainKind kind, Pos at) { return {Terrain, 0, kind, at}; }
    friend constexpr bool operator==(const Piece& a, const Piece& b) {
        if (a.variant != b.variant) return false;
        if (a.variant == Terrain) return a.terrain == b.terrain && a.pos == b.pos;
        return a.index == b.index;
    }
};

// Debug forms: the variant names ("Deploy", "NorthEast", "Slime").
std::string_view debug_name(Phase);
std::string_view debug_name(Map);
std::string_view debug_name(Mode);
std::string_view debug_name(Ending);
std::string_view debug_name(Direction);
std::string_view debug_name(Diagonal);
std::string_view debug_name(Tile::Variant);
std::string_view debug_name(TerrainKind::Variant);
std::string_view debug_name(ItemKind::Variant);
std::string_view debug_name(CreatureKind);
std::string_view debug_name(Buff);
std::string_view debug_name(Debuff);
std::string_view debug_name(EffectKind);
std::string_view debug_name(IdleReason);
// "Pos { x: 2, y: 0 }"
std::string debug_form(Pos);

// Wire names: the snake_case names of the server records and data files.
std::string_view wire_name(Phase);
std::string_view wire_name(Map);
std::string_view wire_name(Mode);
std::string_view wire_name(Ending);
std::string_view wire_name(Direction);
std::string_view wire_name(Diagonal);
std::string_view wire_name(Tile::Variant);
std::string_view wire_name(TerrainKind::Variant);
std::string_view wire_name(ItemKind::Variant);
std::string_view wire_name(CreatureKind);
std::string_view wire_name(Buff);
std::string_view wire_name(Debuff);
std::string_view wire_name(EffectKind);

}  // namespace zorv_rules::rules

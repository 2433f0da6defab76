#pragma once
// What each resolution step reports: the record of one strike, the events of the attack
// kinds, repairs and the round end, and the read-only helpers the board and the sound cues
// use to place figures, numbers and impacts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "zorv_rules/rules/catalogue.hpp"
#include "zorv_rules/rules/model.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

// What one hit did to a piece.
struct Hit {
    bool shielded = false;  // its Shield or its ice took the hit; health unchanged
    bool cracked = false;   // the ice under it broke to water
    std::uint8_t damage = 0;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// A chain-lightning arc onto one side of the struck tile.
struct Arc {
    Piece piece;
    Hit hit;
    friend bool operator==(const Arc&, const Arc&) = default;
};

// The smoke or fire one strike laid: slot 0 the impact tile, 1 to 4 the spread tiles.
struct LaidEffect {
    EffectKind kind = EffectKind::Smoke;
    std::array<std::optional<Pos>, 5> tiles{};
    friend bool operator==(const LaidEffect&, const LaidEffect&) = default;
};

// The second thing a piercing attack struck.
struct Pierced {
    Piece piece;
    Pos tile;
    Hit hit;
    friend bool operator==(const Pierced&, const Pierced&) = default;
};

// The attacker's kind at the time of the strike: a robot Kind or a CreatureKind value.
struct AttackerKind {
    bool creature = false;
    std::uint8_t kind = 0;
    friend bool operator==(AttackerKind, AttackerKind) = default;
};

// The result of a repair, also of a care package landing on a robot.
struct RepairEvent {
    std::size_t robot = 0;
    Pos tile;
    Team team = 0;
    std::optional<Debuff> debuff_cleared;  // Frozen or Paralyzed only
    bool healed = false;                   // health was below its maximum before
    bool shielded = false;
    bool burn_cleared = false;
    friend bool operator==(const RepairEvent&, const RepairEvent&) = default;
};

// Where a piece was hit by one event and how much health the event took from it.
struct PieceHit {
    Pos tile;
    std::uint8_t damage = 0;
    friend bool operator==(PieceHit, PieceHit) = default;
};

// A present chain arc with the tile it struck.
struct SideArc {
    Pos tile;
    Arc arc;
    friend bool operator==(const SideArc&, const SideArc&) = default;
};

// One strike of one attacker at one tile and everything it caused. A fresh event holds only
// the six leading fields and struck; everything else is none, false or 0.
struct AttackEvent {
    Unit attacker;
    AttackerKind attacker_kind;
    std::optional<Team> attacker_team;  // none for a creature
    Pos origin;
    Pos target;
    Direction direction = Direction::North;
    std::optional<Piece> struck;
    std::uint8_t damage = 0;
    bool shielded = false;
    bool ice_broken = false;
    bool pushed = false;
    bool pushed_off = false;
    bool wall_hit = false;
    bool braced = false;
    std::optional<Piece> collided;
    bool collided_shielded = false;
    bool collided_braced = false;
    bool collided_ice_broken = false;
    std::optional<Item> picked;
    std::optional<Team> captured;
    bool cracked = false;
    bool cracked_beyond = false;
    bool ice_into_water = false;
    std::array<std::optional<Arc>, 4> arcs{};  // north, east, south, west of the target
    std::optional<Pierced> pierced;
    std::array<std::optional<Pos>, 4> frozen_around{};  // north, east, south, west
    std::optional<Debuff> debuff_applied;
    std::optional<LaidEffect> laid;
    std::optional<RepairEvent> mended;
    std::optional<Tile::Variant> tile_changed;
    std::optional<Pos> boulder;
    std::optional<Pos> package;
    bool shielded_ally = false;
    bool shielded_self = false;
    bool healed = false;
    bool actions_turned = false;
    bool actions_cancelled = false;
    bool enraged = false;
    bool dashed = false;
    bool pulled = false;
    bool swapped = false;
    std::array<std::optional<Pos>, 3> iced{};
    std::optional<Pos> moved_from;
    std::optional<Pos> thrown_to;
    std::uint8_t recoil = 0;
    bool recoil_shielded = false;

    friend bool operator==(const AttackEvent&, const AttackEvent&) = default;

    // Where the attacker stands after the strike.
    Pos attacker_end() const;
    // The tile the push was blocked on, when it collided.
    std::optional<Pos> blocked_tile() const;
    // The target when its ice cracked, then the tile beyond it when that cracked too.
    std::array<std::optional<Pos>, 2> cracked_tiles() const;
    // The present arcs, north, east, south, west, each with the neighbour it struck.
    std::vector<SideArc> present_arcs() const;
    // Where a pulled piece came to rest.
    std::optional<Pos> pull_end() const;
    // Where the piece was hit by this event and how much health it lost.
    std::optional<PieceHit> hit_on(const Piece& piece) const;
};

struct BurstEvent {
    std::array<std::optional<AttackEvent>, 4> strikes{};  // north, east, south, west
    std::size_t robot = 0;
    Pos origin;
    bool healed = false;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const BurstEvent&, const BurstEvent&) = default;
};

struct SweepEvent {
    std::array<std::optional<AttackEvent>, 3> strikes{};  // ahead, clockwise, counter-clockwise
    std::size_t robot = 0;
    Pos origin;
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const SweepEvent&, const SweepEvent&) = default;
};

struct VolleyEvent {
    std::array<AttackEvent, 2> strikes{};  // the aimed direction, then the opposite one
    std::size_t robot = 0;
    Pos origin;
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const VolleyEvent&, const VolleyEvent&) = default;
};

struct BeamEvent {
    std::vector<AttackEvent> hits;  // in beam order
    std::size_t robot = 0;
    Pos origin;
    Pos end;  // the last tile of the beam, or the origin when it has none
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const BeamEvent&, const BeamEvent&) = default;
};

struct GustEvent {
    std::vector<Pos> path;                       // the gust line, upwind first
    std::vector<std::vector<AttackEvent>> blows;  // one blow, two with HURRICANE
    std::size_t robot = 0;
    Pos origin;
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    std::uint8_t line = 0;
    Team team = 0;
    friend bool operator==(const GustEvent&, const GustEvent&) = default;
};

struct YoyoEvent {
    std::array<std::optional<AttackEvent>, 3> strikes{};  // outward, apex, return
    std::size_t robot = 0;
    Pos origin;
    Pos apex;              // the farthest tile reached
    bool blocked = false;  // terrain on the first tile stopped it
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const YoyoEvent&, const YoyoEvent&) = default;
};

struct ChainStrike {
    AttackEvent event;
    Pos from;  // the tile the arc came from
    bool spared = false;
    std::uint8_t depth = 0;
    friend bool operator==(const ChainStrike&, const ChainStrike&) = default;
};

struct ChainEvent {
    AttackEvent first;
    std::vector<ChainStrike> hops;
    std::size_t robot = 0;
    Pos origin;
    bool spared = false;  // the first target was spared
    bool healed = false;
    Direction direction = Direction::North;
    Kind kind = Kind::Punch;
    Team team = 0;
    friend bool operator==(const ChainEvent&, const ChainEvent&) = default;

    // first, then every hop's event in order.
    std::vector<const AttackEvent*> strikes() const;
};

// One burn the round end applied.
struct BurnRecord {
    Unit unit;
    Pos tile;
    bool shielded = false;
    bool destroyed = false;
    std::uint8_t damage = 1;
    friend bool operator==(const BurnRecord&, const BurnRecord&) = default;
};

// A robot whose position scored at the round end.
struct Scorer {
    std::size_t robot = 0;
    Pos tile;
    friend bool operator==(const Scorer&, const Scorer&) = default;
};

struct RoundEndEvent {
    std::vector<BurnRecord> burns;  // in the order they were applied
    std::vector<Scorer> scorers;
    friend bool operator==(const RoundEndEvent&, const RoundEndEvent&) = default;
};

// An owning pointer that copies and compares its value, so a Resolution stays small while
// events still behave as plain values.
template <class T>
class Boxed {
public:
    Boxed() : value_(std::make_unique<T>()) {}
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit on purpose
    Boxed(const Boxed& other) : value_(std::make_unique<T>(*other)) {}
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = std::make_unique<T>(*other);
        return *this;
    }
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(Boxed&&) noexcept = default;

    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }

    friend bool operator==(const Boxed& a, const Boxed& b) { return *a == *b; }

private:
    std::unique_ptr<T> value_;
};

// `Resolution`, the event of one resolution step, is the variant of these records declared
// beside `Match` (rules/model.hpp), which returns it.

}  // namespace zorv_rules::rules

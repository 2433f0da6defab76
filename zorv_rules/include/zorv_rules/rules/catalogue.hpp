#pragma once
// Robot kinds, their base statistics and attack patterns, creature health, and every kind's
// tree of upgrade nodes. The tables are constant data in catalogue.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

enum class Kind : std::uint8_t {
    Punch, Cannon, Air, Sword, Push, Artillery, Shield, Nail, Smoke, Torch,
    Smack, Dagger, Grapple, Boulder, Laser, Freeze, Storm, Fireball, Berserker, Taser,
    CarePackage, LavaBomb, IceBomb, Ram, FrostCannon, ShieldMortar, Siphon, Flamethrower,
    Shockwave, Scythe, Barricade, Crossbow, Sniper, DualCannon, WindTunnel, Swap, Toss,
    ChainLightning, Yoyo,
};
constexpr std::size_t kKinds = 39;

// Every kind of unit in one range: robot kinds 0 to 38, then creature kinds 39 to 50.
struct UnitKind {
    std::uint8_t value = 0;

    static constexpr UnitKind of(Kind k) { return {static_cast<std::uint8_t>(k)}; }
    static constexpr UnitKind of(CreatureKind c) {
        return {static_cast<std::uint8_t>(kKinds + static_cast<std::uint8_t>(c))};
    }
    // The greatest health any unit can reach, with every Health node of its kind owned.
    static std::uint8_t most_health();
    // The least base health of any unit.
    static std::uint8_t least_health();
    friend bool operator==(UnitKind, UnitKind) = default;
};

// What a node does. Variants that carry an amount sum it over the owned nodes.
struct Effect {
    enum class Variant : std::uint8_t {
        Damage, Move, Range, DoubleAction, BurstHeal, Knockback, Bulwark, Health, Deflector,
        Hover, Demolisher, Slipstream, Nimble, Siphon, Courier, Tailwind, Brace, FieldRepair,
        Bounty, Piercing, Smokescreen, Wildfire, Lingering, Fireproof, GasMask, Disarm, Ambush,
        Landslide, PhaseBeam, ChainLightning, Frenzy, Fury, FirstAid, ArmoredPackage, Blizzard,
        Crossfire, Hurricane, Afterimage, LongThrow, Insulated, Tug,
    };
    using enum Variant;
    Variant variant = Damage;
    std::uint8_t amount = 0;  // 0 for the variants without an amount

    friend bool operator==(Effect, Effect) = default;
};
constexpr std::size_t kEffects = 41;

// Whether the variant carries an amount.
bool has_amount(Effect::Variant);
std::string_view debug_name(Effect::Variant);
std::string_view standard_title(Effect::Variant);
std::string_view standard_description(Effect::Variant);

// A short list of node indexes of one kind.
struct NodeList {
    std::array<std::uint8_t, 5> items{};
    std::uint8_t count = 0;

    constexpr const std::uint8_t* begin() const { return items.data(); }
    constexpr const std::uint8_t* end() const { return items.data() + count; }
    constexpr std::size_t size() const { return count; }
    constexpr bool empty() const { return count == 0; }
};

// One entry of a kind's upgrade tree.
struct Node {
    std::string_view id;           // wire id, unique within the kind
    std::string_view title;
    std::string_view description;
    NodeList prerequisites{};        // any one owned makes the node available
    NodeList exclusions{};           // any one owned shuts the node out
    std::uint32_t cost = 0;        // energy
    Effect effect{};
};

// What a robot's attack can do.
struct Pattern {
    enum class Variant : std::uint8_t {
        Lane, Burst, Lob, Beam, Call, Sweep, Diagonal, Volley, Gust, Chain, Yoyo,
    };
    using enum Variant;
    Variant variant = Lane;
    std::optional<std::uint8_t> range{};  // Lane and Diagonal; none = unlimited
    bool lanes = false;                 // Diagonal: may also fire down the four lanes

    static constexpr Pattern lane(std::optional<std::uint8_t> range) { return {Lane, range, false}; }
    static constexpr Pattern diagonal(std::optional<std::uint8_t> range, bool lanes) {
        return {Diagonal, range, lanes};
    }
    static constexpr Pattern plain(Variant v) { return {v, std::nullopt, false}; }
    friend constexpr bool operator==(const Pattern& a, const Pattern& b) {
        if (a.variant != b.variant) return false;
        if (a.variant == Lane) return a.range == b.range;
        if (a.variant == Diagonal) return a.range == b.range && a.lanes == b.lanes;
        return true;
    }
};

// One aimed choice of attack or repair: what a command queues.
struct Ability {
    enum class Variant : std::uint8_t { Lane, Lob, Burst, Call, Diagonal, Repair, Gust };
    using enum Variant;
    Variant variant = Lane;
    Direction direction = Direction::North;  // Lane, Lob, Gust
    std::uint8_t distance = 0;               // Lob: tiles away; Gust: the column or row
    Pos target{};                              // Call
    rules::Diagonal diagonal = rules::Diagonal::NorthEast;  // Diagonal

    static constexpr Ability lane(Direction d) { return {Lane, d, 0, {}, {}}; }
    static constexpr Ability lob(Direction d, std::uint8_t distance) { return {Lob, d, distance, {}, {}}; }
    static constexpr Ability burst() { return {Burst, {}, 0, {}, {}}; }
    static constexpr Ability call(Pos target) { return {Call, {}, 0, target, {}}; }
    static constexpr Ability diagonal_shot(rules::Diagonal d) { return {Diagonal, {}, 0, {}, d}; }
    static constexpr Ability repair() { return {Repair, {}, 0, {}, {}}; }
    static constexpr Ability gust(Direction d, std::uint8_t line) { return {Gust, d, line, {}, {}}; }
    // The column's x for a North or South gust, the row's y for East or West.
    constexpr std::uint8_t line() const { return distance; }
    // Whether the pattern can take this ability.
    bool fits(const Pattern& pattern) const;

    friend constexpr bool operator==(const Ability& a, const Ability& b) {
        if (a.variant != b.variant) return false;
        switch (a.variant) {
            case Lane: return a.direction == b.direction;
            case Lob:
            case Gust: return a.direction == b.direction && a.distance == b.distance;
            case Call: return a.target == b.target;
            case Diagonal: return a.diagonal == b.diagonal;
            case Burst:
            case Repair: return true;
        }
        return true;
    }
};

std::string_view debug_name(Kind);
std::string_view wire_name(Kind);
std::string_view debug_name(Pattern::Variant);
std::string_view debug_name(Ability::Variant);

// The display name, "PUNCH BOT" to "YO-YO BOT".
std::string_view name(Kind);
std::uint8_t base_speed(Kind);
std::uint8_t base_damage(Kind);
std::uint8_t base_health(Kind);
std::uint8_t creature_health(CreatureKind);
// The kind's pattern before upgrades (Lane with its base reach, Crossbow's base diagonal).
Pattern base_pattern(Kind);

// The kind's upgrade tree, nodes in index order.
std::span<const Node> nodes(Kind);
// Node n of the kind; n must be one of its nodes.
const Node& node(Kind, std::size_t n);
// Depth of node n: 0 without prerequisites (or when n is no node of the kind), else one
// more than its deepest prerequisite.
std::uint8_t tier(Kind, std::size_t n);
// The ability a robot of this kind on (x, y) aims with a direction and a distance. For a
// Crossbow the direction's value is read as a Diagonal.
Ability attack(Kind, std::int8_t x, std::int8_t y, Direction direction, std::uint8_t distance);

}  // namespace zorv_rules::rules

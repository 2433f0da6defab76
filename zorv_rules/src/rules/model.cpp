/*
 * Works out a robot's traits and answers lookups on the match from stored state, changing none of
 * it. A robot's numbers start from a base value for its kind and add what its upgrades grant: each
 * set bit of `upgrades` is an index into the kind's node tree, and the effect queries share one
 * walk over those bits. Buffs and debuffs are applied at call time, so a changed status shows in
 * the next answer. The match queries scan the piece lists by position or check an index before
 * handing out a reference.
 */
#include <algorithm>
#include <bit>

#include <engine/check.hpp>

#include "zorv_rules/rules/model.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

// ---- Robot statistics -------------------------------------------------------------------

namespace {

// The owned nodes of the robot's tree, in index order: only the set bits are visited.
template <class Visit>
bool any_owned(const Bot& bot, Visit visit) {
    if (bot.upgrades == 0) return false;  // most robots, most of a match
    const auto tree = nodes(bot.kind);
    // Each step clears the lowest set bit: upgrades 0b10110 visits nodes 1, 2 and 4, then stops at
    // zero.
    for (std::uint32_t bits = bot.upgrades; bits != 0; bits &= bits - 1) {
        const auto n = static_cast<std::size_t>(std::countr_zero(bits));
        if (n >= tree.size()) break;  // the bits ascend: the rest lie past the tree too
        // A visitor that returns true ends the walk. One that must see all owned nodes, as in sum,
        // returns false throughout.
        if (visit(tree[n])) return true;
    }
    return false;
}

}  // namespace

// Adds the amounts of the owned nodes with this effect, so two nodes of amount 1 give 2, and
// owning none gives 0.
std::uint8_t Bot::sum(Effect::Variant effect) const {
    std::uint8_t total = 0;
    any_owned(*this, [&](const Node& node) {
        if (node.effect.variant == effect) total = static_cast<std::uint8_t>(total + node.effect.amount);
        return false;
    });
    return total;
}

// Looks at the variant alone, so a node counts whatever its amount; has compares the whole effect.
bool Bot::owns_effect(Effect::Variant effect) const {
    return any_owned(*this, [&](const Node& node) { return node.effect.variant == effect; });
}

// Returns 0 for owned, 1 for open to take, 2 for locked or past the tree, 3 for shut out by an
// owned exclusion. The exclusion test comes before the prerequisites, so a node with both an owned
// exclusion and an owned prerequisite reads 3.
std::uint8_t Bot::node_state(std::size_t n) const {
    const auto tree = nodes(kind);
    if (n >= tree.size()) return 2;
    if (owns(n)) return 0;
    const Node& node = tree[n];
    if (std::ranges::any_of(node.exclusions, [&](std::uint8_t x) { return owns(x); })) return 3;
    // A node without prerequisites is open from the start; any_of over an empty list is false and
    // would leave it locked.
    if (node.prerequisites.empty()) return 1;
    // One owned prerequisite is enough: with prerequisites 1 and 2, owning just 2 opens the node.
    if (std::ranges::any_of(node.prerequisites, [&](std::uint8_t p) { return owns(p); })) return 1;
    return 2;
}

bool Bot::has(Effect effect) const {
    return any_owned(*this, [&](const Node& node) { return node.effect == effect; });
}

std::uint8_t Bot::max_health() const {
    return static_cast<std::uint8_t>(base_health(kind) + sum(E::Health));
}

std::uint8_t Bot::damage() const {
    const auto plain = static_cast<std::uint8_t>(base_damage(kind) + sum(E::Damage));
    // Doubles after upgrades are added: base 3 with 1 from upgrades gives 8. The cap keeps the
    // cast from wrapping, so 130 becomes 255 and not 4.
    if (buff == Buff::Angry) return static_cast<std::uint8_t>(std::min(2 * plain, 255));
    return plain;
}

std::uint8_t Bot::speed() const {
    // Checked before the payload, so a frozen carrier gets 0 and not 1.
    if (debuff == Debuff::Frozen || debuff == Debuff::Paralyzed) return 0;
    // A payload fixes the speed at 1, whatever the base, the move bonus or the upgrades would add.
    if (payload) return 1;
    unsigned total = base_speed(kind) + move_bonus + sum(E::Move);
    // These upgrades count just while their condition holds: base 3, move bonus 1 and a Courier
    // amount of 1 give 5 with a flag and 4 without.
    if (flag) total += sum(E::Courier);
    if (buff == Buff::Shield) total += sum(E::Tailwind);
    if (buff == Buff::Angry) total += sum(E::Frenzy);
    return static_cast<std::uint8_t>(total);
}

Pattern Bot::pattern() const {
    if (kind == Kind::Crossbow)
        return Pattern::diagonal(static_cast<std::uint8_t>(owns(0) ? 4 : 3), owns_effect(E::Crossfire));
    Pattern p = base_pattern(kind);
    // Range upgrades lengthen a lane that has a range; a lane with none set keeps none.
    if (p.variant == Pattern::Lane && p.range)
        p.range = static_cast<std::uint8_t>(*p.range + sum(E::Range));
    return p;
}

bool Bot::pushes() const {
    switch (kind) {
        case Kind::Punch:
        case Kind::Air:
        case Kind::Push:
        case Kind::Artillery:
        case Kind::Ram:
        case Kind::DualCannon:
        case Kind::WindTunnel: return true;
        default: return owns_effect(E::Knockback);
    }
}

std::uint8_t Bot::throw_range() const {
    // Node indices belong to one kind's tree, so the kind is settled before node 5 is asked about.
    if (kind != Kind::Toss) return 0;
    return owns(5) ? 2 : 1;
}

std::optional<ItemKind> Bot::package() const {
    if (kind != Kind::CarePackage) return std::nullopt;
    // The first argument is whether the package holds a shield, the second how much it heals: 3
    // with node 10, else 2.
    return ItemKind::care_package(owns_effect(E::ArmoredPackage), owns(10) ? 3 : 2);
}

std::uint8_t Bot::gusts() const { return owns_effect(E::Hurricane) ? 2 : 1; }
std::uint8_t Bot::angry_rounds() const { return static_cast<std::uint8_t>(2 + sum(E::Fury)); }
std::uint8_t Bot::angry_move() const { return sum(E::Frenzy); }
std::uint8_t Bot::effect_rounds() const { return static_cast<std::uint8_t>(3 + sum(E::Lingering)); }
std::uint8_t Bot::ambush() const { return sum(E::Ambush); }

bool Bot::rockslides() const {
    return (kind == Kind::Boulder || kind == Kind::Barricade) && owns_effect(E::Landslide);
}

std::vector<Pos> Bot::effect_spread(Direction direction, std::int8_t x, std::int8_t y) const {
    // Takes int so that x + 1 cannot overflow; the casts then wrap to eight bits, 128 becoming
    // -128. The tiles returned are not checked against the board.
    const auto at = [](int px, int py) {
        return Pos{static_cast<std::int8_t>(static_cast<std::uint8_t>(px)),
                   static_cast<std::int8_t>(static_cast<std::uint8_t>(py))};
    };
    const bool fire_kind = kind == Kind::Torch || kind == Kind::Fireball || kind == Kind::LavaBomb ||
                           kind == Kind::Flamethrower;
    if (fire_kind && owns_effect(E::Wildfire)) {
        // The two tiles lie across the line of fire: facing North from (4, 5) gives (5, 5) and (3,
        // 5), facing East gives (4, 4) and (4, 6).
        if (direction == Direction::North || direction == Direction::South) return {at(x + 1, y), at(x - 1, y)};
        return {at(x, y - 1), at(x, y + 1)};
    }
    if (kind == Kind::Smoke && owns_effect(E::Smokescreen))
        return {at(x, y - 1), at(x + 1, y), at(x, y + 1), at(x - 1, y)};
    return {};
}

bool Bot::acts_twice() const { return owns_effect(E::DoubleAction); }
bool Bot::heals_on_burst() const { return owns_effect(E::BurstHeal); }
bool Bot::shields_self() const { return owns_effect(E::Bulwark); }
bool Bot::burns_through() const { return owns_effect(E::PhaseBeam); }
bool Bot::sees_in_smoke() const { return owns_effect(E::GasMask); }
bool Bot::fireproof() const { return owns_effect(E::Fireproof); }
bool Bot::disarms() const { return owns_effect(E::Disarm); }
bool Bot::pierces() const { return owns_effect(E::Piercing); }
bool Bot::chains() const { return owns_effect(E::ChainLightning); }
bool Bot::blizzard() const { return owns_effect(E::Blizzard); }
bool Bot::shields_on_swap() const { return owns_effect(E::Afterimage); }
bool Bot::ally_immune() const { return owns_effect(E::Insulated); }
bool Bot::tugs() const { return owns_effect(E::Tug); }

// ---- Match queries ----------------------------------------------------------------------

const Bot& Match::robot(std::size_t index) const {
    // The bound is checked here because the vector's operator[] does not check it.
    engine::ensure(index < robots.size(), "robot index names no robot");
    return robots[index];
}

Bot& Match::robot(std::size_t index) {
    engine::ensure(index < robots.size(), "robot index names no robot");
    return robots[index];
}

const Creature& Match::creature(std::size_t index) const {
    engine::ensure(index < creatures.size(), "creature index names no creature");
    return creatures[index];
}

Creature& Match::creature(std::size_t index) {
    engine::ensure(index < creatures.size(), "creature index names no creature");
    return creatures[index];
}

Tile Match::tile(std::int8_t x, std::int8_t y) const {
    // Must come before the index is computed: a negative coordinate cast to size_t would become
    // huge. Tiles lie row by row, so on a board 8 wide (3, 2) is index 19.
    if (!size.contains(x, y)) return Tile{};
    // A board read from outside may list fewer tiles than its size: the rest read as Ground.
    const auto i = static_cast<std::size_t>(x) + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(y);
    return i < tiles.size() ? tiles[i] : Tile{};
}

// The result is an index into the list, valid just until pieces are added or removed.
std::optional<std::size_t> Match::terrain_at(std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    for (std::size_t i = 0; i < terrain.size(); ++i)
        if (terrain[i].pos == at) return i;
    return std::nullopt;
}

std::optional<std::size_t> Match::item_at(std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].pos == at) return i;
    return std::nullopt;
}

// A robot at 0 hp blocks nothing even if its position is still set, and one without a position
// matches no tile.
std::optional<std::size_t> Match::occupied(std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    for (std::size_t i = 0; i < robots.size(); ++i)
        if (robots[i].hp > 0 && robots[i].position == at) return i;
    return std::nullopt;
}

std::optional<Unit> Match::unit_at(std::int8_t x, std::int8_t y) const {
    if (const auto r = occupied(x, y)) return Unit::robot(*r);
    const Pos at{x, y};
    for (std::size_t i = 0; i < creatures.size(); ++i)
        if (creatures[i].hp > 0 && creatures[i].position == at) return Unit::creature(i);
    return std::nullopt;
}

std::optional<Piece> Match::piece_at(std::int8_t x, std::int8_t y) const {
    // Units come before terrain, so a tile holding both reports the unit.
    if (const auto u = unit_at(x, y)) return u->is_robot() ? Piece::robot(u->index) : Piece::creature(u->index);
    if (const auto t = terrain_at(x, y)) return Piece::terrain_piece(terrain[*t].kind, terrain[*t].pos);
    return std::nullopt;
}

std::uint8_t Match::hp(Unit unit) const {
    return unit.is_robot() ? robot(unit.index).hp : creature(unit.index).hp;
}

Team Match::active_team() const {
    // Once slot has run past the order, the first squad in turns stands in: with two slots and
    // slot 2, turns.front() is returned.
    if (slot < order.size()) return order[slot];
    engine::ensure(!turns.empty(), "match has no squads");
    return turns.front();
}

bool Match::in_match(Team team) const {
    // Under this rule a squad whose tower is gone is out, even with living robots.
    if (settings.tower_eliminates && mode == Mode::TowerDefense) {
        const auto tower = TerrainKind::tower(team);
        if (std::ranges::none_of(terrain, [&](const Terrain& t) { return t.kind == tower; })) return false;
    }
    return std::ranges::any_of(robots, [&](const Bot& b) {
        // A fallen robot with a respawn round still keeps its squad in.
        return b.team == team && (b.living() || b.respawn_round.has_value());
    });
}

std::optional<IdleReason> Match::idle_at(Unit unit, std::int8_t x, std::int8_t y) const {
    const Bot* bot = unit.is_robot() ? &robot(unit.index) : nullptr;
    // The value is dropped; the call is made for its index check, which robots get on the line
    // above.
    if (!unit.is_robot()) (void)creature(unit.index);
    const Pos at{x, y};
    // Only the first effect lying on the tile counts.
    const auto effect = std::ranges::find_if(effects, [&](const TileEffect& e) { return e.pos == at; });
    if (effect != effects.end() && effect->kind == EffectKind::Smoke) {
        // Smoke is answered before the ground: a unit in smoke over water reads Smoke. A creature
        // has no upgrades, so neither exemption here can apply to it.
        if (!bot || !bot->sees_in_smoke()) return IdleReason::Smoke;
    }
    if (size.contains(x, y)) {
        const auto v = tile(x, y).variant;
        if (v == Tile::Water || v == Tile::Lava || v == Tile::Abyss) {
            if (!bot || !bot->owns_effect(E::Hover)) return IdleReason::Stranded;
        }
    }
    return std::nullopt;
}

}  // namespace zorv_rules::rules

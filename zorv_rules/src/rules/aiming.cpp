/*
 * Decides whether an attack may be aimed and works out which tiles it touches, for robots and
 * creatures alike. can_aim() first matches the ability to the robot's pattern, then checks the
 * robot's condition, then the geometry through helpers such as lob_target() and toss_lands().
 * Straight and diagonal attacks share walk(), which stops at the first obstacle, while beams,
 * gusts and creature lanes collect lists of tiles. The queries take the firing tile as x and y, so
 * they can be asked about a tile other than the robot's recorded one. Only lay_from() changes the
 * match.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

namespace {

// Steps run clockwise from up-right, with y growing downwards: index 0 is (1, -1) and index 3 is
// (-1, -1). The order must follow the numbering of Diagonal.
constexpr std::int8_t kDiagonalDx[4] = {1, 1, -1, -1};
constexpr std::int8_t kDiagonalDy[4] = {-1, 1, 1, -1};

Pos next_diagonal(Pos p, Diagonal d) {
    const auto i = static_cast<std::uint8_t>(d) & 3;
    return board::offset(p, kDiagonalDx[i], kDiagonalDy[i]);
}

// How far a creature's lane reaches, by kind; the shardback has no lane.
constexpr std::uint8_t kCreatureReach[11] = {1, 3, 2, 3, 2, 0, 1, 0, 3, 0, 3};

// How many tiles a travelling attack of this pattern covers.
int reach_of(const Match& m, const Pattern& p) {
    // The longer side is enough to cross the board from anywhere: on an 8 by 6 board this is 8.
    // Overshooting a short side is harmless because walk() stops at the edge.
    const int whole = std::max<int>(m.size.width, m.size.height);
    switch (p.variant) {
        case Pattern::Lane:
        case Pattern::Diagonal: return p.range ? int{*p.range} : whole;
        case Pattern::Burst:
        case Pattern::Sweep:
        case Pattern::Chain: return 1;
        case Pattern::Yoyo: return 2;
        case Pattern::Lob:
        case Pattern::Beam:
        case Pattern::Call:
        case Pattern::Volley:
        case Pattern::Gust: return whole;
    }
    return whole;
}

template <class Step>
PathHit walk(const Match& m, std::size_t attacker, Pos from, int reach, Step step) {
    // The result is the first blocked tile, with a unit if a robot or creature stands there and
    // without one for terrain. If the edge or the reach ends the walk, it is the last open tile,
    // which is the starting tile itself when the first step leaves the board. Terrain is tested
    // before units, and robots with no hp do not block.
    Pos p = from;
    for (int i = 0; i < reach; ++i) {
        const Pos n = step(p);
        if (!board::on_board(m, n)) break;
        if (board::has_terrain(m, n)) return {n, std::nullopt};
        for (std::size_t r = 0; r < m.robots.size(); ++r)
            if (r != attacker && m.robots[r].hp > 0 && m.robots[r].position == n) return {n, Unit::robot(r)};
        if (const auto c = board::living_creature_at(m, n)) return {n, Unit::creature(*c)};
        p = n;
    }
    return {p, std::nullopt};
}

}  // namespace

bool Ability::fits(const Pattern& pattern) const {
    using P = Pattern::Variant;
    // One Lane ability serves several patterns, since they all need just a direction. A Diagonal
    // pattern accepts it only when its lanes flag is set, and a Lob needs a distance other than
    // zero. Repair fits each pattern.
    switch (variant) {
        case Lane:
            switch (pattern.variant) {
                case P::Lane:
                case P::Beam:
                case P::Sweep:
                case P::Volley:
                case P::Chain:
                case P::Yoyo: return true;
                case P::Diagonal: return pattern.lanes;
                default: return false;
            }
        case Lob: return pattern.variant == P::Lob && distance != 0;
        case Burst: return pattern.variant == P::Burst;
        case Call: return pattern.variant == P::Call;
        case Diagonal: return pattern.variant == P::Diagonal;
        case Repair: return true;
        case Gust: return pattern.variant == P::Gust;
    }
    return false;
}

bool Match::can_aim(std::size_t index, std::int8_t x, std::int8_t y, const Ability& ability) const {
    const Bot& bot = robot(index);
    if (!ability.fits(bot.pattern())) return false;
    if (idle_at(Unit::robot(index), x, y)) return false;
    if (mode == Mode::Payload) {
        // In Payload mode a robot carrying the payload cannot aim, and neither can one aiming from
        // the tile where the payload lies.
        if (bot.payload) return false;
        const auto payload = std::ranges::find_if(items, [](const Item& i) { return i.kind.variant == ItemKind::Payload; });
        if (payload != items.end() && payload->pos == Pos{x, y}) return false;
    }
    // Repair leaves before the debuff test, so a frozen or paralyzed robot can still repair. It
    // stays in the switch below only to complete the cases.
    if (ability.variant == Ability::Repair) return true;
    if (bot.debuff == Debuff::Frozen || bot.debuff == Debuff::Paralyzed) return false;
    switch (ability.variant) {
        case Ability::Lane:
            // Only a Toss robot depends on a landing tile here; other lanes may be aimed even if
            // they hit nothing.
            return bot.kind != Kind::Toss || toss_lands(index, x, y, ability.direction);
        case Ability::Lob: return lob_target(x, y, ability.direction, ability.distance).has_value();
        case Ability::Call: {
            const Pos t = ability.target;
            if (!board::on_board(*this, t)) return false;
            // A CarePackage may target its own tile or one it can reach. Other callers may pick
            // any tile on the board except their own.
            if (bot.kind == Kind::CarePackage) return t == Pos{x, y} || package_reaches(index, t.x, t.y);
            return t != Pos{x, y};
        }
        case Ability::Gust: {
            const bool column = ability.direction == Direction::North || ability.direction == Direction::South;
            return ability.line() < (column ? size.width : size.height);
        }
        case Ability::Burst:
        case Ability::Diagonal:
        case Ability::Repair: return true;
    }
    return true;
}

PathHit Match::attack_path(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    return walk(*this, index, Pos{x, y}, reach_of(*this, robot(index).pattern()),
                [&](Pos p) { return board::next(p, direction); });
}

PathHit Match::diagonal_path(std::size_t index, std::int8_t x, std::int8_t y, rules::Diagonal diagonal) const {
    return walk(*this, index, Pos{x, y}, reach_of(*this, robot(index).pattern()),
                [&](Pos p) { return next_diagonal(p, diagonal); });
}

std::optional<Pos> Match::pierce_path(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    const Bot& bot = robot(index);
    const Pattern pattern = bot.pattern();
    if (!bot.owns_effect(E::Piercing)) return std::nullopt;
    if (pattern.variant != Pattern::Lane && pattern.variant != Pattern::Volley) return std::nullopt;
    const PathHit first = attack_path(index, x, y, direction);
    // Piercing needs a unit to go through; a shot stopped by terrain, the edge or its reach has
    // none.
    if (!first.unit) return std::nullopt;
    const int reach = reach_of(*this, pattern);
    const auto distance = [&](Pos p) { return std::abs(x - p.x) + std::abs(y - p.y); };
    // Along a straight lane this sum is the number of tiles travelled. With reach 3, a first hit
    // at distance 2 leaves one more tile to test, while a hit at distance 3 leaves none.
    if (distance(first.tile) >= reach) return std::nullopt;
    Pos p = first.tile;
    while (true) {
        p = board::next(p, direction);
        if (!board::on_board(*this, p)) return std::nullopt;
        for (std::size_t r = 0; r < robots.size(); ++r)
            if (r != index && robots[r].hp > 0 && robots[r].position == p) return p;
        // Creatures and terrain also end the pierce, and only the tile is returned, so the caller
        // must look up what stands there.
        if (board::living_creature_at(*this, p) || board::has_terrain(*this, p)) return p;
        if (distance(p) >= reach) return std::nullopt;
    }
}

// The tile straight ahead comes first, then the one to its right and the one to its left as seen
// along the direction. Tiles are not clipped to the board, so callers may receive positions
// outside it.
std::array<Pos, 3> Match::front_tiles(std::int8_t x, std::int8_t y, Direction direction) const {
    const Pos at{x, y};
    const auto o = [&](int ox, int oy) { return board::offset(at, ox, oy); };
    switch (direction) {
        case Direction::North: return {o(0, -1), o(1, -1), o(-1, -1)};
        case Direction::East: return {o(1, 0), o(1, 1), o(1, -1)};
        case Direction::South: return {o(0, 1), o(-1, 1), o(1, 1)};
        case Direction::West: return {o(-1, 0), o(-1, -1), o(-1, 1)};
    }
    return {o(0, -1), o(1, -1), o(-1, -1)};
}

std::vector<Pos> Match::beam_lane(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    const bool through = robot(index).owns_effect(E::PhaseBeam);
    std::vector<Pos> tiles;
    for (Pos p = board::next(Pos{x, y}, direction); board::on_board(*this, p); p = board::next(p, direction)) {
        // The tile is added before the terrain test, so the blocking terrain is part of the beam.
        // Units do not stop it.
        tiles.push_back(p);
        if (!through && board::has_terrain(*this, p)) break;
    }
    return tiles;
}

std::vector<Pos> Match::gust_line(Direction direction, std::uint8_t line) const {
    const bool column = direction == Direction::North || direction == Direction::South;
    // Checking the line first keeps the starting tile on the board, which ray_to_edge() adds
    // without a test of its own.
    if (line >= (column ? size.width : size.height)) return {};
    const auto l = static_cast<std::int8_t>(line);
    // A gust starts at the edge it blows away from: east starts at x = 0, and north on a board 6
    // high starts at y = 5.
    switch (direction) {
        case Direction::East: return ray_to_edge({0, l}, direction);
        case Direction::South: return ray_to_edge({l, 0}, direction);
        case Direction::West: return ray_to_edge({static_cast<std::int8_t>(size.width - 1), l}, direction);
        case Direction::North: return ray_to_edge({l, static_cast<std::int8_t>(size.height - 1)}, direction);
    }
    return {};
}

std::vector<Pos> Match::ray_to_edge(Pos start, Direction direction) const {
    std::vector<Pos> tiles{start};
    for (Pos p = board::next(start, direction); board::on_board(*this, p); p = board::next(p, direction))
        tiles.push_back(p);
    return tiles;
}

std::optional<Pos> Match::lob_target(std::int8_t x, std::int8_t y, Direction direction, std::uint8_t distance) const {
    if (distance == 0) return std::nullopt;
    // The sum is made in 32 bits and range-checked before narrowing. From x = 100, a distance of
    // 100 eastwards gives 200, which would wrap to -56 in an int8 and could pass for another tile.
    const std::int32_t tx = x + std::int32_t{distance} * dx(direction);
    const std::int32_t ty = y + std::int32_t{distance} * dy(direction);
    if (tx < -128 || tx > 127 || ty < -128 || ty > 127) return std::nullopt;
    const Pos t{static_cast<std::int8_t>(tx), static_cast<std::int8_t>(ty)};
    if (!board::on_board(*this, t)) return std::nullopt;
    return t;
}

Pos Match::toss_landing(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    const Bot& bot = robot(index);
    const int range = bot.kind == Kind::Toss && bot.owns(5) ? 2 : 1;
    const Pos first = board::back(Pos{x, y}, direction);
    // The second step is taken only if the first tile is on the board. Otherwise that first
    // outside tile is returned, so toss_lands() judges the wall or drop right at the edge.
    if (range == 2 && board::on_board(*this, first)) return board::back(first, direction);
    return first;
}

bool Match::toss_lands(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    const Pos land = toss_landing(index, x, y, direction);
    // Never into a cliff wall; over a drop the thrown unit falls.
    if (!board::on_board(*this, land)) return board::is_drop(*this, land);
    // The thrower's own recorded tile counts as free, since it may be aiming from x, y instead.
    // Any other occupant blocks the landing.
    if (const auto r = occupied(land.x, land.y)) return *r == index;
    return !board::living_creature_at(*this, land) && !board::has_terrain(*this, land);
}

std::vector<Pos> Match::lane(std::int8_t x, std::int8_t y, CreatureKind kind, Direction direction) const {
    const Pos from{x, y};
    std::vector<Pos> tiles;
    switch (kind) {
        case CreatureKind::Puffcap:
            for (const Direction d : kDirections)
                if (const auto n = step(x, y, d)) tiles.push_back(*n);
            return tiles;
        case CreatureKind::MagmaToad:
        case CreatureKind::SnowHare: {
            // These creatures reach only the tile two steps ahead: from (3, 3) facing east that is
            // (5, 3), and (4, 3) is left out. Nothing on the way blocks them.
            const Pos t = board::offset(from, 2 * dx(direction), 2 * dy(direction));
            if (board::on_board(*this, t)) tiles.push_back(t);
            return tiles;
        }
        case CreatureKind::Shardback: return tiles;
        default: break;
    }
    // The quillhog fires down the diagonal clockwise of the way it faces.
    const bool diagonal = kind == CreatureKind::Quillhog;
    const bool stops_in_liquid = kind == CreatureKind::Slime || kind == CreatureKind::Yeti;
    // The table is indexed by the numeric value of the kind, so its order must follow
    // CreatureKind, and a new kind needs its own entry.
    const int reach = kCreatureReach[static_cast<std::uint8_t>(kind)];
    Pos p = from;
    for (int i = 0; i < reach; ++i) {
        // The cast pairs each direction with the diagonal of the same number, so renumbering
        // either enum would turn the shot.
        p = diagonal ? next_diagonal(p, static_cast<rules::Diagonal>(direction)) : board::next(p, direction);
        if (!board::on_board(*this, p)) break;
        // Added before the stop tests, so the lane includes the occupied tile, or the liquid one
        // for a Slime or Yeti, that ends it.
        tiles.push_back(p);
        if (board::taken(*this, p)) break;
        const auto v = board::kind_at(*this, p);
        if (stops_in_liquid && (v == Tile::Water || v == Tile::Lava || v == Tile::Abyss)) break;
    }
    return tiles;
}

LaidEffect Match::lay_from(std::size_t index, EffectKind kind, std::int8_t x, std::int8_t y, Direction direction) {
    const Bot bot = robot(index);
    // Three rounds plus the robot's Lingering total: a total of 1 gives 4 rounds.
    const auto rounds = static_cast<std::uint8_t>(3 + bot.sum(E::Lingering));
    std::vector<Pos> candidates{Pos{x, y}};
    for (const Pos p : bot.effect_spread(direction, x, y))
        if (candidates.size() < 5) candidates.push_back(p);

    LaidEffect laid{kind, {}};
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Pos p = candidates[k];
        if (!board::on_board(*this, p)) continue;
        if (kind == EffectKind::Fire && !board::standable_for_fire(board::kind_at(*this, p))) continue;
        // Old effects on the tile go first, whatever their kind or team, so the new one replaces
        // them instead of stacking.
        std::erase_if(effects, [&](const TileEffect& e) { return e.pos == p; });
        effects.push_back(TileEffect{rounds, kind, p, bot.team});
        if (kind == EffectKind::Fire) {
            const auto catch_burn = [&](auto& unit) {
                unit.debuff = Debuff::Burn;
                unit.burn_team = bot.team;
                unit.debuff_rounds = 0;
            };
            // Fire also burns whoever already stands there, replacing the present debuff and
            // resetting its round count. A Fireproof robot is left alone, and creatures are looked
            // up only when no robot occupies the tile.
            if (const auto r = occupied(p.x, p.y)) {
                if (!robots[*r].owns_effect(E::Fireproof)) catch_burn(robots[*r]);
            } else if (const auto c = board::living_creature_at(*this, p)) {
                catch_burn(creatures[*c]);
            }
        }
        // Stored under the candidate's own index, so a skipped tile leaves its slot unset and the
        // later ones keep their places.
        laid.tiles[k] = p;
    }
    return laid;
}

}  // namespace zorv_rules::rules

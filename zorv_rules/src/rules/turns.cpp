// Deployment, redeployment and the command phase: who may place where, and the slots of a round.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <engine/check.hpp>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/rules/random.hpp"

namespace zorv_rules::rules {
namespace {

// The collecting order matters: `territory` takes the first entry of a team as that squad's base.
struct BasePoint {
    Team team;
    Pos pos;
};

// Flag bases in row order, then towers in terrain order.
std::vector<BasePoint> base_points(const Match& m) {
    std::vector<BasePoint> points;
    const int w = m.size.width, h = m.size.height;
    // A width or height of zero or less gives no cells, so a negative size never reaches the
    // unsigned product and no division by a zero width happens below.
    const std::size_t cells = w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
    // The tiles in row order; those the board does not list read as Ground.
    for (std::size_t i = 0; i < cells && i < m.tiles.size(); ++i)
        if (const Tile& t = m.tiles[i]; t.variant == Tile::FlagBase)
            points.push_back({t.team, {static_cast<std::int8_t>(i % static_cast<std::size_t>(w)),
                                       static_cast<std::int8_t>(i / static_cast<std::size_t>(w))}});
    // Towers follow all flag bases, so a squad with both is measured from its flag base.
    for (const Terrain& t : m.terrain)
        if (t.kind.variant == TerrainKind::Tower) points.push_back({t.kind.team, t.pos});
    return points;
}

// Steps along the two axes. The coordinates are widened to int before the subtraction, so it
// cannot wrap.
int distance(Pos a, Pos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// A tile as far from two bases belongs to both squads.
bool territory(std::span<const BasePoint> points, Team team, Pos at) {
    const auto own = std::ranges::find_if(points, [&](const BasePoint& p) { return p.team == team; });
    // A squad with no base is limited nowhere. An empty list thus turns the test off, which
    // `Tiers` relies on in modes without bases.
    if (own == points.end()) return true;
    // With bases at (0,0) and (4,0), tile (2,0) is 2 from each and passes for both squads, while
    // (3,0) is 3 against 1 and passes only for the second.
    const int d = distance(own->pos, at);
    return std::ranges::none_of(points, [&](const BasePoint& p) { return distance(p.pos, at) < d; });
}

bool in_area(const Match& m, Pos at) {
    if (!m.area) return false;
    const auto inside = [&](std::int8_t v, std::int8_t corner) {
        // The end is exclusive: corner 2 with size 3 covers 2, 3 and 4. The sum wraps to 8 bits,
        // so 126 plus 3 becomes -127 and no tile lies inside.
        const auto end = static_cast<std::int8_t>(static_cast<std::uint8_t>(corner + m.area->size));
        return corner <= v && v < end;
    };
    return inside(at.x, m.area->corner.x) && inside(at.y, m.area->corner.y);
}

// Returns a pointer into the match's own items, or null when there is no payload. It must not be
// kept across a change to the items.
const Item* payload_of(const Match& m) {
    const auto payload = std::ranges::find_if(m.items, [](const Item& it) { return it.kind.variant == ItemKind::Payload; });
    return payload == m.items.end() ? nullptr : &*payload;
}

bool near_payload(const Item* payload, Pos at) {
    if (payload == nullptr) return false;
    // The difference wraps to 8 bits before its sign is dropped; reading the result as unsigned
    // lets -128 count as 128 instead of staying negative.
    const auto magnitude = [](int a, int b) {
        const auto d = static_cast<std::int8_t>(static_cast<std::uint8_t>(a - b));
        return static_cast<int>(static_cast<std::uint8_t>(d < 0 ? -d : d));
    };
    // Both axes are summed: with the payload at (4,4), tile (5,5) scores 2 and is near, (6,5)
    // scores 3 and is not.
    return magnitude(at.x, payload->pos.x) + magnitude(at.y, payload->pos.y) < 3;
}

bool near_payload(const Match& m, Pos at) { return near_payload(payload_of(m), at); }

bool unstandable(Tile::Variant v) { return v == Tile::Water || v == Tile::Lava || v == Tile::Abyss; }

// Narrower than `unstandable`: water is left out, so a robot pushed into water does not earn the
// top rank in `plan`.
bool drops_away(Tile::Variant v) { return v == Tile::Lava || v == Tile::Abyss; }

// The planned direction of one creature; draws once from the round's stream.
Direction plan(const Match& m, const Creature& c, SplitMix64& draws) {
    // The position is read without a check, so the caller must leave out creatures that are off
    // the board, as `start_round` does.
    const Pos at = *c.position;
    const auto living_creature = [&](Pos p) {
        return std::ranges::any_of(m.creatures, [&](const Creature& o) { return o.hp > 0 && o.position == p; });
    };
    // This kind does not rank targets. It rejects only lanes that are empty or end on an
    // unoccupied water, lava or abyss tile, then picks evenly among the rest.
    if (c.kind == CreatureKind::SnowHare) {
        std::vector<Direction> candidates;
        for (const Direction d : kDirections) {
            const auto lane = m.lane(at.x, at.y, c.kind, d);
            if (lane.empty()) continue;
            const Pos q = lane.back();
            if (m.occupied(q.x, q.y) || living_creature(q) || m.terrain_at(q.x, q.y) || !unstandable(m.tile(q.x, q.y).variant))
                candidates.push_back(d);
        }
        // The draw is made even with no candidates, with a bound of 1 instead of 0. Skipping it
        // would shift the draws of every later creature in the round.
        const auto index = draws.below(std::max<std::size_t>(candidates.size(), 1));
        return candidates.empty() ? Direction::North : candidates[index];
    }

    // Holds the directions tied for the best rank and, within that rank, the shortest distance
    // from the lane's end to a living robot.
    std::vector<Direction> best;
    int best_rank = 0;
    std::uint32_t best_distance = 0;
    for (const Direction d : kDirections) {
        const auto lane = m.lane(at.x, at.y, c.kind, d);
        if (lane.empty()) continue;
        const Pos q = lane.back();
        const auto victim = m.occupied(q.x, q.y);
        const auto piece = m.terrain_at(q.x, q.y);
        const bool creature_there = living_creature(q);
        // Higher ranks win: 4 for a robot at the lane's end, 3 for a creature or terrain piece, 2
        // for a free tile. The rules for single kinds below can replace this value, so they must
        // run after it.
        int rank = 2;
        if (victim) rank = 4;
        else if (creature_there || piece) rank = 3;
        else if ((c.kind == CreatureKind::Slime || c.kind == CreatureKind::Yeti) && unstandable(m.tile(q.x, q.y).variant))
            rank = 0;

        // With no living robot the distance stays at the maximum for each lane, so rank alone
        // decides and equal ranks go to the draw.
        std::uint32_t nearest = std::numeric_limits<std::uint32_t>::max();
        for (const Bot& b : m.robots)
            if (b.living()) nearest = std::min(nearest, static_cast<std::uint32_t>(distance(q, *b.position)));

        // A robot knocked onto lava or into the abyss is the best target of all.
        const auto drop_rule = [&](Pos t) {
            // Applies only when a robot stands at the lane's end and lacks Hover; the tile passed
            // in is where the rule assumes that robot would land.
            if (victim && drops_away(m.tile(t.x, t.y).variant) && !m.robots[*victim].owns_effect(Effect::Hover)) rank = 5;
        };
        if (c.kind == CreatureKind::CinderCrab) {
            // Takes the next direction in enum order, with the mask wrapping 3 back to 0. This
            // depends on the four directions being numbered 0 to 3.
            const Direction side = static_cast<Direction>((static_cast<std::uint8_t>(d) + 1) & 3);
            const Pos s{static_cast<std::int8_t>(static_cast<std::uint8_t>(q.x + dx(side))),
                        static_cast<std::int8_t>(static_cast<std::uint8_t>(q.y + dy(side)))};
            // The side tile must be on the board and hold no robot, living creature or terrain
            // piece, otherwise the lane keeps its ordinary rank.
            if (m.size.contains(s.x, s.y) && !m.occupied(s.x, s.y) && !living_creature(s) && !m.terrain_at(s.x, s.y))
                drop_rule(s);
        }
        // The landing tile is the one just before the lane's end: in a lane of three tiles, index
        // 1. A lane of one tile has none, hence the length test.
        if (c.kind == CreatureKind::Lurker && lane.size() >= 2) drop_rule(lane[lane.size() - 2]);
        if (c.kind == CreatureKind::PhaseShade) {
            const auto pk = piece ? m.terrain[*piece].kind.variant : TerrainKind::Boulder;
            // `pk` falls back to Boulder when there is no piece, but `piece` is tested first, so
            // that filler never counts as loose.
            const bool loose = piece && (pk == TerrainKind::VolcanicRock || pk == TerrainKind::IceBlock || pk == TerrainKind::VoidCrystal);
            if (victim || creature_there || loose) {
                // Overrides the 4 or 3 given above: a target standing on water, lava or abyss
                // becomes the least wanted choice.
                if (unstandable(m.tile(q.x, q.y).variant)) rank = 0;
            } else if (piece) {
                rank = 1;  // a boulder or a tower
            }
        }

        // The empty test lets the first usable lane in even at rank 0. A better lane then replaces
        // the list and an equal one joins it: rank 2 at distances 5, 3 and 3 leaves the last two.
        if (best.empty() || rank > best_rank || (rank == best_rank && nearest < best_distance)) {
            best = {d};
            best_rank = rank;
            best_distance = nearest;
        } else if (rank == best_rank && nearest == best_distance) {
            best.push_back(d);
        }
    }
    // One draw is spent even when the choice is already settled, keeping the count at one per
    // planned creature. If no lane was usable, the answer is North.
    const auto index = draws.below(best.size() < 2 ? 1 : best.size());
    return best.empty() ? Direction::North : best[index];
}

}  // namespace

// ---- Deployment and redeployment ----------------------------------------------------------

bool Match::in_territory(Team team, std::int8_t x, std::int8_t y) const {
    // The bases are gathered anew on each call and in any mode, whereas `Tiers` leaves them out
    // unless the mode uses them.
    return territory(base_points(*this), team, {x, y});
}

namespace {

// The placement tiers of the active squad: 1 is the best a tile can meet, 5 none. The board
// scans ask about every tile, so which tiles are open and which stand beside another squad's
// robot are worked out once, in one pass over the pieces, instead of per tile.
struct Tiers {
    // Held by reference, while the tables below are a snapshot. Build a new `Tiers` after any
    // piece moves, and do not let one outlive its match.
    const Match& m;
    Team team;
    // Empty outside CaptureTheFlag and TowerDefense. `territory` then accepts each tile, so `best`
    // does not return 3 in those modes.
    std::vector<BasePoint> points;
    const Item* payload;
    std::vector<std::uint8_t> open;    // open_to_place, row-major
    std::vector<std::uint8_t> beside;  // a placed robot of another squad within one tile, row-major

    explicit Tiers(const Match& match)
        : m(match),
          team(match.active_team()),
          points((match.mode == Mode::CaptureTheFlag || match.mode == Mode::TowerDefense) ? base_points(match)
                                                                                          : std::vector<BasePoint>{}),
          payload(payload_of(match)) {
        const int w = m.size.width, h = m.size.height;
        const std::size_t cells = w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
        // Tiles the board does not list read as Ground.
        open.assign(cells, 1);
        beside.assign(cells, 0);
        for (std::size_t i = 0; i < cells && i < m.tiles.size(); ++i) {
            const auto v = m.tiles[i].variant;
            // Only Ground and Ice can be placed on; the loops below then close the tiles that hold
            // pieces.
            open[i] = v == Tile::Ground || v == Tile::Ice;
        }
        const auto close = [&](const std::optional<Pos>& at) {
            // The bounds test is needed because `index` does not check: a piece off the board
            // would write to a wrong cell or past the table.
            if (at && m.size.contains(at->x, at->y)) open[index(at->x, at->y)] = 0;
        };
        for (const Bot& b : m.robots)
            if (b.hp > 0) close(b.position);
        for (const Creature& c : m.creatures)
            if (c.hp > 0) close(c.position);
        for (const Terrain& t : m.terrain) close(t.pos);
        for (const Item& it : m.items) close(it.pos);
        for (const Bot& b : m.robots) {
            // A robot counts here by its position alone, without the hp test used for closing
            // tiles.
            if (b.team == team || !b.position) continue;
            // Marks the 3 by 3 block around the robot, diagonals included and clipped to the
            // board: a robot at (0,0) marks four tiles.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = b.position->x + dx, y = b.position->y + dy;
                    if (x >= 0 && x < w && y >= 0 && y < h) beside[index(x, y)] = 1;
                }
        }
    }

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(m.size.width) * static_cast<std::size_t>(y);
    }
    // For tiles on the board only.
    bool open_at(std::int8_t x, std::int8_t y) const { return open[index(x, y)]; }

    // Tiers 1 to 3 each drop one test of the tier before, so a tile meeting one also meets the
    // later ones up to 3. Tier 4 takes any tile, but only during deployment. The tile must be on
    // the board.
    bool meets(int t, Pos p) const {
        switch (t) {
            case 1:
                return !in_area(m, p) && !near_payload(payload, p) && !beside[index(p.x, p.y)] &&
                       territory(points, team, p);
            case 2: return !in_area(m, p) && !near_payload(payload, p) && territory(points, team, p);
            case 3: return !in_area(m, p) && !near_payload(payload, p);
            default: return m.phase == Phase::Deploy;
        }
    }
    // The first tier of 1 to 4 that the tile meets, else 5; each test made once.
    int best(Pos p) const {
        // Must stay in step with `meets`. The area or the payload rules out tiers 1 to 3 together,
        // which leaves 4 in deployment and 5, not placeable, otherwise.
        if (in_area(m, p) || near_payload(payload, p)) return m.phase == Phase::Deploy ? 4 : 5;
        if (!territory(points, team, p)) return 3;
        return beside[index(p.x, p.y)] ? 2 : 1;
    }
};

}  // namespace

std::vector<Pos> Match::placeable() const {
    // A tile is accepted when it meets the best tier that any open tile meets.
    const Tiers tiers{*this};
    // Tiers are stored with the tiles because the best one is known only after the whole scan.
    std::vector<std::pair<Pos, int>> open;
    int best = 5;
    for (std::int8_t y = 0; y < size.height; ++y)
        for (std::int8_t x = 0; x < size.width; ++x)
            if (tiers.open_at(x, y)) {
                const int t = tiers.best({x, y});
                open.push_back({{x, y}, t});
                best = std::min(best, t);
            }
    std::vector<Pos> out;
    // With open tiles of tiers 3, 2 and 3, only the second is returned. If all are tier 5, the
    // upper limit keeps the list empty.
    for (const auto& [p, t] : open)
        if (t == best && t <= 4) out.push_back(p);
    return out;
}

// Walks the tiers from strictest to loosest and accepts the tile at the first one it meets, unless
// another open tile met an earlier one. A tier 3 tile is refused at step 2 while a tier 2 tile is
// open.
bool Match::can_place(std::int8_t x, std::int8_t y) const {
    if (!open_to_place(x, y)) return false;
    const Tiers tiers{*this};
    const auto tier = [&](int t, Pos p) { return tiers.meets(t, p); };
    for (int t = 1; t <= 4; ++t) {
        if (tier(t, {x, y})) return true;
        // The squad must take a tile of the best tier the board still offers.
        for (std::int8_t ty = 0; ty < size.height; ++ty)
            for (std::int8_t tx = 0; tx < size.width; ++tx)
                if (tiers.open_at(tx, ty) && tier(t, {tx, ty})) return false;
    }
    return false;
}

bool Match::can_redeploy(std::size_t index) const {
    if (phase != Phase::Command || index >= robots.size()) return false;
    const Bot& bot = robots[index];
    // An index beyond `used` counts as not yet used.
    if (bot.team != active_team() || (index < used.size() && used[index])) return false;
    // The robot must be down with a return round that has come: due in round 5, it qualifies from
    // round 5 on.
    if (!bot.respawn_round || bot.living() || *bot.respawn_round > round) return false;
    // A redeploy needs a tile outside the area and away from the payload, as `can_place` asks;
    // one that no tile would take must not hold the squad's slot (it could not pass).
    for (std::int8_t y = 0; y < size.height; ++y)
        for (std::int8_t x = 0; x < size.width; ++x)
            if (open_to_place(x, y) && !in_area(*this, {x, y}) && !near_payload(*this, {x, y})) return true;
    return false;
}

// While this holds, `pass` and `can_command` both refuse, so the active squad has to bring back
// its due robots before doing anything else.
bool Match::must_redeploy() const {
    for (std::size_t i = 0; i < robots.size(); ++i)
        if (can_redeploy(i)) return true;
    return false;
}

std::optional<std::size_t> Match::undeployed(Kind kind) const {
    const Team team = active_team();
    for (std::size_t i = 0; i < robots.size(); ++i) {
        const Bot& bot = robots[i];
        if (bot.team != team || bot.kind != kind) continue;
        // In deployment any robot without a position qualifies. In other phases `can_redeploy`
        // decides, and it refuses outside the command phase. The lowest index wins.
        if (phase == Phase::Deploy ? !bot.position.has_value() : can_redeploy(i)) return i;
    }
    return std::nullopt;
}

bool Match::place(std::size_t index, std::int8_t x, std::int8_t y) {
    if (index >= robots.size()) return false;
    if (phase == Phase::Deploy) {
        if (slot >= order.size() || slot >= deployment.size()) return false;
        if (robots[index].team != active_team() || robots[index].position || !can_place(x, y)) return false;
        robots[index].position = Pos{x, y};
        deployment[slot] = index;
        ++slot;
        if (slot == order.size()) {
            // The deployment order must be recorded before `start_round`, which overwrites `order`
            // with the first command order and sets `slot` back to 0.
            order_balance.record_deployment(order, mode);
            start_round();
        }
        return true;
    }
    if (phase == Phase::Command) {
        // All tests come before the first write, so a refused placement leaves the match
        // unchanged.
        if (!can_redeploy(index) || !can_place(x, y) || slot >= commands.size() || index >= used.size()) return false;
        Bot& bot = robots[index];
        bot.position = Pos{x, y};
        bot.hp = bot.max_health();
        bot.burn_team.reset();
        bot.buff.reset();
        bot.debuff.reset();
        bot.buff_rounds = 0;
        bot.debuff_rounds = 0;
        bot.respawn_round.reset();
        settle(Unit::robot(index));
        // Returning uses up both the robot's turn and the squad's slot; the robot cannot be
        // commanded in the same round.
        used[index] = true;
        commands[slot] = CommandSlot{.robot = index, .action = std::nullopt, .follow_up = std::nullopt, .redeploy = true};
        ++slot;
        advance_unavailable();
        return true;
    }
    return false;
}

// ---- Command phase ------------------------------------------------------------------------

std::vector<Team> Match::command_order(std::uint32_t for_round) const {
    // An empty list would make the remainder below divide by zero.
    engine::ensure(!turns.empty(), "match has no squads");
    std::vector<Team> rotated = turns;
    // The starting squad shifts by one each round: with three squads, round 4 gives 4 % 3 = 1 and
    // starts from the second entry.
    std::ranges::rotate(rotated, rotated.begin() + static_cast<std::ptrdiff_t>(for_round % rotated.size()));
    std::vector<command_order::Candidate> candidates;
    for (const Team squad : rotated) {
        std::uint8_t count = 0;
        for (const Bot& b : robots)
            if (b.team == squad && (b.living() || (b.respawn_round && *b.respawn_round <= for_round))) ++count;
        candidates.push_back({squad, count});
    }
    return order_balance.order(candidates, mode, for_round);
}

Area Match::draw_area(std::uint32_t draw) const {
    // The side is at least 1 and at most the shorter board edge: a setting of 5 on an 8 by 3 board
    // gives 3.
    const int side = settings.area_size == 0 ? 1 : std::max(1, std::min<int>(settings.area_size, std::min(size.width, size.height)));
    std::vector<Pos> all, standable, fresh, both;
    // The lower limit of 0 keeps at least one corner in `all`, so the final draw always has a
    // candidate.
    for (int y = 0; y <= std::max(size.height - side, 0); ++y)
        for (int x = 0; x <= std::max(size.width - side, 0); ++x) {
            const Pos corner{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
            int footing = 0;
            for (int ty = y; ty < y + side; ++ty)
                for (int tx = x; tx < x + side; ++tx) {
                    const auto v = tile(static_cast<std::int8_t>(tx), static_cast<std::int8_t>(ty)).variant;
                    if (v != Tile::Lava && v != Tile::Abyss) ++footing;
                }
            // At least half the tiles must not be lava or abyss; water counts as footing. A side
            // of 3 has 9 tiles and needs 5, as 2 * 4 = 8 falls short.
            const bool stands = 2 * footing >= side * side;
            const bool moved = !area || area->corner != corner;
            all.push_back(corner);
            if (stands) standable.push_back(corner);
            if (moved) fresh.push_back(corner);
            if (stands && moved) both.push_back(corner);
        }
    // Footing outranks movement: if no other corner has enough footing, the area may stay where it
    // is.
    const auto& candidates = !both.empty() ? both : !standable.empty() ? standable : !fresh.empty() ? fresh : all;
    // The stream is made from the seed and the draw number, so asking again with the same board
    // and area gives the same corner.
    SplitMix64 stream = capture_area_stream(seed, draw);
    return Area{static_cast<std::uint8_t>(side), candidates[stream.below(candidates.size())]};
}

void Match::start_round() {
    const std::uint32_t previous = round;
    ++round;
    if (round >= 2 && mode == Mode::AreaCapture && settings.area_moves) {
        const std::uint32_t every = settings.area_move_rounds == 0 ? 1 : settings.area_move_rounds;
        // With a setting of 3, the test holds when the previous round was 3, 6 or 9, so the area
        // moves as rounds 4, 7 and 10 begin. A setting of 0 acts as 1.
        if ((previous - 1) % every == every - 1) area = draw_area(round);
    }
    phase = Phase::Command;
    order = command_order(round);
    // Recording is separate from working the order out, which lets `next_order` preview a round
    // without altering the balance.
    order_balance.record(order, mode, round);
    slot = 0;
    used.assign(robots.size(), false);
    commands.assign(order.size(), std::nullopt);

    // Creature plans share one stream per round, one draw per planned creature.
    actions.clear();
    SplitMix64 draws = creature_plan_stream(seed, round);
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const Creature& c = creatures[i];
        // Creatures skipped here and on the next line take no draw, so their state affects which
        // draws later creatures receive.
        if (!c.position || c.hp == 0 || c.kind == CreatureKind::Shardback) continue;
        if (c.debuff == Debuff::Frozen || c.debuff == Debuff::Paralyzed) continue;
        actions.push_back({Unit::creature(i), Ability::lane(plan(*this, c, draws)), std::nullopt});
    }
    resolution = 0;
    // Must come last, since it reads the phase, slot and used flags set above. It may skip opening
    // slots or even end the command phase at once.
    advance_unavailable();
}

void Match::next_round() {
    if (phase != Phase::Upgrade) return;
    purchases.clear();
    start_round();
}

std::optional<std::vector<Team>> Match::next_order() const {
    if (phase != Phase::Upgrade) return std::nullopt;
    return command_order(round + 1);
}

bool Match::give_order(std::size_t index, std::int8_t x, std::int8_t y, std::optional<Ability> action,
                       std::optional<Ability> follow_up) {
    if (index >= robots.size()) return false;
    // The destination must be one of the robot's reachable steps before `order_reachable` gets the
    // order.
    const auto steps = reachable_steps(index);
    if (std::ranges::none_of(steps, [&](const ReachStep& s) { return s.pos == Pos{x, y}; })) return false;
    return order_reachable(index, x, y, action, follow_up);
}

bool Match::pass() {
    if (phase != Phase::Command || slot >= order.size() || must_redeploy()) return false;
    // The slot's entry in `commands` stays empty, which is how a passed slot differs from a
    // redeploy.
    ++slot;
    advance_unavailable();
    return true;
}

void Match::advance_unavailable() {
    while (slot < order.size()) {
        if (robots.empty()) {
            slot = order.size();
            break;
        }
        // Outside the command phase no robot can take a slot, so without this break the loop would
        // use up all the remaining ones.
        if (phase != Phase::Command) break;
        bool takeable = false;
        for (std::size_t i = 0; i < robots.size() && !takeable; ++i) takeable = can_take_slot(i);
        // Stops at the first slot some robot can take, by command or by redeploy; the others are
        // skipped without an entry.
        if (takeable) break;
        ++slot;
    }
    // Only the command phase gives way to the act; a finished or resolving match stays as it is.
    if (slot == order.size() && phase == Phase::Command) phase = Phase::AwaitAct;
}

bool Match::can_command(std::size_t index) const {
    if (phase != Phase::Command || index >= robots.size()) return false;
    const Bot& bot = robots[index];
    if (bot.team != active_team() || !bot.living()) return false;
    if (index < used.size() && used[index]) return false;
    return !must_redeploy();
}

bool Match::can_take_slot(std::size_t index) const { return can_command(index) || can_redeploy(index); }

bool Match::will_act(Unit unit) const {
    const std::optional<Pos> at = unit.is_robot() ? robot(unit.index).position : creature(unit.index).position;
    // A unit without a position is ruled out first, which also guards the reads of `at`.
    return at && hp(unit) > 0 && !idle_at(unit, at->x, at->y);
}

std::optional<std::uint32_t> Match::respawn_in(std::size_t index) const {
    const Bot& bot = robot(index);
    if (!bot.respawn_round || bot.living()) return std::nullopt;
    // Compared before subtracting because the rounds are unsigned: due in 5 gives 2 in round 3,
    // and 0 in round 6 instead of wrapping.
    return *bot.respawn_round > round ? *bot.respawn_round - round : 0;
}

}  // namespace zorv_rules::rules

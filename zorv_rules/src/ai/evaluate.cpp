// Aims worth previewing, objectives by mode, and the walk field toward them.

#include "zorv_rules/ai/evaluate.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/check.hpp"

namespace zorv_rules::ai::evaluate {

using rules::Ability;
using rules::Direction;
using rules::Effect;
using rules::Match;
using rules::Pattern;
using rules::Pos;
using rules::Team;
using rules::Tile;

namespace {

// Supplies the material from which an order is picked: aims worth trying from a given tile, goal
// tiles for the match mode, and walking distances to those goals. AimFinder takes the rules'
// attacks for one robot, drops those with no plausible target, and keeps its target map and
// landing list between calls, so a finder suits one robot on a match that does not change
// meanwhile. objectives branches on the mode into helpers that read robots, items and terrain, and
// its tiles can then seed the search in walk_field. nearest_mate is shared by those helpers so
// that a job for one robot is not taken up by the whole squad.
bool on_board(const Match& m, Pos p) { return m.size.contains(p.x, p.y); }

// A creature without a position compares unequal to every tile, so it blocks nothing.
bool living_creature_on(const Match& m, Pos p) {
    for (const auto& c : m.creatures)
        if (c.hp > 0 && c.position == p) return true;
    return false;
}

// The on-board neighbours north, east, south, west.
void append_neighbours(const Match& m, Pos p, std::vector<Pos>& out) {
    // Tiles are appended whether or not anything stands on them, and earlier entries in out stay.
    // On a board of at least two by two, corner (0, 0) adds just two tiles.
    for (const Direction d : rules::kDirections) {
        const Pos n{static_cast<std::int8_t>(p.x + rules::dx(d)), static_cast<std::int8_t>(p.y + rules::dy(d))};
        if (on_board(m, n)) out.push_back(n);
    }
}

// With no targets the result is the largest 32-bit value; nearest_mate returns early on an empty
// list so that it is not mistaken for a distance.
std::uint32_t nearest(Pos from, std::span<const Pos> targets) {
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    for (const Pos t : targets) best = std::min(best, manhattan(from, t));
    return best;
}

// Whether a Gust line holds a unit worth blowing on: any living creature, or a living robot
// other than the wind robot itself.
bool line_holds_unit(const Match& m, std::size_t i, Direction d, std::uint8_t line) {
    const bool column = d == Direction::North || d == Direction::South;
    // A north or south gust runs along a column, so its line number is an x and is held against
    // the width. Clamping at 0 matters because a width of -1 cast to unsigned 8 bits would become
    // 255 and let the line through.
    if (column ? line >= static_cast<std::uint8_t>(std::max<std::int8_t>(m.size.width, 0))
               : line >= static_cast<std::uint8_t>(std::max<std::int8_t>(m.size.height, 0)))
        return false;
    const auto on_line = [&](Pos p) {
        return column ? p.x == static_cast<std::int8_t>(line) : p.y == static_cast<std::int8_t>(line);
    };
    // living() is the guard for dereferencing the position here, while creatures need the separate
    // hp and position tests below.
    for (std::size_t j = 0; j < m.robots.size(); ++j)
        if (j != i && m.robots[j].living() && on_line(*m.robots[j].position)) return true;
    for (const auto& c : m.creatures)
        if (c.hp > 0 && c.position && on_line(*c.position)) return true;
    return false;
}

// Defending: the squad leads alone with fewer than three rounds to go.
bool defensive(const Match& m, Team o) {
    if (!m.settings.round_limit) return false;
    // A squad with no entry in the score list counts as having 0.
    const auto score = [&](std::size_t s) { return s < m.scores.size() ? m.scores[s] : 0u; };
    const std::uint32_t mine = score(o);
    // A tie is not a lead, so any other squad with an equal score ends the defence.
    for (std::size_t s = 0; s < m.turns.size(); ++s)
        if (s != o && score(s) >= mine) return false;
    const std::uint32_t limit = *m.settings.round_limit;
    // The comparison keeps the unsigned subtraction from wrapping once the round passes the limit.
    // With a limit of 10, round 7 leaves 3 and is not defensive, while round 8 leaves 2 and is.
    const std::uint32_t left = limit > m.round ? limit - m.round : 0;
    return left < 3;
}

void flag_objectives(const Match& m, std::size_t r, std::vector<Pos>& out) {
    const auto& me = m.robots[r];
    const Team o = me.team;
    // A carrier has one goal, its own base. If the match has no base for the team, the list stays
    // empty.
    if (me.flag) {
        if (const auto base = m.flag_base(o)) out.push_back(*base);
        return;
    }
    const bool defend = defensive(m, o);
    // Opposing carriers are goals for the whole squad, even while defending; loose flags below are
    // not.
    for (const auto& b : m.robots)
        if (b.living() && b.team != o && b.flag) out.push_back(*b.position);
    if (!defend) {
        std::vector<Pos> flags;
        for (const auto& it : m.items)
            if (it.kind.variant == rules::ItemKind::Flag && it.kind.team != o) flags.push_back(it.pos);
        // Just one mate goes for the loose flags. With no flags, or no mate free to go,
        // nearest_mate gives an empty optional, which equals no index, so nothing is added.
        if (nearest_mate(m, o, flags) == r) out.insert(out.end(), flags.begin(), flags.end());
    }
    if (m.settings.step_resets_flag) {
        if (const auto dropped = m.dropped_flag(o)) {
            const Pos target[] = {*dropped};
            if (nearest_mate(m, o, target) == r) out.push_back(*dropped);
        }
    }
    if (const auto base = m.flag_base(o)) {
        const Pos target[] = {*base};
        // With the flag at home, the whole squad guards when defending; otherwise one mate does,
        // and just while an opponent is close. The goals are the tiles around the base, not the
        // base tile.
        if (m.flag_home(o)) {
            if (defend || (raided(m.robots, o, base->x, base->y) && nearest_mate(m, o, target) == r))
                append_neighbours(m, *base, out);
        } else if (defend) {
            append_neighbours(m, *base, out);
        }
    }
}

void tower_objectives(const Match& m, std::size_t r, std::vector<Pos>& out) {
    const Team o = m.robots[r].team;
    for (const auto& t : m.terrain)
        if (t.kind.variant == rules::TerrainKind::Tower && t.kind.team != o) {
            // The lanes depend on this robot's attack pattern, so two mates can get different
            // goals for the same tower. Lanes of several towers may overlap; walk_field skips the
            // repeats.
            const auto lanes = tower_lanes(m, r, t.pos.x, t.pos.y);
            out.insert(out.end(), lanes.begin(), lanes.end());
        }
    // The first tower listed for the team is the one guarded.
    const auto own = std::find_if(m.terrain.begin(), m.terrain.end(), [&](const rules::Terrain& t) {
        return t.kind.variant == rules::TerrainKind::Tower && t.kind.team == o;
    });
    if (own == m.terrain.end()) return;
    // An opponent threatens when its straight distance, ignoring obstacles, is at most its speed
    // plus one: at speed 3, a tower 4 tiles away is threatened and one 5 away is not.
    const bool threatened = std::any_of(m.robots.begin(), m.robots.end(), [&](const rules::Bot& b) {
        return b.living() && b.team != o &&
               manhattan(*b.position, own->pos) <= static_cast<std::uint32_t>(b.speed()) + 1;
    });
    const Pos target[] = {own->pos};
    if (threatened && nearest_mate(m, o, target) == r) append_neighbours(m, own->pos, out);
}

void payload_objectives(const Match& m, std::size_t r, std::vector<Pos>& out) {
    // A payload lying on the board outranks any carrier, and the first one listed ends the search.
    for (const auto& it : m.items)
        if (it.kind.variant == rules::ItemKind::Payload) {
            out.push_back(it.pos);
            return;
        }
    for (std::size_t j = 0; j < m.robots.size(); ++j) {
        const auto& b = m.robots[j];
        if (!b.living() || !b.payload) continue;
        // An opposing carrier's own tile is the goal, as is the robot's own tile when it is the
        // carrier. A mate's tile is taken, so the goals are the tiles around it.
        if (j == r || b.team != m.robots[r].team)
            out.push_back(*b.position);
        else
            append_neighbours(m, *b.position, out);
        return;
    }
}

}  // namespace

const WalkCell& WalkField::at(Pos p) const {
    // Cells are stored row by row: on a board 8 wide, (2, 3) is cell 2 + 8 * 3 = 26. The check
    // must precede the read, and it tests x against the width because x = 8 would otherwise land
    // on the first cell of the next row.
    const auto i = static_cast<std::size_t>(p.x) + static_cast<std::size_t>(width) * static_cast<std::size_t>(p.y);
    engine::ensure(p.x >= 0 && p.y >= 0 && p.x < width && i < cells.size(), "walk field cell on the board");
    return cells[i];
}

// Each gap is narrowed to 8 bits before its size is taken, so it is exact up to 128 and wraps
// beyond: 100 and -100 differ by 200, which becomes -56 and counts as 56. Two non-negative
// coordinates differ by at most 127 and so are unaffected. The sum is made in 32 bits.
std::uint32_t manhattan(Pos a, Pos b) {
    const auto mag = [](std::int8_t u, std::int8_t v) {
        return static_cast<std::uint32_t>(
            static_cast<std::uint8_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(u - v)))));
    };
    return mag(a.x, b.x) + mag(a.y, b.y);
}

// Each call builds a new finder and so its caches too. To try many tiles for one robot, keep one
// AimFinder and call from on it.
std::vector<Ability> aims(const Match& m, std::size_t i, std::int8_t x, std::int8_t y) {
    return AimFinder(m, i).from(x, y);
}

AimFinder::AimFinder(const Match& match, std::size_t robot) : match_(match), robot_(robot) {
    engine::ensure(robot < match.robots.size(), "aims for an existing robot");
}

// The tile given is where the robot would attack from, not necessarily where it stands; the other
// units are taken where they are now.
std::vector<Ability> AimFinder::from(std::int8_t x, std::int8_t y) {
    const Match& m = match_;
    const std::size_t i = robot_;
    if (m.robots[i].kind == rules::Kind::CarePackage) return package_aims(x, y);
    std::vector<Ability> out;
    for (const Ability& a : m.attacks(i, x, y)) {
        switch (a.variant) {
            case Ability::Gust:
                if (line_holds_unit(m, i, a.direction, a.line())) out.push_back(a);
                break;
            case Ability::Call:
                if (worth_targeting(a.target)) out.push_back(a);
                break;
            case Ability::Lob: {
                // The landing tile is worked out in int so that an overflow is seen: x = 100 and a
                // distance of 60 give 160, which 8 bits would turn into -96. Such aims are dropped
                // before the narrowing cast.
                const int tx = x + a.distance * rules::dx(a.direction);
                const int ty = y + a.distance * rules::dy(a.direction);
                const bool fits = tx >= std::numeric_limits<std::int8_t>::min() &&
                                  tx <= std::numeric_limits<std::int8_t>::max() &&
                                  ty >= std::numeric_limits<std::int8_t>::min() &&
                                  ty <= std::numeric_limits<std::int8_t>::max();
                // A lob of distance 0 would land on the attacking tile itself, so it is dropped.
                if (a.distance > 0 && fits &&
                    worth_targeting(Pos{static_cast<std::int8_t>(tx), static_cast<std::int8_t>(ty)}))
                    out.push_back(a);
                break;
            }
            // Other attacks pass unfiltered, whether or not anything is in their path.
            default: out.push_back(a); break;
        }
    }
    return out;
}

// A Call or Lob target is worth trying only on a living unit or a tower, never on the robot's
// own tile; of the terrain on a tile, the first listed counts, as `terrain_at` finds it.
bool AimFinder::worth_targeting(Pos t) {
    const Match& m = match_;
    // The board test must come first, since the tile becomes an index into the map.
    if (!on_board(m, t)) return false;
    // The map marks this robot's own tile like that of any living robot, so it has to be excluded
    // here. The tile meant is the one it stands on now, not the one passed to from.
    if (m.robots[robot_].position == t) return false;
    const auto width = static_cast<std::size_t>(m.size.width);
    const auto cell = [&](Pos p) {
        return static_cast<std::size_t>(p.x) + width * static_cast<std::size_t>(p.y);
    };
    // Built on the first query and reused afterwards, so later changes to the match do not show in
    // it.
    if (!targets_) {
        auto& targets = targets_.emplace(width * static_cast<std::size_t>(m.size.height), 0);
        // Last to first, so that the first terrain listed on a tile is the one left.
        for (auto it = m.terrain.rbegin(); it != m.terrain.rend(); ++it)
            if (on_board(m, it->pos)) targets[cell(it->pos)] = it->kind.variant == rules::TerrainKind::Tower;
        // Units are written after the terrain, so a unit on a tile marks it even where the terrain
        // had set it to 0.
        for (const auto& b : m.robots)
            if (b.hp > 0 && b.position && on_board(m, *b.position)) targets[cell(*b.position)] = 1;
        for (const auto& c : m.creatures)
            if (c.hp > 0 && c.position && on_board(m, *c.position)) targets[cell(*c.position)] = 1;
    }
    return (*targets_)[cell(t)] != 0;
}

// A care package goes to the mates in need, then to the nearest landings each mate could walk
// to; those landings are the same from every tile.
std::vector<Ability> AimFinder::package_aims(std::int8_t x, std::int8_t y) {
    const Match& m = match_;
    const std::size_t i = robot_;
    const auto& me = m.robots[i];
    const bool shield_package = me.owns_effect(Effect::ArmoredPackage);
    const bool self_shieldable = me.owns_effect(Effect::Bulwark) && me.buff != rules::Buff::Shield;

    // The package itself needs hit points alone, because its tile comes from the arguments. Other
    // mates must pass living(), since their positions are dereferenced.
    const auto living_mate = [&](std::size_t j) {
        const auto& b = m.robots[j];
        if (b.team != me.team) return false;
        return j == i ? b.hp > 0 : b.living();
    };

    std::vector<Pos> tiles;
    for (std::size_t j = 0; j < m.robots.size(); ++j) {
        if (!living_mate(j)) continue;
        const auto& b = m.robots[j];
        // A mate is in need when hurt or debuffed. When the package has ArmoredPackage or the mate
        // has FieldRepair, a missing shield counts as well, and so does a package that could still
        // shield itself, even if this mate is already shielded.
        const bool needs = b.hp < b.max_health() || b.debuff.has_value() ||
                           ((shield_package || b.owns_effect(Effect::FieldRepair)) &&
                            (b.buff != rules::Buff::Shield || self_shieldable));
        if (needs) tiles.push_back(j == i ? Pos{x, y} : *b.position);
    }
    // Walks and landings do not depend on x and y, so they are found once per finder.
    if (!landings_) {
        auto& landings = landings_.emplace();
        for (std::size_t j = 0; j < m.robots.size(); ++j) {
            if (!living_mate(j)) continue;
            auto steps = m.reachable_steps(j);
            // Zero steps means the mate's present tile, which is no walk; tiles where the package
            // cannot land go too.
            std::erase_if(steps, [&](const rules::ReachStep& s) {
                return s.steps < 1 || !m.package_lands(s.pos.x, s.pos.y);
            });
            // The stable sort keeps the rules' order among equal step counts, so the three
            // landings taken per mate are predictable: steps 2, 1, 3, 1 give both ones, in order,
            // then the 2.
            std::stable_sort(steps.begin(), steps.end(),
                             [](const rules::ReachStep& a, const rules::ReachStep& b) { return a.steps < b.steps; });
            for (std::size_t k = 0; k < steps.size() && k < 3; ++k) landings.push_back(steps[k].pos);
        }
    }
    // Tiles of mates in need stay in front, and a landing shared by several mates is listed once.
    for (const Pos p : *landings_)
        if (std::find(tiles.begin(), tiles.end(), p) == tiles.end()) tiles.push_back(p);

    std::vector<Ability> out;
    for (const Pos t : tiles) {
        const Ability a = Ability::call(t);
        // Legality depends on the attacking tile, so it is tested on each call and not cached.
        if (m.can_aim(i, x, y, a)) out.push_back(a);
    }
    return out;
}

std::vector<Pos> objectives(const Match& m, std::size_t r) {
    engine::ensure(r < m.robots.size(), "objectives for an existing robot");
    std::vector<Pos> out;
    switch (m.mode) {
        case rules::Mode::AreaCapture:
            if (m.area) {
                const auto& a = *m.area;
                for (int dy = 0; dy < a.size; ++dy)
                    for (int dx = 0; dx < a.size; ++dx) {
                        const Pos p{static_cast<std::int8_t>(a.corner.x + dx), static_cast<std::int8_t>(a.corner.y + dy)};
                        const auto t = m.tile(p.x, p.y).variant;
                        // Lava and abyss tiles inside the area are no goals.
                        if (on_board(m, p) && t != Tile::Lava && t != Tile::Abyss) out.push_back(p);
                    }
            }
            break;
        case rules::Mode::CaptureTheFlag: flag_objectives(m, r, out); break;
        case rules::Mode::TowerDefense: tower_objectives(m, r, out); break;
        case rules::Mode::Payload: payload_objectives(m, r, out); break;
        // Elimination sets no tiles, so a caller must cope with an empty list.
        case rules::Mode::Elimination: break;
    }
    return out;
}

// A breadth-first search outward from all goals at once, so each reached cell holds its step count
// to the closest goal. Cells left unreached have no open path.
WalkField walk_field(const Match& m, std::span<const Pos> objectives, std::size_t r) {
    engine::ensure(r < m.robots.size(), "walk field for an existing robot");
    WalkField field;
    field.width = m.size.width;
    const auto w = static_cast<std::size_t>(std::max<std::int8_t>(m.size.width, 0));
    const auto h = static_cast<std::size_t>(std::max<std::int8_t>(m.size.height, 0));
    field.cells.assign(w * h, WalkCell{});
    const auto cell = [&](Pos p) -> WalkCell& {
        return field.cells[static_cast<std::size_t>(p.x) + w * static_cast<std::size_t>(p.y)];
    };

    std::deque<Pos> queue;
    for (const Pos p : objectives) {
        // Goals may be off the board or repeated; both are skipped here.
        if (!on_board(m, p) || cell(p).reached) continue;
        // Goals start at 0 without any test for obstacles, so a tile held by an opposing carrier
        // still draws walkers to the tiles beside it.
        cell(p) = WalkCell{true, 0};
        queue.push_back(p);
    }
    const bool hover = m.robots[r].owns_effect(Effect::Hover);
    while (!queue.empty()) {
        const Pos p = queue.front();
        queue.pop_front();
        const std::uint32_t d = cell(p).distance;
        for (const Direction dir : rules::kDirections) {
            const Pos n{static_cast<std::int8_t>(p.x + rules::dx(dir)), static_cast<std::int8_t>(p.y + rules::dy(dir))};
            if (!on_board(m, n) || cell(n).reached) continue;
            const auto robot = m.occupied(n.x, n.y);
            // The walking robot does not block its own tile, since it will leave it.
            if (robot && *robot != r) continue;
            if (living_creature_on(m, n) || m.terrain_at(n.x, n.y)) continue;
            // Abyss closes the way except to a hovering robot; no other tile type is tested here.
            if (!hover && m.tile(n.x, n.y).variant == Tile::Abyss) continue;
            // Marking a cell when it is queued keeps it from being queued twice, and the first-in,
            // first-out order makes that first mark the shortest.
            cell(n) = WalkCell{true, d + 1};
            queue.push_back(n);
        }
    }
    return field;
}

// Works backwards from the tower: the tiles in line with it are those from which the robot could
// fire at it.
std::vector<Pos> tower_lanes(const Match& m, std::size_t r, std::int8_t tx, std::int8_t ty) {
    engine::ensure(r < m.robots.size(), "tower lanes for an existing robot");
    const Pattern pattern = m.robots[r].pattern();
    // The longer side is enough for an unlimited range, as each ray stops at the edge anyway.
    const int board = std::max<int>(m.size.width, m.size.height);
    int reach = 0;
    switch (pattern.variant) {
        case Pattern::Lane:
        case Pattern::Diagonal: reach = pattern.range ? *pattern.range : board; break;
        case Pattern::Lob:
        case Pattern::Beam:
        case Pattern::Volley: reach = board; break;
        case Pattern::Burst:
        case Pattern::Sweep:
        case Pattern::Chain: reach = 1; break;
        case Pattern::Yoyo: reach = 2; break;
        // These two patterns give no firing tiles, so the tower adds no goals for such a robot.
        case Pattern::Call:
        case Pattern::Gust: return {};
    }
    std::vector<Pos> out;
    const auto ray = [&](int sx, int sy) {
        // A ray stops at the board's edge but not at robots or terrain. A straight pattern of
        // reach 2 around (3, 3) on a roomy board gives eight tiles, (3, 2) and (3, 1) among them.
        for (int k = 1; k <= reach; ++k) {
            const Pos p{static_cast<std::int8_t>(tx + k * sx), static_cast<std::int8_t>(ty + k * sy)};
            if (!on_board(m, p)) break;
            out.push_back(p);
        }
    };
    const bool diagonal = pattern.variant == Pattern::Diagonal;
    // A diagonal pattern gets the straight rays as well when it also has lanes.
    if (!diagonal || pattern.lanes)
        for (const Direction d : rules::kDirections) ray(rules::dx(d), rules::dy(d));
    if (diagonal) {
        constexpr int kDiagonalSteps[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
        for (const auto& s : kDiagonalSteps) ray(s[0], s[1]);
    }
    return out;
}

std::optional<std::size_t> nearest_mate(const Match& m, Team squad, std::span<const Pos> targets) {
    if (m.robots.empty() || targets.empty()) return std::nullopt;
    std::optional<std::size_t> best;
    std::uint32_t best_distance = 0;
    for (std::size_t j = 0; j < m.robots.size(); ++j) {
        const auto& b = m.robots[j];
        // Flag carriers are passed over because they have their own errand.
        if (!b.living() || b.team != squad || b.flag) continue;
        const std::uint32_t d = nearest(*b.position, targets);
        // The strict comparison leaves a tie with the lower index: distances 4, 2, 2 choose the
        // second mate.
        if (!best || d < best_distance) {
            best = j;
            best_distance = d;
        }
    }
    return best;
}

// Distance is measured in a straight count of tiles, so walls or units in between do not lessen
// the alarm.
bool raided(std::span<const rules::Bot> robots, Team squad, std::int8_t x, std::int8_t y) {
    return std::any_of(robots.begin(), robots.end(), [&](const rules::Bot& b) {
        return b.living() && b.team != squad &&
               manhattan(*b.position, Pos{x, y}) <= static_cast<std::uint32_t>(b.speed()) + 1;
    });
}

}  // namespace zorv_rules::ai::evaluate

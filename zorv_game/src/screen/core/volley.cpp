/*
 * Converts resolved rule events into a Volley, one common description of an attack's strikes,
 * delays and shape, and works out from it when and where things happen on screen. The volley_of
 * overloads fill it in, and the timing methods add a strike's delay to the attacker's impact
 * moment, in seconds. volley_seconds takes the latest of these moments as the length of the whole
 * animation. Delays are matched to strikes by index, so both must be filled in the same order.
 * sinking_in and lethal consult the match to learn which pieces are gone.
 */
#include "zorv_game/screen/core/volley.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

namespace zorv_game::screen {

// True when p lies on the segment from a to b, ends included. Only horizontal, vertical and exact
// diagonal segments count; any other slope gives false. When a equals b, the vertical case matches
// that single cell.
bool in_line(std::int8_t ax, std::int8_t ay, std::int8_t bx, std::int8_t by, std::int8_t px, std::int8_t py) {
    const int dx = bx - ax, dy = by - ay;
    if (std::abs(dx) == std::abs(dy) && dx != 0) {
        const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
        // j is the number of steps from a along the diagonal. From (0,0) to (3,-3), the point
        // (2,-2) gives j = 2 and matches, while (2,-1) fails the y test.
        const int j = (px - ax) * sx;
        return j >= 0 && j <= std::abs(dx) && py - ay == j * sy && px - ax == j * sx;
    }
    if (ax == bx) return px == ax && py >= std::min(ay, by) && py <= std::max(ay, by);
    if (ay == by) return py == ay && px >= std::min(ax, bx) && px <= std::max(ax, bx);
    return false;
}

}  // namespace zorv_game::screen

namespace zorv_game::screen::combat {

namespace {

using rules::Kind;
using rules::UnitKind;

constexpr float kDefaultImpact = 0.44f;

// Impact moments by unit kind: robot kinds 0 to 38, then the creatures.
constexpr std::array<float, rules::kKinds + rules::kCreatureKinds> kImpacts{
    // punch .. smack
    0.34f, 0.46f, 0.54f, 0.33f, 0.38f, 0.78f, 0.32f, 0.36f, 0.82f, 0.34f, 0.3f,
    // dagger .. care_package
    0.25f, 0.44f, 0.92f, 0.42f, 0.32f, 0.6f, 0.5f, 0.36f, 0.2f, 0.8f,
    // lava_bomb .. barricade
    0.78f, 0.78f, 0.36f, 0.46f, 0.78f, 0.2f, 0.42f, 0.38f, 0.33f, 0.32f,
    // crossbow .. yoyo
    0.38f, 0.42f, 0.46f, 0.608f, 0.38f, 0.16f, 0.28f, 0.33f,
    // slime, rock_golem, yeti, rift_lurker, quillhog, puffcap, cinder_crab, magma_toad
    0.33f, 0.6f, 0.42f, 0.34f, 0.38f, 0.46f, 0.3f, 0.64f,
    // frost_wisp and snow_hare have no value of their own
    kDefaultImpact, kDefaultImpact,
    // phase_shade, shardback
    0.5f, 0.16f,
};

// Attacks that fly over the cells between start and end; covers uses this to leave those cells
// out.
bool lobs(UnitKind kind) {
    for (const Kind k : {Kind::Artillery, Kind::Smoke, Kind::Boulder, Kind::Storm, Kind::CarePackage, Kind::LavaBomb,
                         Kind::IceBomb, Kind::ShieldMortar})
        if (kind == UnitKind::of(k)) return true;
    return kind == UnitKind::of(rules::CreatureKind::MagmaToad) || kind == UnitKind::of(rules::CreatureKind::SnowHare);
}

// A running maximum that ignores values that are not numbers.
void raise(float& t, float value) {
    if (!std::isnan(value) && value > t) t = value;
}

// The event holds a bare number and a creature flag; the same number means a different unit
// depending on that flag.
UnitKind attacker_kind(const AttackEvent& e) {
    return e.attacker_kind.creature ? UnitKind::of(static_cast<rules::CreatureKind>(e.attacker_kind.kind))
                                    : UnitKind::of(static_cast<Kind>(e.attacker_kind.kind));
}

// The shared fields of an event made by one robot.
template <class Event>
Volley robot_volley(const Event& e) {
    Volley v;
    v.attacker = rules::Unit::robot(e.robot);
    v.kind = UnitKind::of(e.kind);
    v.team = e.team;
    v.origin = e.origin;
    v.mends_self = e.healed;
    return v;
}

// Empty slots are copied too, so that a strike's index still matches its entry in delays.
template <std::size_t N>
std::vector<std::optional<AttackEvent>> all(const std::array<std::optional<AttackEvent>, N>& strikes) {
    return {strikes.begin(), strikes.end()};
}

Volley attack_volley(const AttackEvent& e) {
    Volley v;
    v.attacker = e.attacker;
    v.kind = attacker_kind(e);
    v.team = e.attacker_team;
    v.origin = e.origin;
    v.direction = e.direction;
    v.strikes = {e};
    return v;
}

}  // namespace

// The table is indexed by the unit kind's value, robots before creatures, and a value past the end
// gets the default. Keep the table full: an entry left out at the end would compile and read as 0.
float impact_seconds(UnitKind kind) { return kind.value < kImpacts.size() ? kImpacts[kind.value] : kDefaultImpact; }

Volley volley_of(const rules::YoyoEvent& e) {
    Volley v = robot_volley(e);
    v.direction = e.direction;
    v.strikes = all(e.strikes);
    const int reach = std::abs(e.apex.x - e.origin.x) + std::abs(e.apex.y - e.origin.y);
    // The third strike waits one step when the apex is at most one tile away and two steps when it
    // is farther, giving delays 0, 1, 1 or 0, 1, 2.
    v.delays = {0, 1, static_cast<std::uint8_t>(reach < 2 ? 1 : 2)};
    v.yoyo_apex = e.apex;
    return v;
}

Volley volley_of(const rules::GustEvent& e) {
    Volley v = robot_volley(e);
    v.direction = e.direction;
    for (const auto& blow : e.blows) {
        if (blow.empty()) break;
        for (const AttackEvent& s : blow) v.strikes.emplace_back(s);
    }
    Gale gale;
    // Without a path the gale shrinks to the origin cell.
    gale.from = e.path.empty() ? e.origin : e.path.front();
    gale.to = e.path.empty() ? e.origin : e.path.back();
    // second_gust is the index of the first strike after the first blow. Blows of 2 and 3 strikes
    // give second_gust = 2 and delays 0, 0, 1, 1, 1.
    if (e.blows.size() > 1) gale.second_gust = e.blows.front().size();
    for (std::size_t i = 0; i < v.strikes.size(); ++i)
        v.delays.push_back(gale.second_gust && i >= *gale.second_gust ? 1 : 0);
    v.gale = gale;
    return v;
}

Volley volley_of(const rules::ChainEvent& e) {
    Volley v = robot_volley(e);
    v.direction = e.direction;
    v.chain = true;
    // A spared strike keeps its cell for the arc but loses its target.
    const auto add = [&](AttackEvent strike, bool spared, std::uint8_t delay) {
        if (spared) {
            v.spared_cells.push_back(strike.target);
            strike.struck.reset();
        }
        v.strikes.emplace_back(std::move(strike));
        v.delays.push_back(delay);
    };
    add(e.first, e.spared, 0);
    // Hops of equal depth share a delay, so branches of the chain land together.
    for (const rules::ChainStrike& hop : e.hops) add(hop.event, hop.spared, hop.depth);
    return v;
}

std::optional<Volley> volley_of(const rules::Resolution& resolution) {
    return std::visit(
        [](const auto& event) -> std::optional<Volley> {
            using T = std::decay_t<decltype(event)>;
            // Repairs and round ends have no attack to show, so they yield no volley.
            if constexpr (std::is_same_v<T, rules::RepairEvent> || std::is_same_v<T, rules::RoundEndEvent>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, rules::Boxed<AttackEvent>>) {
                return attack_volley(*event);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::BurstEvent>>) {
                Volley v = robot_volley(*event);
                v.strikes = all(event->strikes);
                return v;
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::BeamEvent>>) {
                Volley v = robot_volley(*event);
                v.direction = event->direction;
                v.strikes.assign(event->hits.begin(), event->hits.end());
                v.beam_end = event->end;
                return v;
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::SweepEvent>>) {
                Volley v = robot_volley(*event);
                v.direction = event->direction;
                v.strikes = all(event->strikes);
                v.sweep = true;
                return v;
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::VolleyEvent>>) {
                Volley v = robot_volley(*event);
                v.direction = event->direction;
                v.strikes.assign(event->strikes.begin(), event->strikes.end());
                v.shots = true;
                return v;
            } else {
                // An event type without its own branch ends up here and compiles only if a
                // volley_of overload accepts it.
                return volley_of(*event);  // chain, yo-yo, gust
            }
        },
        resolution);
}

float Volley::blows_land() const { return impact_seconds(kind); }

// Seconds per delay step; the chain test comes first, then the gale.
float Volley::delay_unit() const { return chain ? 0.11f : gale ? 0.5f : 0.13f; }

// Volleys that never fill delays, such as bursts, beams and sweeps, get 0 throughout, so their
// strikes land at once.
std::uint8_t Volley::delay(std::size_t strike) const { return strike < delays.size() ? delays[strike] : 0; }

float Volley::offset(std::size_t strike) const { return static_cast<float>(delay(strike)) * delay_unit(); }

float Volley::spread() const {
    float s = 0.0f;
    for (std::size_t i = 0; i < strikes.size(); ++i)
        if (strikes[i]) s = std::max(s, offset(i));
    return s;
}

bool Volley::pierces() const {
    return std::any_of(strikes.begin(), strikes.end(), [](const auto& s) { return s && s->pierced; });
}

bool Volley::strikes_itself() const {
    return std::any_of(strikes.begin(), strikes.end(), [](const auto& s) { return s && strike::self_strike(*s) != 0; });
}

// Gives the offsets of the first and last strikes that hit the piece, or nothing if none does.
// This relies on strikes being stored in order of time. A yo-yo hitting the piece with delays 0
// and 2 gives 0 and 0.26.
std::optional<std::pair<float, float>> Volley::delays_on(const Piece& piece) const {
    std::optional<std::pair<float, float>> found;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        if (!strikes[i] || !strike::struck(*strikes[i], piece)) continue;
        if (!found)
            found = std::pair{offset(i), offset(i)};
        else
            found->second = offset(i);
    }
    return found;
}

// The cases go from special to general. An attacker that hurts itself reacts 0.16 after the other
// blows. A piece reached only by piercing reacts 0.125 after impact, so 0.565 for an impact of
// 0.44. Other pieces use their first strike, and an untouched piece gets the plain impact moment.
float Volley::lands_on(const Piece& piece) const {
    const float impact = blows_land();
    if (piece == strike::piece_of(attacker) && strikes_itself())
        return (pierces() ? 0.125f : spread()) + impact + 0.16f;
    for (const auto& s : strikes)
        if (s && s->pierced && s->pierced->piece == piece && !strike::targets(*s, piece)) return impact + 0.125f;
    const auto on = delays_on(piece);
    return on ? impact + on->first : impact;
}

float Volley::last_lands_on(const Piece& piece) const {
    const auto on = delays_on(piece);
    // The attacker keeps its lands_on time, since a self-hit is already placed after the other
    // blows.
    if (!on || piece == strike::piece_of(attacker)) return lands_on(piece);
    return blows_land() + on->second;
}

float Volley::slides_at(const AttackEvent& s, const Piece& piece) const {
    // Pulls and tosses start at fixed moments rather than at the kind's impact. A yo-yo's pull is
    // the exception and starts when its strike lands.
    if (strike::pulls(s) && strike::targets(s, piece) && !yoyo_apex) return s.attacker.is_robot() ? 0.54f : 0.46f;
    if (strike::tosses(s) && strike::targets(s, piece)) return 0.3f;
    return lands_on(piece);
}

// The moment the piece comes to rest. A robot's pull ends at 0.54 + 0.2 = 0.74, a toss runs from
// 0.3 to 0.7, and a plain hit takes 0.12 after landing.
float Volley::settles(const AttackEvent& s, const Piece& piece) const {
    if (strike::pulls(s) && strike::targets(s, piece)) return slides_at(s, piece) + 0.2f;
    if (strike::tosses(s) && strike::targets(s, piece)) return 0.7f;
    return lands_on(piece) + 0.12f;
}

// For a gale, returns nothing when a later strike hits the piece again, since that strike then
// decides where it rests. Without n, any hit on the piece counts as later. Other volleys defer to
// settles.
std::optional<float> Volley::strike_settles(std::optional<std::size_t> n, const AttackEvent& s,
                                            const Piece& piece) const {
    if (!gale) return settles(s, piece);
    // Walk the present strikes, counting them, to find strike n and any later hit on the piece.
    std::optional<std::size_t> at;
    // n numbers only the strikes that are present, so it can be smaller than the index into
    // strikes when slots are empty.
    std::size_t counted = 0;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        if (!strikes[i]) continue;
        // This must be read before at is set below, or strike n would count as its own later hit.
        const bool after = !n || at.has_value();
        if (after && strike::struck(*strikes[i], piece)) return std::nullopt;
        if (n && counted == *n) at = i;
        ++counted;
    }
    const float unit = chain ? 0.11f : 0.5f;
    const float delay = at ? static_cast<float>(this->delay(*at)) : 0.0f;
    return blows_land() + unit * delay + 0.12f;
}

float Volley::boulder_rests(const AttackEvent& s) const {
    const float impact = blows_land();
    const auto& rest = strike::boulder_rest(s);
    // The extra 0.18 is added only when the boulder comes to rest on a cell other than the
    // strike's end.
    return rest && *rest != strike::end(s) ? impact + 0.18f : impact;
}

std::optional<AttackEvent> Volley::lane() const {
    // Only a plain directed attack has a lane; the special shapes are ruled out, and a burst drops
    // out because it has no direction.
    if (strikes.empty() || !direction || !strikes.front() || beam_end || gale || yoyo_apex || sweep || shots || chain)
        return std::nullopt;
    return strikes.front();
}

// Whether the cell belongs to the area the volley shows. The marked shapes are tested first and
// return at once, because the code after them reads only the first strike.
bool Volley::covers(std::int8_t x, std::int8_t y) const {
    const auto run = [&](Pos a, Pos b) { return in_line(a.x, a.y, b.x, b.y, x, y); };
    const Pos cell{x, y};
    if (beam_end) return run(origin, *beam_end);
    if (gale) return cell == origin || run(gale->from, gale->to);
    if (shots)
        return cell == origin || std::any_of(strikes.begin(), strikes.end(), [&](const auto& s) {
                   return s && run(strike::start(*s), strike::end(*s));
               });
    if (sweep || chain)
        return cell == origin ||
               std::any_of(strikes.begin(), strikes.end(), [&](const auto& s) { return s && strike::end(*s) == cell; });
    if (yoyo_apex) return run(origin, *yoyo_apex);
    // With no direction or no first strike, the area is the origin and its four orthogonal
    // neighbours.
    if (strikes.empty() || !direction || !strikes.front())
        return std::abs(x - origin.x) + std::abs(y - origin.y) < 2;
    const AttackEvent& s = *strikes.front();
    if (const auto& from = strike::dashed_from(s); from && run(origin, *from)) return true;
    for (const rules::SideArc& arc : strike::neighbours(s))
        if (strike::unit_of(arc.arc.piece) && arc.tile == cell) return true;
    for (const auto& held : strike::held_cells(s))
        if (held == cell) return true;
    const Pos start = strike::start(s), end = strike::end(s);
    if (start != end) {
        // A lob touches only its two end cells, while a direct shot covers the whole line and,
        // when it pierces, the line on to the pierced tile.
        if (lobs(kind)) return cell == start || cell == end;
        if (run(start, end)) return true;
        return s.pierced && run(origin, s.pierced->tile);
    }
    if (cell == start) return true;
    if (const auto& laid = strike::laid(s))
        return std::any_of(laid->tiles.begin(), laid->tiles.end(), [&](const auto& t) { return t == cell; });
    return false;
}

// Where the piece stands once the strike has moved it. The first matching effect wins, in the
// order swap, toss, push, pull; a piece that is not the target keeps the fallback.
Pos settled(const AttackEvent& s, const Piece& piece, Pos fallback) {
    if (!strike::targets(s, piece)) return fallback;
    if (strike::swaps(s)) return strike::start(s);
    if (const auto& toss = strike::toss_cell(s)) return *toss;
    if (strike::pushes(s)) return strike::beyond(s);
    if (const auto pull = s.pull_end()) return *pull;
    return fallback;
}

// Finds the tile a vanished piece sinks into. It gives nothing for a piece that still stands, then
// looks for the piece's last cell, then reads the tile there.
std::optional<Sinking> sinking_in(const rules::Match& live, const Volley& volley, const Piece& piece) {
    if (piece.variant == Piece::Terrain) {
        for (const auto& s : volley.strikes) {
            if (!s) continue;
            const auto hit = strike::struck(*s, piece);
            if (!hit) continue;
            // Terrain may have been moved by the strike, so it is looked for where it would have
            // settled, not where it was hit.
            const Pos at = settled(*s, piece, hit->tile);
            if (live.terrain_at(at.x, at.y)) return std::nullopt;
            break;
        }
    } else if (piece.variant == Piece::Robot) {
        if (live.robot(piece.index).living()) return std::nullopt;
    } else {
        const rules::Creature& c = live.creature(piece.index);
        if (c.position && c.hp > 0) return std::nullopt;
    }

    // Three searches follow, each used only if the earlier ones found nothing: the end of a pull,
    // push or toss, the end of the piece's own charge, and the tile it was struck on. The first
    // has no break, so the last movement wins.
    std::optional<Pos> cell;
    for (const auto& s : volley.strikes)
        if (s && strike::targets(*s, piece) && (strike::pulls(*s) || strike::pushes(*s) || strike::tosses(*s)))
            cell = settled(*s, piece, strike::end(*s));
    if (!cell) {
        for (const auto& s : volley.strikes)
            if (s && strike::attacker(*s) == piece && strike::charges(*s) && strike::self_strike(*s) == 0) {
                cell = s->attacker_end();
                break;
            }
    }
    if (!cell) {
        for (const auto& s : volley.strikes) {
            if (!s) continue;
            const auto hit = strike::struck(*s, piece);
            if (!hit) continue;
            // An attacker struck on Ground, Ice or FlagBase is gone without sinking, so there is
            // nothing to show.
            if (piece == strike::piece_of(volley.attacker) && live.size.contains(hit->tile.x, hit->tile.y)) {
                const auto v = live.tile(hit->tile.x, hit->tile.y).variant;
                if (v == rules::Tile::Ground || v == rules::Tile::Ice || v == rules::Tile::FlagBase) return std::nullopt;
            }
            cell = hit->tile;
            break;
        }
    }
    if (!cell) return std::nullopt;
    // A cell outside the board counts as Abyss, so leaving the edge looks like falling into a pit.
    if (!live.size.contains(cell->x, cell->y)) return Sinking{*cell, rules::Tile{rules::Tile::Abyss, 0}};
    const rules::Tile tile = live.tile(cell->x, cell->y);
    // Only Ground is excluded here; callers must check the variant, as volley_seconds does for
    // Abyss.
    if (tile.variant == rules::Tile::Ground) return std::nullopt;
    return Sinking{*cell, tile};
}

float volley_seconds(const rules::Match& live, const Volley& v) {
    const float impact = v.blows_land();
    // The starting length, which raise can only extend. A single plain hit with impact 0.44 gives
    // 0.94.
    float t = (v.pierces() ? 0.125f : v.spread()) + impact + (v.strikes_itself() ? 0.16f : 0.0f) + 0.5f;
    if (v.yoyo_apex) {
        const Pos apex = *v.yoyo_apex;
        const int reach = std::abs(apex.x - v.origin.x) + std::abs(apex.y - v.origin.y);
        // One leg takes 0.13 per tile, counting at least one. An apex 2 tiles away gives 0.2 + 2 *
        // 0.26 = 0.72, so the volley lasts at least 0.82.
        const float leg = 0.13f * static_cast<float>(std::max(reach, 1));
        float back = 0.2f + 2.0f * leg;
        const bool first_hits_terrain = !v.strikes.empty() && v.strikes.front() && v.strikes.front()->struck &&
                                        v.strikes.front()->struck->variant == Piece::Terrain;
        if (apex != v.origin && reach <= 1 && !first_hits_terrain) back += 0.13f;
        raise(t, back + 0.1f);
    }
    const auto falls = [&](const Piece& p) {
        const auto sink = sinking_in(live, v, p);
        return sink && sink->tile.variant == rules::Tile::Abyss;
    };
    for (const auto& s : v.strikes) {
        if (!s) continue;
        raise(t, v.boulder_rests(*s) + 0.5f);
        if (strike::tile_change(*s)) raise(t, 0.6f + impact + 0.1f);
        if (strike::mend(*s) || strike::package_landing(*s)) raise(t, impact + 0.45f + 0.1f);
        // A piece can be listed twice without harm, since each entry only raises a maximum.
        std::vector<Piece> touched;
        if (s->struck) touched.push_back(*s->struck);
        if (s->collided) touched.push_back(*s->collided);
        if (s->pierced) touched.push_back(s->pierced->piece);
        if (strike::self_strike(*s) != 0) touched.push_back(strike::attacker(*s));
        for (const auto& arc : s->arcs)
            if (arc && strike::unit_of(arc->piece)) touched.push_back(arc->piece);
        for (const Piece& p : touched) {
            if (strike::pulls(*s) && strike::targets(*s, p)) {
                const float slid = v.slides_at(*s, p) + 0.2f;
                // A robot's pull, other than a yo-yo's, slides until 0.74, so it needs 1.5 if the
                // piece then falls and 1.04 if it stays.
                raise(t, falls(p) ? slid + 0.66f + 0.1f : slid + 0.3f);
            } else if (strike::tosses(*s) && strike::targets(*s, p)) {
                if (falls(p)) raise(t, 0.7f + 0.66f + 0.1f);
            } else {
                // A plain hit at 0.44 is over at 0.56, and a fall after it extends the volley to
                // 1.32.
                const float hit = v.lands_on(p) + 0.12f;
                if (falls(p))
                    raise(t, hit + 0.66f + 0.1f);
                else if (strike::pulls(*s))
                    raise(t, hit + 0.3f);
            }
        }
    }
    return t;
}

namespace strike {

// Judges by the match after the strike, and a strike that hit nothing is never lethal. A creature
// must have both a position and hit points to count as alive.
bool lethal(const rules::Match& after, const AttackEvent& s) {
    if (!s.struck) return false;
    const Piece& p = *s.struck;
    if (p.variant == Piece::Robot) return !after.robot(p.index).living();
    if (p.variant == Piece::Creature) {
        const rules::Creature& c = after.creature(p.index);
        return !(c.position && c.hp > 0);
    }
    // Terrain has no life to read, so it counts as destroyed when none stands on the cell where
    // this strike would have left it.
    const Pos at = settled(s, p, s.target);
    return !after.terrain_at(at.x, at.y);
}

}  // namespace strike

}  // namespace zorv_game::screen::combat

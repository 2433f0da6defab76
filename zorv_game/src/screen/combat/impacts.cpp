/*
 * Spawns the art for what a volley does to the pieces, cells and items it reaches. spawn_impacts
 * walks the strikes in order and gives each effect a start time, taken from the strike's own delay
 * or from the moment the piece concerned is hit. It reads the match as the state after the volley,
 * so a creature without a live cell has died and a cell without terrain means the piece broke.
 * Cross marks and tile changes are collected during the walk and spawned after it, followed by
 * thaws and freezes.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/combat/attack_effects.hpp"
#include "zorv_game/screen/combat/poses.hpp"
#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen::combat {

namespace ui = engine::ui;

namespace {

Vec2 midpoint(Vec2 a, Vec2 b) { return 0.5f * (a + b); }

// Searches the strikes in volley order, skipping empty slots, so a piece struck twice reports its
// earlier hit. Callers use the hit's tile as the place where the piece stood when struck.
std::optional<rules::PieceHit> first_hit(const Volley& v, const Piece& piece) {
    for (const auto& s : v.strikes)
        if (s)
            if (const auto hit = strike::struck(*s, piece)) return hit;
    return std::nullopt;
}

// Empty for a dead unit, an index past the end and terrain alike, so an empty result alone does
// not prove that a unit died.
std::optional<Pos> live_cell(const rules::Match& m, const Piece& piece) {
    if (piece.variant == Piece::Variant::Robot) {
        if (piece.index >= m.robots.size()) return std::nullopt;
        const rules::Bot& b = m.robots[piece.index];
        return b.living() ? b.position : std::nullopt;
    }
    if (piece.variant == Piece::Variant::Creature) {
        if (piece.index >= m.creatures.size()) return std::nullopt;
        const rules::Creature& c = m.creatures[piece.index];
        return c.hp > 0 ? c.position : std::nullopt;
    }
    return std::nullopt;
}

bool is_unit(const Piece& p) { return p.variant != Piece::Variant::Terrain; }

// Where a struck terrain piece ends up.
Pos terrain_final(const AttackEvent& s, const Piece& piece, Pos struck) {
    // The first matching rule wins, in the order swap, toss, push, pull. A piece that is not the
    // target stays on its struck cell, as does a pulled one without a pull end.
    if (!strike::targets(s, piece)) return struck;
    if (strike::swaps(s)) return strike::start(s);
    if (const auto& toss = strike::toss_cell(s)) return *toss;
    if (strike::pushes(s)) return strike::beyond(s);
    if (const auto pull = s.pull_end(); strike::pulls(s) && pull) return *pull;
    return struck;
}

const Flipbook& terrain_break(const EffectArt& art, rules::TerrainKind kind) {
    if (kind.variant == rules::TerrainKind::IceBlock) return art.ice_crack;
    if (kind.variant == rules::TerrainKind::VoidCrystal) return art.crystal_shatter;
    return art.rubble;
}

// A bar of the cross mark, turned about its centre.
void bar(engine::ChildSpawner& holder, float left, float top, float width, float height, float radius, ui::Color colour,
         float angle) {
    ui::UiTransform turn;
    turn.rotation = angle;
    holder.spawn(absolute_box(left, top, width, height), ui::BackgroundColor{colour}, ui::BorderRadius::all(radius), turn);
}

}  // namespace

// Lists the pieces a strike involves, without repeats. The attacker comes first if it struck
// itself and otherwise last, unless an earlier step already added it. Terrain reached by an arc is
// left out, while a terrain target, blocker or pierced piece is kept.
std::vector<Piece> touched(const AttackEvent& s) {
    std::vector<Piece> out;
    const auto add = [&](const std::optional<Piece>& p) {
        if (p && std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
    };
    if (strike::self_strike(s) != 0) add(strike::attacker(s));
    for (const auto& arc : s.arcs)
        if (arc && is_unit(arc->piece)) add(arc->piece);
    add(strike::target(s));
    add(strike::blocker(s));
    if (const auto& pierced = strike::pierced(s)) add(pierced->piece);
    add(strike::attacker(s));
    return out;
}

void spawn_impacts(engine::ChildSpawner& spawner, const State& state, const Volley& v, const EffectArt& art) {
    const rules::Match& m = state.match;
    const Painter paint{spawner, art, m, 0.0f, state.creature_color};
    const float impact = v.blows_land();
    const float unit = v.delay_unit();
    std::vector<Vec2> crosses;
    std::vector<std::pair<rules::Tile::Variant, Pos>> changes;
    // Does nothing when no strike in the volley hit the piece. The time comes from lands_on, so
    // the break follows the blow on that piece and not the strike being walked.
    const auto shield_break = [&](const Piece& piece) {
        if (const auto hit = first_hit(v, piece)) {
            const float lands = v.lands_on(piece);
            paint(art.shield_break, still(anchor(hit->tile), lands, lands + 0.4f));
        }
    };

    // The walk goes by slot number because v.delay needs it; an empty slot is skipped but keeps
    // its number.
    for (std::size_t n = 0; n < v.strikes.size(); ++n) {
        if (!v.strikes[n]) continue;
        const AttackEvent& s = *v.strikes[n];
        const float h = impact + static_cast<float>(v.delay(n)) * unit;
        const Pos end = strike::end(s);
        if (strike::blocker(s))
            if (const auto beyond = s.blocked_tile()) paint(art.pow, still(midpoint(centre(end), centre(*beyond)) - Vec2{0.0f, 10.0f}, h, h + 0.3f));
        // The bump is drawn on the border between the end cell and the one beyond it, with the
        // rubble starting 0.05 after the pow.
        if (strike::collides(s)) {
            const Vec2 half = midpoint(centre(end), centre(strike::beyond(s)));
            paint(art.pow, still(half - Vec2{0.0f, 10.0f}, h, h + 0.3f));
            paint(art.rubble, still(half, h + 0.05f, h + 0.45f));
        }
        for (const auto& cell : s.cracked_tiles())
            if (cell) paint(art.ice_crack, still(centre(*cell), h, h + 0.45f));
        const auto& pierced = strike::pierced(s);
        if (pierced && pierced->hit.cracked) {
            const float lands = v.lands_on(pierced->piece);
            paint(art.ice_crack, still(centre(pierced->tile), lands, lands + 0.45f));
        }
        if (const auto& laid = strike::laid(s); laid && laid->kind == rules::EffectKind::Fire)
            for (const auto& cell : laid->tiles)
                if (cell) paint(art.ignite, still(centre(*cell), h, h + 0.45f));
        if (strike::crosses(s)) crosses.push_back(centre(end) + Vec2{0.0f, -44.0f});
        // A shield that absorbs the blow gets its break art here, except where the piece's ice
        // shatters instead.
        if (strike::target(s) && strike::target_absorbs(s) && !strike::target_ice_shatters(s)) shield_break(*strike::target(s));
        if (strike::blocker(s) && strike::blocker_absorbs(s) && !strike::blocker_ice_shatters(s)) shield_break(*strike::blocker(s));
        if (pierced && pierced->hit.shielded) shield_break(pierced->piece);

        // A strike back: the shard leaves the cell where the target was struck and covers q - p in
        // the 0.16 before the blow lands on the attacker, so it arrives just as the pow starts.
        if (strike::self_strike(s) != 0 && strike::target(s) && is_unit(*strike::target(s)))
            if (const auto hit = first_hit(v, *strike::target(s))) {
                const Vec2 p = anchor(hit->tile), q = anchor(s.attacker_end());
                const float lands = v.lands_on(strike::attacker(s));
                EffectSpot shard = still(p, lands - 0.16f, lands);
                shard.travel = q - p;
                shard.looping = true;
                shard.angle = std::atan2(q.y - p.y, q.x - p.x);
                paint(art.shard, shard);
                paint(art.pow, still(q, lands, lands + 0.3f));
                if (strike::strike_back_breaks(s)) paint(art.shield_break, still(q, lands, lands + 0.4f));
            }

        const std::vector<Piece> pieces = touched(s);
        std::vector<Piece> sunk;
        for (const Piece& piece : pieces) {
            const auto sinking = sinking_in(m, v, piece);
            if (!sinking) continue;
            sunk.push_back(piece);
            const Vec2 c = centre(sinking->cell);
            // The splash must wait until the piece has reached its cell. By default that is 0.12
            // after its blow. An attacker that did not strike itself uses this strike's time, a
            // pulled target counts from the start of its slide, and a tossed one uses a fixed 0.7.
            float rest = v.lands_on(piece) + 0.12f;
            if (piece == strike::attacker(s) && is_unit(piece) && strike::self_strike(s) == 0)
                rest = h + 0.12f;
            else if (strike::pulls(s) && strike::targets(s, piece))
                rest = v.slides_at(s, piece) + 0.2f;
            else if (strike::tosses(s) && strike::targets(s, piece))
                rest = 0.7f;
            switch (sinking->tile.variant) {
                case rules::Tile::Lava: paint(art.lava_burst, still(c, rest, rest + 0.38f)); break;
                case rules::Tile::Ice: paint(art.frost, still(c, rest, rest + 0.38f)); break;
                case rules::Tile::Abyss:
                    // Off the board, the abyss art appears on the VoidStage map alone.
                    if (m.size.contains(sinking->cell.x, sinking->cell.y) || m.map == rules::Map::VoidStage)
                        paint(art.abyss_fall, still(c, rest, rest + 0.66f));
                    break;
                default:
                    paint(art.splash, still(c, rest, rest + 0.33f));
                    if (piece.variant == Piece::Variant::Creature) paint(art.bubble, still(c, rest + 0.13f, rest + 0.38f));
            }
        }

        if (const auto& item = strike::picked(s)) {
            const Vec2 at = anchor(item->pos);
            paint(art.pickup, still(at, h + 0.1f, h + 0.6f));
            if (item->kind.variant == rules::ItemKind::CarePackage) paint(art.repair, still(at, h + 0.1f, h + 0.8f));
        }
        for (const rules::SideArc& side : strike::neighbours(s)) {
            if (!is_unit(side.arc.piece)) continue;
            const Vec2 from = anchor(end), to = anchor(side.tile);
            EffectSpot jolt = still(midpoint(from, to), h, h + 0.26f);
            jolt.angle = std::atan2(to.y - from.y, to.x - from.x);
            paint(art.jolt, jolt);
        }
        for (const auto& cell : strike::held_cells(s))
            if (cell) paint(art.frost, still(centre(*cell), h, h + 0.38f));
        // Kept with its cell until the walk is over; the change then plays from the volley's
        // impact, without this strike's delay.
        if (const auto& tile = strike::tile_change(s)) changes.emplace_back(*tile, end);
        if (strike::angers(s) && strike::target(s))
            if (const auto hit = first_hit(v, *strike::target(s))) {
                const float lands = v.lands_on(*strike::target(s));
                paint(art.angry, still(centre(hit->tile) + Vec2{0.0f, -5.0f}, lands, lands + 0.5f));
            }

        // Pieces that sank already have their art, so they are skipped here. Robots get none from
        // this pass.
        for (const Piece& piece : pieces) {
            if (piece.variant == Piece::Variant::Robot) continue;
            if (std::find(sunk.begin(), sunk.end(), piece) != sunk.end()) continue;
            const auto hit = first_hit(v, piece);
            if (!hit) continue;
            const float t = v.lands_on(piece);
            const Vec2 at = anchor(hit->tile);
            if (piece.variant == Piece::Variant::Creature) {
                // The bounds check has to stay: live_cell is also empty for an index past the end,
                // and the kind lookup would then read outside the list.
                if (piece.index < m.creatures.size() && !live_cell(m, piece))
                    paint(creature_fall(art, m.creatures[piece.index].kind), still(at, t + 0.1f, t + 0.5f));
                continue;
            }
            const Pos final_cell = terrain_final(s, piece, hit->tile);
            // Survival is judged by terrain at the final cell. A block pushed from (3, 2) to (4,
            // 2) breaks if (4, 2) is now bare, and the art plays back at (3, 2), where it was
            // struck.
            if (!m.terrain_at(final_cell.x, final_cell.y)) paint(terrain_break(art, piece.terrain), still(at, t + 0.1f, t + 0.5f));
        }
    }

    // Cross marks: an outlined X shown from just after the impact.
    const float quarter = std::numbers::pi_v<float> / 4.0f;
    for (const Vec2 p : crosses) {
        // The box is centred on the point and holds no frames of its own; animate_attack shows and
        // hides it by its Cue.
        spawner.spawn(absolute_box(p.x - 11.0f, p.y - 11.0f, 22.0f, 22.0f), Cue{impact + 0.04f, impact + 0.6f}, ui::Visibility::Hidden)
            .with_children([&](engine::ChildSpawner& bars) {
                for (const float angle : {quarter, -quarter}) {
                    // Both bars of an arm share the centre (11, 11) of the 22 by 22 box: 6 + 10/2
                    // and -2 + 26/2 here, 8 + 6/2 and 0 + 22/2 for the light one. The dark bar is
                    // 2 wider on each side and goes in first, which leaves it as an outline.
                    bar(bars, 6.0f, -2.0f, 10.0f, 26.0f, 5.0f, ui::Color::srgb(0.035f, 0.1f, 0.09f, 1.0f), angle);
                    bar(bars, 8.0f, 0.0f, 6.0f, 22.0f, 3.0f, ui::Color::srgb(0.93f, 0.55f, 0.5f, 1.0f), angle);
                }
            });
    }
    // Tile changes: the tile melts to lava or glazes over, 88 x 72 above its cell.
    for (const auto& [variant, cell] : changes) {
        const auto& frames = variant == rules::Tile::Lava ? art.melt : art.glaze;
        if (frames.empty()) continue;
        const Vec2 c = centre(cell);
        // Horizontally centred, but reaching from 50 above the cell's centre to 22 below it.
        spawner.spawn(absolute_box(c.x - 44.0f, c.y - 50.0f, 88.0f, 72.0f), ui::ImageNode{frames.front()}, ui::UiTransform{}, ui::Visibility::Hidden,
                      Effect{frames, {}, impact, impact + 0.6f, 0.0f, false});
    }
    // Thaws at the struck cell first, freezes at the live cell first.
    for (const auto& [piece, t0] : shattered_at(state)) {
        const auto hit = first_hit(v, piece);
        // If neither the struck cell nor a live one is known, no thaw is drawn.
        const auto cell = hit ? std::optional<Pos>(hit->tile) : live_cell(m, piece);
        if (cell) paint(art.thaw, still(centre(*cell) + Vec2{0.0f, -5.0f}, t0, t0 + 0.5f));
    }
    for (const auto& [who, t0] : freezing_at(state)) {
        const Piece piece = strike::piece_of(who);
        auto cell = live_cell(m, piece);
        if (!cell)
            if (const auto hit = first_hit(v, piece)) cell = hit->tile;
        if (cell) paint(art.freeze, still(centre(*cell) + Vec2{0.0f, -5.0f}, t0, t0 + 0.36f));
    }
}

}  // namespace zorv_game::screen::combat

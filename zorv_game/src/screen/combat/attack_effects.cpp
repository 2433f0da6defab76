/*
 * Turns the staged combat state into timed pictures on the board. spawn_effects first works out
 * the geometry of the volley, the attacker's point, the lane's end point, the direction and the
 * moment of impact, and then hands it with a Painter to the row for a robot or a creature. The
 * robot row picks by weapon kind and either paints directly or calls a builder. Nothing moves
 * here: each spot carries its start, end and target, and the impact time is the point where a
 * projectile ends and its hit begins.
 */
#include "zorv_game/screen/combat/attack_effects.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen::combat {

namespace ui = engine::ui;
using rules::Kind;

namespace {

// A zero vector stays zero, which avoids a division by zero when two points coincide.
Vec2 normalised(Vec2 v) {
    const float l = length(v);
    return l > 0.0f ? Vec2{v.x / l, v.y / l} : Vec2{};
}

EffectSpot looping(EffectSpot spot) {
    spot.looping = true;
    return spot;
}

// Counts steps along the two board axes, not a straight line: from (1, 2) to (3, 1) is 3.
int steps_between(Pos a, Pos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// A strike without a target gives false both here and in on_piece, so the two are not opposites.
bool hits_unit(const AttackEvent& s) {
    return strike::target(s) && strike::target(s)->variant != rules::Piece::Variant::Terrain;
}
// The strike's target is a terrain piece.
bool on_piece(const AttackEvent& s) {
    return strike::target(s) && strike::target(s)->variant == rules::Piece::Variant::Terrain;
}

// The index passed on is the slot in the strikes list, with empty slots counted, because the
// builders use it to ask the volley for that strike's delay.
template <class F>
void each_present(const Volley& v, F&& f) {
    for (std::size_t i = 0; i < v.strikes.size(); ++i)
        if (v.strikes[i]) f(i, *v.strikes[i]);
}

}  // namespace

Vec2 centre(Pos cell) { return cell_centre(cell.x, cell.y); }
// Lies 10 pixels above the cell's centre, since y grows downwards on the screen. Shots and hits
// use this point, while effects that lie on the ground use centre.
Vec2 anchor(Pos cell) { return centre(cell) - Vec2{0.0f, 10.0f}; }

// Converts a board direction to a screen vector of length 1. Without a direction it points right,
// so later sums and angles still have a usable value.
Vec2 screen_direction(std::optional<rules::Direction> direction) {
    if (!direction) return {1.0f, 0.0f};
    return normalised(cell_offset(rules::dx(*direction), rules::dy(*direction)));
}

// Gathers the points and times the builders share, so that they agree on where the shot starts,
// where it ends and when it hits.
Reference reference_of(const Volley& v) {
    Reference ref;
    ref.impact = impact_seconds(v.kind);
    ref.lane = v.lane();
    // The two marksman weapons aim along the line between the lane's real cells, which need not
    // follow one of the board directions. If both cells are the same there is no line, and the
    // lane's own direction is used.
    const bool marksman = v.kind == rules::UnitKind::of(Kind::Crossbow) || v.kind == rules::UnitKind::of(Kind::Sniper);
    if (marksman && ref.lane && strike::start(*ref.lane) != strike::end(*ref.lane))
        ref.d = normalised(centre(strike::end(*ref.lane)) - centre(strike::start(*ref.lane)));
    else if (marksman && ref.lane)
        ref.d = screen_direction(ref.lane->direction);
    else
        ref.d = screen_direction(v.direction);
    ref.theta = std::atan2(ref.d.y, ref.d.x);
    ref.a = anchor(v.origin);
    // Without a lane the end point falls back to the attacker's point, so an effect placed between
    // the two lands on the attacker.
    ref.t = ref.lane ? anchor(strike::end(*ref.lane)) : ref.a;
    // True for terrain as well as for units; it says that the lane has some target, not what kind.
    ref.struck = ref.lane && strike::target(*ref.lane).has_value();
    return ref;
}

// The spot is taken by value, so setting the angle does not change the caller's copy. Spots that
// are not aimed keep the angle they came with, which lets a builder turn one by itself.
void Painter::operator()(const Flipbook& book, EffectSpot spot) const {
    if (spot.aimed) spot.angle = theta;
    spawn_effect(spawner, book, spot, accent);
}

// Gives the path of the yoyo as legs that join in place and time: out, an optional pause, and
// back. An apex 2 steps away goes out from 0.2 to 0.46 and returns by 0.72.
std::vector<Leg> yoyo_flight(const Volley& v) {
    if (!v.yoyo_apex) return {};
    const Vec2 e = screen_direction(v.direction);
    const Vec2 q = anchor(v.origin);
    const Pos apex = *v.yoyo_apex;
    const int reach = steps_between(v.origin, apex);
    const Vec2 b = q + 12.0f * e;
    // When the apex is the attacker's own cell the yoyo still goes 18 pixels out, so it is seen to
    // move.
    const Vec2 c = apex == v.origin ? b + 18.0f * e : anchor(apex);
    // Takes 0.13 seconds per step and counts at least one step, so a leg never has zero duration.
    const float g = 0.13f * static_cast<float>(std::max(reach, 1));
    const float h = 0.2f + g;
    const bool first_on_terrain = !v.strikes.empty() && v.strikes.front() && on_piece(*v.strikes.front());
    // The pause is for an apex one step away, unless the first strike hit terrain. Such a flight
    // goes out until 0.33, waits until 0.46 and is back at 0.59.
    const bool dwells = apex != v.origin && reach <= 1 && !first_on_terrain;
    const float j = dwells ? h + 0.13f : h;
    std::vector<Leg> legs{{b, c, 0.2f, h}};
    if (dwells) legs.push_back({c, c, h, j});
    legs.push_back({c, b, j, j + g});
    return legs;
}

void spawn_effects(engine::ChildSpawner& spawner, const State& state, const EffectArt& art) {
    // Repairs and round ends have no volley to aim along, so this painter works with angle 0.
    Painter still_paint{spawner, art, state.match, 0.0f, state.creature_color};
    if (state.repair) still_paint(art.repair, still(anchor(state.repair->tile), 0.08f, 0.85f));
    // A staged round end shows its own effects and nothing of a volley.
    if (state.round_end) {
        round_end_effects(still_paint, state, *state.round_end);
        return;
    }
    // A repair may be staged without a volley, which is why this test comes after the repair has
    // been painted.
    if (!state.volley) return;
    const Volley& v = *state.volley;
    const Reference ref = reference_of(v);
    const Painter paint{spawner, art, state.match, ref.theta, state.creature_color};
    // A robot's row runs even without a lane, since some weapons need just the volley; a
    // creature's row needs the lane.
    if (v.attacker.is_robot())
        robot_row(paint, v, ref);
    else if (ref.lane)
        creature_row(paint, v, *ref.lane);
    spawn_impacts(spawner, state, v, art);
}

// Paints the effects of one robot weapon. The lane may be empty, so cases that read it test it
// first or go through with_lane.
void robot_row(const Painter& paint, const Volley& v, const Reference& ref) {
    // Keeps the cast to Kind in the switch within the known weapon kinds; other values paint
    // nothing.
    if (v.kind.value >= rules::kKinds) return;
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 a = ref.a, t = ref.t, d = ref.d;
    const auto& lane = ref.lane;
    // Sits a little past the middle towards the end point: with the attacker at x 0 and the end at
    // x 100 it appears at x 55. It needs a target.
    const auto pow = [&] {
        if (ref.struck) paint(art.pow, aimed(0.55f * t + 0.45f * a, i, i + 0.3f));
    };
    const auto with_lane = [&](auto&& builder) {
        if (lane) builder(paint, ref, *lane);
    };
    switch (static_cast<Kind>(v.kind.value)) {
        case Kind::Punch: pow(); break;
        case Kind::Cannon: {
            const Vec2 m = a + 26.0f * d;
            paint(art.muzzle, aimed(m, 0.2f, 0.44f));
            // The shell's flight ends at the impact time, exactly when the blast at the same point
            // starts.
            paint(art.shell, moving(aimed(m, 0.2f, i), t));
            paint(art.blast, aimed(t, i, i + 0.4f));
            break;
        }
        case Kind::Air: {
            const Vec2 g = a + 20.0f * d;
            paint(art.gust, moving(aimed(g, 0.24f, i), t, true));
            paint(art.puff, aimed(t, i, i + 0.3f));
            break;
        }
        case Kind::Sword: paint(art.slash, aimed(0.6f * t + 0.4f * a, 0.25f, i + 0.22f)); break;
        case Kind::Push:
            paint(art.shockwave, aimed(a, 0.3f, i + 0.3f));
            // Adds a puff for each present strike, since the push can reach several cells while
            // the reference knows one lane.
            each_present(v, [&](std::size_t, const AttackEvent& s) {
                paint(art.puff, turned(anchor(strike::end(s)), i, i + 0.3f, ref.theta));
            });
            break;
        case Kind::Artillery:
        case Kind::Smoke:
        case Kind::LavaBomb:
        case Kind::IceBomb:
        case Kind::ShieldMortar:
            if (lane) lob(paint, ref, *lane, static_cast<Kind>(v.kind.value));
            break;
        case Kind::Shield:
            if (!lane) break;
            // With a buff for the target the hit is a shield instead of a blow, and the attacker's
            // own shield is added just in that case.
            if (strike::grants_target_buff(*lane)) {
                paint(art.shield_up, aimed(t, i, i + 0.4f));
                if (strike::grants_attacker_shield(*lane)) paint(art.shield_up, aimed(a, i, i + 0.4f));
            } else {
                pow();
            }
            break;
        case Kind::Nail: with_lane(nail); break;
        case Kind::Torch:
            // Equal start and end cells leave no distance to cover, so no flame is painted.
            if (lane && strike::start(*lane) != strike::end(*lane)) {
                EffectSpot flame = aimed(0.5f * (a + t), 0.18f, i + 0.3f);
                // The stretch counts steps, so a flame over 3 cells is drawn three times as long
                // as one over a single cell.
                flame.stretch = static_cast<float>(std::max(steps_between(strike::start(*lane), strike::end(*lane)), 1));
                paint(art.flame, flame);
            }
            break;
        case Kind::Smack: with_lane(smack); break;
        case Kind::Dagger:
            paint(art.stab, aimed(0.5f * (a + t), 0.13f, i + 0.1f));
            if (ref.struck) paint(art.nail_hit, aimed(t - 10.0f * d, i, i + 0.3f));
            break;
        case Kind::Grapple: with_lane(grapple); break;
        case Kind::Boulder: with_lane(boulder); break;
        case Kind::Laser: laser(paint, ref, v); break;
        case Kind::Freeze: paint(art.frost_blast, aimed(0.5f * (a + t), 0.18f, i + 0.24f)); break;
        case Kind::Storm: with_lane(storm); break;
        case Kind::Fireball: with_lane(fireball); break;
        case Kind::Berserker: paint(art.cleave, aimed(0.6f * t + 0.4f * a, 0.24f, i + 0.24f)); break;
        case Kind::Taser: paint(art.jolt, aimed(0.5f * (a + t), 0.1f, i + 0.22f)); break;
        case Kind::CarePackage: with_lane(care_package); break;
        case Kind::Ram:
            // The puff marks the cell the attacker dashed from, while the blow after it depends on
            // the target alone, so a ram without a dash still shows its hit.
            if (lane)
                if (const auto& from = strike::dashed_from(*lane))
                    paint(art.puff, still(centre(*from) + Vec2{0.0f, -4.0f}, 0.1f, 0.4f));
            pow();
            break;
        case Kind::FrostCannon: {
            const Vec2 m = a + 30.0f * d;
            paint(art.muzzle, aimed(m, 0.2f, 0.44f));
            EffectSpot shell = moving(aimed(m, 0.2f, i), t);
            // Reuses the cannon's shell picture with a tint, so there is no separate book for this
            // shot.
            shell.tint = ui::Color::srgb(0.62f, 0.86f, 1.0f, 1.0f);
            paint(art.shell, shell);
            if (ref.struck) paint(art.frost_blast, aimed(t, i, i + 0.3f));
            break;
        }
        case Kind::Siphon: {
            EffectSpot stab = aimed(0.5f * (a + t), 0.1f, i + 0.1f);
            stab.tint = ui::Color::srgb(0.45f, 1.0f, 0.85f, 1.0f);
            paint(art.stab, stab);
            // The repair effect appears on the attacker, not on the target, and just when the
            // strike heals.
            if (lane && strike::heals(*lane)) paint(art.repair, still(a, i + 0.05f, i + 0.6f));
            break;
        }
        case Kind::Flamethrower: flamethrower(paint, ref, v); break;
        case Kind::Shockwave:
            paint(art.shockwave, aimed(a, 0.3f, i + 0.3f));
            each_present(v, [&](std::size_t, const AttackEvent& s) { paint(art.jolt, still(anchor(strike::end(s)), i, i + 0.3f)); });
            break;
        case Kind::Scythe: {
            // Counts slots, so empty ones are included; with another number of slots nothing is
            // painted.
            if (v.strikes.size() != 3) break;
            float k = 0.0f;
            each_present(v, [&](std::size_t, const AttackEvent& s) {
                // The slashes start 1/24 second apart, at 0.25, about 0.292 and about 0.333, and
                // end together. The count follows present strikes, so an empty slot leaves no gap
                // in the rhythm.
                paint(art.slash, turned(anchor(strike::end(s)), 0.25f + k / 24.0f, i + 0.22f, ref.theta));
                k += 1.0f;
            });
            break;
        }
        case Kind::Barricade:
            each_present(v, [&](std::size_t, const AttackEvent& s) {
                // A struck unit gets a blow 60 percent of the way from the attacker. Otherwise the
                // cell itself shows a thud if a boulder comes to rest, or rubble if not.
                if (hits_unit(s))
                    paint(art.pow, turned(0.6f * anchor(strike::end(s)) + 0.4f * a, i, i + 0.3f, ref.theta));
                else
                    paint(strike::boulder_rest(s) ? art.boulder_thud : art.rubble, still(centre(strike::end(s)), i, i + 0.45f));
            });
            break;
        case Kind::Crossbow:
        case Kind::Sniper:
            if (lane) marksman(paint, ref, *lane, static_cast<Kind>(v.kind.value));
            break;
        case Kind::DualCannon: dual_cannon(paint, ref, v); break;
        case Kind::WindTunnel: wind_tunnel(paint, ref, v); break;
        case Kind::Swap: with_lane(swap); break;
        case Kind::Toss: with_lane(toss); break;
        case Kind::ChainLightning: chain_lightning(paint, ref, v); break;
        case Kind::Yoyo: yoyo(paint, ref, v); break;
    }
}

// ---- Builders ----

void nail(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 m = ref.a + 26.0f * ref.d;
    paint(art.muzzle, aimed(m, 0.2f, 0.36f));
    // Stops 10 pixels short of a target so the nail shows at its near side; without a target it
    // drops 6 pixels below the anchor, towards the ground.
    Vec2 f = strike::target(s) ? ref.t - 10.0f * ref.d : ref.t + Vec2{0.0f, 6.0f};
    paint(art.nail, moving(aimed(m, 0.2f, i), f));
    paint(art.nail_hit, aimed(f, i, i + 0.3f));
    float h = i;
    // A pierced piece adds a second flight of 0.125 seconds from the first hit. Point and time are
    // moved on afterwards, so the stuck nail appears at the last piece and not at the first.
    if (const auto& pierced = strike::pierced(s)) {
        const Vec2 g = anchor(pierced->tile) - 10.0f * ref.d;
        paint(art.nail, moving(aimed(f, i, i + 0.125f), g));
        paint(art.nail_hit, aimed(g, i + 0.125f, i + 0.425f));
        f = g;
        h = i + 0.125f;
    }
    paint(art.nail_stuck, aimed(f, h, h + 0.5f));
}

void smack(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    // The whip sits 35 percent of the way to the end point and starts before the impact; the hit
    // mark sits at 70 percent and needs a target.
    paint(art.whip, aimed(0.35f * ref.t + 0.65f * ref.a, 0.2f, i + 0.12f));
    if (ref.struck) paint(art.smack, aimed(0.7f * ref.t + 0.3f * ref.a, i, i + 0.36f));
    if (strike::spins(s)) paint(art.spin, looping(still(ref.t + Vec2{0.0f, -34.0f}, i + 0.04f, i + 0.6f)));
}

void grapple(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 p0 = anchor(strike::start(s)) + 18.0f * ref.d;
    // With a target the hook stops 10 pixels short of it; without one it flies on to the cell
    // given by strike::beyond.
    const Vec2 b = strike::target(s) ? anchor(strike::end(s)) - 10.0f * ref.d : anchor(strike::beyond(s));
    const bool charge = strike::charges(s);
    // These are the rope's near end and the hook's position after the last phase. Left as they
    // are, both equal the start, so a hook that neither pulls nor charges comes back to the
    // attacker.
    Vec2 r0 = p0, c = p0;
    // In a charge the hook stays fixed and the near end moves to where the attacker ends up. In a
    // pull the near end stays and the hook follows the target to its new cell.
    if (charge) {
        r0 = anchor(s.attacker_end()) + 18.0f * ref.d;
        c = b;
    } else if (const auto pulled = s.pull_end(); strike::pulls(s) && pulled) {
        c = anchor(*pulled) - 10.0f * ref.d;
    }
    paint(art.puff, aimed(p0, 0.2f, 0.45f));
    // The hook flies out until the impact, holds until 0.54 and is reeled in until 0.7. The phases
    // share their border times and points, so the hook never jumps.
    paint(art.hook, moving(aimed(p0, 0.2f, i), b, true));
    paint(art.hook, looping(aimed(b, i, 0.54f)));
    paint(art.hook, moving(aimed(b, 0.54f, 0.7f), c, true));
    if (charge) paint(art.hook, looping(aimed(b, 0.7f, 0.78f)));
    if (strike::target(s) || (charge && s.attacker.is_robot())) paint(art.hook_bite, aimed(b, i, i + 0.3f));
    // One rope piece per 8 pixels, rounded up: 60 pixels give 8 pieces. The minimum of 1 keeps the
    // division below valid when both ends coincide.
    const int n = std::max(static_cast<int>(std::ceil(length(b - p0) / 8.0f)), 1);
    for (int k = 0; k < n; ++k) {
        // Places each piece in the middle of its share, so 4 pieces lie at 0.125, 0.375, 0.625 and
        // 0.875 of the rope.
        const float f = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        const Vec2 q = p0 + f * (b - p0);
        paint(art.rope, moving(aimed(p0, 0.2f, i), q, true));
        paint(art.rope, aimed(q, i, 0.54f));
        // Each piece keeps its share of the way between the moving ends, so the rope shortens
        // evenly in the same time as the hook moves.
        paint(art.rope, moving(aimed(q, 0.54f, 0.7f), r0 + f * (c - r0), true));
    }
}

void boulder(const Painter& paint, const Reference&, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    // Takes the impact time from the boulder kind and the points from the strike, and does not use
    // the reference.
    const float i = impact_seconds(rules::UnitKind::of(Kind::Boulder));
    const Vec2 start = centre(strike::start(s)) + Vec2{-10.0f, -32.0f};
    const Vec2 e = centre(strike::end(s));
    const Vec2 lift{0.0f, -5.0f};
    // The throw reached no other cell, so the boulder flies 160 pixels in the strike's direction
    // and there is neither thud nor rubble.
    if (strike::end(s) == strike::start(s)) {
        const Vec2 dir = screen_direction(s.direction);
        paint(art.boulder, moving(still(start, 0.3f, i), start + Vec2{160.0f * dir.x, 160.0f * dir.y - 20.0f}, true, 84.0f));
        return;
    }
    paint(art.boulder, moving(still(start, 0.3f, i), e + lift, true, 84.0f));
    paint(art.boulder_thud, still(e, i, i + 0.45f));
    const auto& rest = strike::boulder_rest(s);
    // The boulder moves on from the hit cell to its resting cell in 0.18 seconds, and a second
    // thud starts there as it arrives.
    if (rest && *rest != strike::end(s)) {
        paint(art.boulder, moving(still(e + lift, i, i + 0.18f), centre(*rest) + lift, true));
        paint(art.boulder_thud, still(centre(*rest), i + 0.18f, i + 0.63f));
    } else if (!rest && !strike::target(s)) {
        const Pos at = strike::end(s);
        // A cell outside the board counts as Abyss, and the test also keeps the tile from being
        // read out of range.
        const bool off = !paint.match.size.contains(at.x, at.y);
        const auto tile = off ? rules::Tile::Abyss : paint.match.tile(at.x, at.y).variant;
        // With no resting cell and no target, the tile decides how the boulder ends; any tile
        // other than these three gives rubble.
        if (tile == rules::Tile::Water) paint(art.splash, aimed(e, i, i + 0.4f));
        else if (tile == rules::Tile::Lava) paint(art.lava_burst, aimed(e, i, i + 0.4f));
        else if (tile == rules::Tile::Abyss) paint(art.abyss_fall, aimed(e, i, i + 0.66f));
        else paint(art.rubble, aimed(e, i, i + 0.4f));
    }
}

void laser(const Painter& paint, const Reference& ref, const Volley& v) {
    if (!v.direction || !v.beam_end) return;
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 e0 = ref.a + 24.0f * ref.d;
    // The charge ends at about 0.402 seconds, a little after the beam starts at 0.36, so the two
    // overlap without a gap.
    paint(art.laser_charge, still(e0, 0.06f, 241.0f / 600.0f));
    const Pos end = *v.beam_end;
    bool on_terrain = false;
    // True when a strike hits terrain in the beam's last cell, whatever its place in the list.
    each_present(v, [&](std::size_t, const AttackEvent& s) { on_terrain = on_terrain || (strike::end(s) == end && on_piece(s)); });
    // The beam stops on terrain but runs 30 pixels past the last cell otherwise. If it never left
    // the attacker's cell, a stub of 40 pixels is shown.
    const Vec2 h = on_terrain ? anchor(end) : end == v.origin ? e0 + 40.0f * ref.d : anchor(end) + 30.0f * ref.d;
    EffectSpot beam = aimed(0.5f * (e0 + h), 0.36f, 0.7f);
    // The picture is stretched to the pixel length: 160 pixels with a size of 64 give 2.5. A size
    // of zero keeps the default stretch and avoids the division.
    if (art.beam.size > 0.0f) beam.stretch = length(e0 - h) / art.beam.size;
    paint(art.beam, beam);
    each_present(v, [&](std::size_t, const AttackEvent& s) { paint(art.beam_hit, still(anchor(strike::end(s)), i, i + 0.3f)); });
}

void storm(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const Vec2 at = anchor(strike::end(s));
    // The cloud stays until the impact and the lightning takes its place at the same point.
    paint(paint.art.storm_cloud, still(at, 0.16f, ref.impact));
    paint(paint.art.lightning, still(at, ref.impact, ref.impact + 0.42f));
}

void fireball(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 m = ref.a + 26.0f * ref.d;
    paint(art.muzzle, aimed(m, 0.24f, 0.48f));
    // Without a target the ball flies 90 pixels beyond the end point, takes 0.12 seconds longer
    // and leaves no burst.
    if (!strike::target(s)) {
        paint(art.fireball, moving(aimed(m, 0.24f, i + 0.12f), ref.t + 90.0f * ref.d, true));
        return;
    }
    paint(art.fireball, moving(aimed(m, 0.24f, i), ref.t, true));
    paint(art.fireball_burst, still(ref.t, i, i + 0.4f));
}

void care_package(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const auto& mend = strike::mend(s);
    // The landing cell comes from the package if there is one, else from the mended tile; with
    // neither, nothing is painted at all.
    const std::optional<Pos> landing = strike::package_landing(s) ? strike::package_landing(s)
                                       : mend                      ? std::optional<Pos>(mend->tile)
                                                                   : std::nullopt;
    if (!landing) return;
    if (mend) {
        paint(art.repair, aimed(anchor(*landing), i + 0.1f, i + 0.8f));
        if (mend->shielded) paint(art.shield_up, aimed(anchor(*landing), i + 0.1f, i + 0.5f));
    }
    // The attacker's shield needs a start cell that differs from the end cell, so a package called
    // onto the own cell does not add this one.
    if (strike::grants_attacker_shield(s) && strike::start(s) != strike::end(s))
        paint(art.shield_up, aimed(anchor(strike::start(s)), i + 0.1f, i + 0.5f));
    const Vec2 c = centre(*landing);
    // The parachute sinks 96 pixels and reaches the cell's centre at the impact, when the landing
    // effect begins.
    paint(art.parachute, moving(still(c + Vec2{0.0f, -96.0f}, 0.2f, i), c, true));
    paint(art.package_land, still(c, i, i + 0.45f));
}

void lob(const Painter& paint, const Reference& ref, const AttackEvent& s, Kind kind) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    struct Shot {
        const Flipbook* projectile;
        float arc;
        bool looping;
        const Flipbook* impact;
    };
    // Artillery and ShieldMortar use these defaults; the other three kinds replace them below.
    Shot shot{&art.shell, 70.0f, false, &art.blast};
    // Smoke has no impact book, so its branch further down must return before the impact is
    // dereferenced.
    if (kind == Kind::Smoke) shot = {&art.canister, 60.0f, true, nullptr};
    if (kind == Kind::LavaBomb) shot = {&art.magma_bomb, 70.0f, true, &art.magma_burst};
    if (kind == Kind::IceBomb) shot = {&art.ice_bomb, 70.0f, true, &art.ice_burst};
    const Vec2 l = ref.a + Vec2{8.0f, -26.0f};
    paint(art.muzzle, aimed(l, 0.22f, 0.46f));
    // The shot has no other cell to land on, so it flies 160 pixels away and skips the impact,
    // shield and smoke effects.
    if (strike::end(s) == strike::start(s)) {
        const Vec2 e = screen_direction(s.direction);
        paint(*shot.projectile, moving(aimed(l, 0.22f, i), l + 160.0f * e + Vec2{0.0f, -20.0f}, shot.looping, shot.arc));
        return;
    }
    const Vec2 v = anchor(strike::end(s));
    paint(*shot.projectile, moving(aimed(l, 0.22f, i), v, shot.looping, shot.arc));
    if (kind == Kind::Smoke) {
        if (const auto& laid = strike::laid(s)) {
            bool first = true;
            for (const auto& cell : laid->tiles) {
                if (!cell) continue;
                // The first filled cell bursts at the impact and the rest 1/12 second later, so
                // the smoke seems to spread. Empty entries do not use up the first place.
                const float from = first ? i : i + 1.0f / 12.0f;
                paint(art.smoke_burst, still(centre(*cell), from, from + 0.5f));
                first = false;
            }
        }
        return;
    }
    // A buff replaces the explosion, so a shot that shields its target does not also show a blast
    // on it.
    if (strike::grants_target_buff(s)) {
        paint(art.shield_up, aimed(v, i, i + 0.4f));
        if (strike::grants_attacker_shield(s)) paint(art.shield_up, aimed(ref.a, i, i + 0.4f));
    } else {
        paint(*shot.impact, still(v, i, i + 0.4f));
    }
}

void flamethrower(const Painter& paint, const Reference& ref, const Volley& v) {
    if (!v.direction || !v.beam_end) return;
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 n = ref.a + 26.0f * ref.d;
    // Unlike the laser, the flame ends at the last cell's anchor and does not run past it; a flame
    // that stays in the attacker's cell gets 40 pixels.
    const Vec2 w = *v.beam_end == v.origin ? n + 40.0f * ref.d : anchor(*v.beam_end);
    EffectSpot flame = aimed(0.5f * (n + w), 0.36f, 0.7f);
    if (art.flame.size > 0.0f) flame.stretch = length(n - w) / art.flame.size;
    paint(art.flame, flame);
    each_present(v, [&](std::size_t, const AttackEvent& s) {
        paint(art.fireball_burst, still(anchor(strike::end(s)), i, i + 0.35f));
    });
}

void marksman(const Painter& paint, const Reference& ref, const AttackEvent& s, Kind kind) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    const Vec2 f = strike::target(s) ? ref.t - 10.0f * ref.d : ref.t + Vec2{0.0f, 6.0f};
    // With the end in the attacker's own cell there is no flight to show. The sniper still gets
    // its glint and flash, while the crossbow paints nothing.
    const bool self_shot = strike::end(s) == strike::start(s);
    if (kind == Kind::Sniper) {
        paint(art.scope_glint, aimed(ref.a + 6.0f * ref.d + Vec2{0.0f, -4.0f}, 0.12f, 0.34f));
        const Vec2 m = ref.a + 30.0f * ref.d;
        paint(art.sniper_flash, aimed(m, 0.34f, 0.54f));
        if (!self_shot) {
            paint(art.tracer, moving(aimed(m, 0.34f, i), f, true));
            paint(art.round_hit, aimed(f, i, i + 0.36f));
        }
        return;
    }
    if (self_shot) return;
    paint(art.bolt, moving(aimed(ref.a + 18.0f * ref.d, 0.2f, i), f, true));
    paint(art.bolt_hit, aimed(f, i, i + 0.3f));
    // The hit mark appears at the end of any flight, but the stuck bolt needs something to be
    // stuck in.
    if (ref.struck) paint(art.bolt_stuck, aimed(f, i, i + 0.5f));
}

void dual_cannon(const Painter& paint, const Reference& ref, const Volley& v) {
    const EffectArt& art = paint.art;
    const float i = ref.impact;
    each_present(v, [&](std::size_t, const AttackEvent& s) {
        // Each strike has its own direction, so the muzzle point and the flight are worked out per
        // barrel and not from the reference.
        const Vec2 e = screen_direction(s.direction);
        const Vec2 u = ref.a + 30.0f * e;
        // A shell that reached no other cell goes 30 pixels past its muzzle and ends there.
        const Vec2 w = strike::end(s) == strike::start(s) ? u + 30.0f * e : anchor(strike::end(s));
        paint(art.muzzle, aimed(u, 0.22f, 0.46f));
        paint(art.twin_shell, moving(aimed(u, 0.22f, i), w, true));
        paint(strike::target(s) ? art.blast : art.puff, still(w, i, i + 0.4f));
    });
}

void wind_tunnel(const Painter& paint, const Reference&, const Volley& v) {
    // Without a gale not even the opening puff is painted.
    if (!v.gale) return;
    const EffectArt& art = paint.art;
    const Gale& gale = *v.gale;
    paint(art.puff, still(anchor(v.origin), 0.08f, 0.3f));
    const Vec2 f = centre(gale.from), l = centre(gale.to);
    const Vec2 h = 42.0f * screen_direction(v.direction);
    const Vec2 up{0.0f, -10.0f};
    // The front starts 42 pixels before the first cell and ends 42 pixels past the last one, so it
    // passes fully over both.
    paint(art.gust_front, moving(aimed(f + up - h, 0.3f, 0.86f), l + up + h, true));
    if (gale.second_gust) paint(art.gust_front, moving(aimed(f + up - h, 0.8f, 1.36f), l + up + h, true));
    // The streaks last until the final front is through: 0.86 seconds for one gust, 1.36 for two.
    const float end = gale.second_gust ? 0.86f + 0.5f : 0.86f;
    const int n = steps_between(gale.from, gale.to);
    // With a single cell the share below would divide by zero, so it gets its one streak here.
    if (n == 0) {
        paint(art.wind_streak, looping(aimed(f, 0.3f, end)));
        return;
    }
    for (int k = 0; k <= n; ++k) {
        const float share = static_cast<float>(k) / static_cast<float>(n);
        // Streaks further along start later, in step with the front: over 4 steps the middle one
        // starts at 0.524 and the last at 0.748. They end together.
        paint(art.wind_streak, looping(aimed(f + share * (l - f), 0.3f + 0.448f * share, end)));
    }
}

void swap(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    const float until = ref.impact + 0.14f;
    paint(paint.art.swap_gate, still(centre(strike::start(s)), 0.08f, until));
    // The second gate needs a swap that took place; the first one opens in any case.
    if (strike::swaps(s)) paint(paint.art.swap_gate, still(centre(strike::end(s)), 0.08f, until));
}

void toss(const Painter& paint, const Reference& ref, const AttackEvent& s) {
    if (strike::target(s)) paint(paint.art.puff, aimed(0.6f * ref.t + 0.4f * ref.a, 0.16f, 0.36f));
    // A lethal toss shows no slam, even when the strike names a cell.
    if (const auto& cell = strike::toss_cell(s); cell && !strike::lethal(paint.match, s))
        paint(paint.art.toss_slam, still(centre(*cell), 0.7f, 1.15f));
}

void chain_lightning(const Painter& paint, const Reference& ref, const Volley& v) {
    const EffectArt& art = paint.art;
    const float u = v.delay_unit();
    each_present(v, [&](std::size_t n, const AttackEvent& s) {
        // The impact is shifted by the strike's own delay, so the chain is seen to jump from one
        // cell to the next.
        const float wait = static_cast<float>(v.delay(n)) * u;
        const float c = ref.impact + wait;
        const Vec2 q = anchor(strike::start(s)), p = anchor(strike::end(s));
        // An arc with no delay starts at 0.2, a later one 0.11 seconds before its own hit. The
        // angle is taken from this link's two points, since links can run in different directions.
        EffectSpot arc = turned(0.5f * (p + q), wait > 0.0f ? c - 0.11f : 0.2f, c + 0.2f, std::atan2(p.y - q.y, p.x - q.x));
        arc.stretch = static_cast<float>(std::max(steps_between(strike::start(s), strike::end(s)), 1));
        paint(art.chain_arc, arc);
        const Pos end = strike::end(s);
        // Tested before the hit, so a spared cell gets an upright arc in place of the jolt, even
        // if a unit was the target.
        if (std::find(v.spared_cells.begin(), v.spared_cells.end(), end) != v.spared_cells.end()) {
            const float top = static_cast<float>(cell_sum(end.x, end.y)) * kStepY - 5.0f;
            paint(art.chain_arc, turned({p.x, top}, c, c + 0.25f, -std::numbers::pi_v<float> / 2.0f));
        } else if (hits_unit(s)) {
            paint(art.jolt, still(p, c, c + 0.25f));
        }
    });
}

void yoyo(const Painter& paint, const Reference& ref, const Volley& v) {
    const std::vector<Leg> legs = yoyo_flight(v);
    if (legs.empty()) return;
    const EffectArt& art = paint.art;
    const Vec2 p0 = legs.front().from;
    float reach = 0.0f;
    // Measures the farthest leg end from the hand, so the number of string beads fits the longest
    // stretch and stays the same on the way back.
    for (const Leg& leg : legs) reach = std::max(reach, length(leg.to - p0));
    // One bead per 3 pixels: a reach of 60 gives 20 shares and 19 beads, as the ends at the hand
    // and the yoyo are left out.
    const int beads = static_cast<int>(std::floor(reach / 3.0f));
    for (const Leg& leg : legs) {
        paint(art.yoyo, moving(still(leg.from, leg.start, leg.end), leg.to, true));
        for (int k = 1; beads >= 2 && k < beads; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(beads);
            // A bead keeps its share of the distance between hand and yoyo in each leg, so the
            // string grows on the way out, rests in the pause and shrinks on the return.
            paint(art.yoyo_string, moving(still(p0 + f * (leg.from - p0), leg.start, leg.end), p0 + f * (leg.to - p0), true));
        }
    }
    const float u = v.delay_unit();
    each_present(v, [&](std::size_t n, const AttackEvent& s) {
        if (!strike::target(s)) return;
        // Each hit waits for its own delay, so the blows follow the flight instead of appearing
        // together.
        const float c = ref.impact + static_cast<float>(v.delay(n)) * u;
        paint(art.pow, still(anchor(strike::end(s)), c, c + 0.25f));
    });
}

}  // namespace zorv_game::screen::combat

/*
 * Moves the figures of units and terrain while a volley, a repair or the end of a round plays. The
 * staging functions look at the state and the clock and attach a Lunge, HitReaction or Mending to
 * a figure. lunge_at, reaction_at and mending_at then work out a pose from that component and the
 * time alone, with nothing carried over between frames. animate_attack writes those poses to the
 * transforms and also drives the cues and flipbooks spawned for the attack.
 */
#include "zorv_game/screen/combat/poses.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "zorv_art/motion.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen::combat {

namespace ui = engine::ui;

namespace {

constexpr float kTwelfth = 1.0f / 12.0f;  // 0.083333336 in single precision

Vec2 offset(Pos cell) { return cell_centre(cell.x, cell.y); }
Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 times(Vec2 v, float f) { return {v.x * f, v.y * f}; }

// A zero vector comes back as zero instead of being divided by its own length.
Vec2 normalised(Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vec2{v.x / length, v.y / length} : Vec2{};
}

Vec2 step_of(rules::Direction d) { return normalised(cell_offset(rules::dx(d), rules::dy(d))); }

// From the strike's start cell toward its end cell, or along its direction when they are one.
Vec2 along(const AttackEvent& s) {
    if (strike::start(s) == strike::end(s)) return step_of(s.direction);
    return normalised(minus(offset(strike::end(s)), offset(strike::start(s))));
}

std::optional<Pos> live_cell(const rules::Match& m, rules::Unit unit) {
    if (unit.is_robot()) {
        const rules::Bot& b = m.robot(unit.index);
        return b.living() ? b.position : std::nullopt;
    }
    const rules::Creature& c = m.creature(unit.index);
    return c.hp > 0 ? c.position : std::nullopt;
}

// Three outcomes in one optional: empty means no ending, true a fall into the abyss, false
// sinking.
Ending ending_of(std::optional<bool> abyss) {
    if (!abyss) return Ending::None;
    return *abyss ? Ending::Falls : Ending::Sinks;
}

std::int32_t damage_on(const Volley& v, const Piece& piece) {
    std::int32_t total = 0;
    for (const auto& s : v.strikes)
        if (s)
            if (const auto hit = strike::struck(*s, piece)) total += hit->damage;
    return total;
}

// The pointer leads into the volley's own strikes, so it must not outlive the volley.
const AttackEvent* first_on(const Volley& v, const Piece& piece) {
    for (const auto& s : v.strikes)
        if (s && strike::struck(*s, piece)) return &*s;
    return nullptr;
}

// With a lane, the figure faces along it and may travel: a dash runs from the cell it was dashed
// from to the strike's start, a charge from the start to the attacker's end cell. Without a lane
// it only leans in the volley's direction, if there is one.
Lunge lunge_of(const Volley& v) {
    Lunge lunge{.kind = v.kind};
    if (const auto lane = v.lane()) {
        const AttackEvent& s = *lane;
        lunge.facing = along(s);
        if (const auto& from = strike::dashed_from(s)) {
            lunge.travels = true;
            lunge.travel = minus(offset(strike::start(s)), offset(*from));
        } else if (strike::charges(s)) {
            lunge.travels = true;
            lunge.travel = minus(offset(s.attacker_end()), offset(strike::start(s)));
        }
        return lunge;
    }
    if (v.direction) lunge.facing = step_of(*v.direction);
    return lunge;
}

// Step 5 of staging: the reaction of a unit whose first blow has landed.
bool react(engine::EntityCommands& figure, const State& state, rules::Unit unit) {
    // Callers must have checked that a volley exists.
    const Volley& v = *state.volley;
    const Piece piece = strike::piece_of(unit);
    if (v.lands_on(piece) > clock(state)) return false;
    const AttackEvent* s = first_on(v, piece);
    if (s == nullptr) return false;
    const Pos struck = strike::struck(*s, piece)->tile;
    const auto on_board = live_cell(state.match, unit);
    const auto sinking = sinking_in(state.match, v, piece);
    // Where the figure comes to rest: its live cell, else the cell it sinks in, else the cell
    // where it was struck.
    const Pos final_cell = on_board ? *on_board : sinking ? sinking->cell : struck;
    HitReaction r = reaction(v, *s, piece, struck, final_cell, damage_on(v, piece));
    r.ending = ending_of(sink(state, piece));
    if (on_board) {
        r.fade = false;
    } else {
        // A dead unit reacts from its last blow, so it does not shrink away while further blows
        // are still to land. One that sinks skips the fade because its ending already shrinks it.
        r.hit_at = v.last_lands_on(piece);
        r.fade = !sinking.has_value();
    }
    figure.insert(r);
    return true;
}

struct FallKey {
    float time, dy, sx, sy;
};
// Times must rise from 0, since reaction_at takes the last key that is not later than the elapsed
// time. dy is subtracted from y, so 2 lifts the figure slightly and -44 drops it.
constexpr std::array<FallKey, 8> kFallKeys{{
    {0.0f, 0.0f, 1.0f, 1.0f},
    {0.08f, 2.0f, 1.04f, 0.96f},
    {0.17f, -2.0f, 0.94f, 1.04f},
    {0.25f, -8.0f, 0.8f, 0.86f},
    {0.33f, -16.0f, 0.62f, 0.66f},
    {0.42f, -26.0f, 0.42f, 0.44f},
    {0.5f, -36.0f, 0.24f, 0.24f},
    {0.58f, -44.0f, 0.08f, 0.08f},
}};

// Starts from the current transform so that rotation and other fields survive, and writes only on
// a difference, which avoids flagging unchanged figures as changed.
void put(const engine::Mut<ui::UiTransform>& transform, Pose pose) {
    ui::UiTransform next = *transform;
    next.translation = pose.translation;
    next.scale = pose.scale;
    transform.set_if_neq(next);
}

}  // namespace

// A repair takes precedence over the end of a round, and that over a volley. The result tells
// whether the unit takes part; for a burning unit it is already true before 0.3, when nothing is
// attached yet.
bool stage_unit(engine::EntityCommands& figure, const State& state, rules::Unit unit) {
    const float k = clock(state);
    if (state.repair && unit.is_robot() && state.repair->robot == unit.index) {
        figure.insert(Mending{});
        return true;
    }
    if (state.round_end) {
        const auto& burns = state.round_end->burns;
        const auto entry = std::find_if(burns.begin(), burns.end(), [&](const rules::BurnRecord& b) { return b.unit == unit; });
        if (entry == burns.end()) return false;
        if (k >= 0.3f)
            figure.insert(HitReaction{.recoil = {0.0f, -3.0f},
                                      .hit_at = 0.3f,
                                      .slide_at = 0.3f,
                                      .slide_seconds = 0.16f,
                                      .return_at = 0.3f,
                                      .settle_at = 0.3f,
                                      .shake = !entry->shielded,
                                      .fade = entry->destroyed});
        return true;
    }
    if (!state.volley) return false;
    const Volley& v = *state.volley;
    if (unit == v.attacker) {
        const Piece self = strike::piece_of(unit);
        const bool self_struck = std::any_of(v.strikes.begin(), v.strikes.end(),
                                             [&](const auto& s) { return s && strike::struck(*s, self); });
        // Once a blow on the attacker itself has landed, the reaction replaces the lunge.
        if (self_struck && landed(state, self)) return react(figure, state, unit);
        figure.insert(lunge_of(v));
        react(figure, state, unit);
        return true;
    }
    return react(figure, state, unit);
}

void stage_terrain(engine::EntityCommands& figure, const State& state, const StagedTerrain& record) {
    if (!state.volley) return;
    const Volley& v = *state.volley;
    // Terrain is identified by its kind and the cell it stood on before the volley; record.cell is
    // where it ended up.
    const Piece piece = Piece::terrain_piece(record.kind, record.from);
    if (v.lands_on(piece) > clock(state)) return;
    const AttackEvent* s = first_on(v, piece);
    if (s == nullptr) return;
    HitReaction r = reaction(v, *s, piece, strike::struck(*s, piece)->tile, record.cell, damage_on(v, piece));
    const bool moved = (strike::pushes(*s) || strike::pulls(*s)) && strike::targets(*s, piece);
    const auto sinking = moved ? sinking_in(state.match, v, piece) : std::nullopt;
    r.ending = sinking ? ending_of(sinking->tile.variant == rules::Tile::Abyss) : Ending::None;
    r.fade = !sinking && record.health == 0;
    figure.insert(r);
}

HitReaction reaction(const Volley& v, const AttackEvent& s, const Piece& piece, Pos struck, Pos final_cell,
                     std::int32_t damage) {
    const bool target = strike::targets(s, piece);
    const bool attacker = strike::attacker(s) == piece;
    // The sign sets the side: a target is knocked 5 along the blow, or 9 with extra damage, a
    // bystander 3, and the attacker 3 backwards.
    float size = 3.0f;
    if (target)
        size = strike::extra_damage(s) != 0 ? 9.0f : 5.0f;
    else if (attacker)
        size = -3.0f;
    Vec2 direction = along(s);
    if (!attacker && (strike::pushes(s) || strike::extra_damage(s) != 0 || strike::blocker(s)))
        direction = step_of(s.direction);

    const float impact = v.blows_land();
    HitReaction r;
    r.recoil = times(direction, size);
    // Offsets are relative to the final cell. A piece pushed one cell right starts one cell to the
    // left and slides to zero; a swapped target does not slide.
    r.from = strike::swaps(s) && target ? Vec2{} : minus(offset(struck), offset(final_cell));
    r.hit_at = v.lands_on(piece);
    r.slide_at = v.slides_at(s, piece);
    r.return_at = impact + 0.5f;
    r.settle_at = v.settles(s, piece);
    r.shake = damage > 0;

    // A second gust pushes the piece on from where the first left it.
    if (v.gale && v.gale->second_gust) {
        const std::size_t second = *v.gale->second_gust;
        bool first_hits = false, later_pushes = false;
        std::optional<Pos> left_at;
        for (std::size_t i = 0; i < v.strikes.size(); ++i) {
            if (!v.strikes[i]) continue;
            const AttackEvent& g = *v.strikes[i];
            const bool pushes_it = strike::pushes(g) && strike::targets(g, piece);
            if (i < second) {
                if (strike::struck(g, piece)) first_hits = true;
                if (pushes_it) left_at = settled(g, piece, struck);
            } else if (pushes_it) {
                later_pushes = true;
            }
        }
        if (first_hits && later_pushes) {
            // via is where the first gust left the piece. Struck at x = 2, left at 3 and ending at
            // 5, it has from = -3 cells and via = -2: it slides from -3 to -2, then from return_at
            // on to 0. If the first gust hit without pushing, via equals from and the first slide
            // stands still.
            r.via = minus(offset(left_at.value_or(struck)), offset(final_cell));
            r.settle_at = impact + 0.5f + 0.12f;
        }
    }

    if (strike::tosses(s) && target) {
        const Pos from = strike::start(s);
        const int d = std::abs(final_cell.x - from.x) + std::abs(final_cell.y - from.y);
        r.recoil = {};
        r.slide_seconds = 0.4f;
        // The throw rises higher with distance: one cell gives 52, three cells 52 + 18 * 2 = 88.
        // The max keeps a distance of zero at 52.
        r.arc = 52.0f + 18.0f * static_cast<float>(std::max(d - 1, 0));
    }
    return r;
}

// Holds time to whole twelfths of a second: 0.2 becomes 2/12, about 0.167.
float stepped(float k) { return std::floor(k / kTwelfth) * kTwelfth; }

Pose lunge_at(const Lunge& lunge, float k) {
    const float t = stepped(k);
    const auto performer = zorv_art::motion::Performer::from(lunge.kind);
    if (!lunge.travels) {
        const auto key = performer.pose_at(t);
        return {times(lunge.facing, key.reach), {key.scale_x, key.scale_y}};
    }
    const auto key = performer.travel_at(t);
    const Vec2 moved = times(lunge.travel, key.progress);
    return {{moved.x, moved.y - key.lift}, {key.scale_x, key.scale_y}};
}

Pose reaction_at(const HitReaction& r, float k) {
    // slide_seconds is a divisor here and for the return, so it must not be zero.
    const float p = std::clamp((k - r.slide_at) / r.slide_seconds, 0.0f, 1.0f);
    // Fast at first, then slowing: halfway through the slide w is already 0.75.
    float w = 1.0f - (1.0f - p) * (1.0f - p);
    if (r.arc > 0.0f) {
        // Whole twelfths of a second, so the arc lands exactly where it ends.
        const float n = std::max(std::floor(r.slide_seconds / kTwelfth), 1.0f);
        // A toss of 0.4 seconds has 4 steps, so p = 0.6 gives floor(2.4) / 4 = 0.5.
        w = std::floor(p * n) / n;
    }
    const float h = std::max(k - r.hit_at, 0.0f);
    // The recoil stands at full strength until the hit and is gone 0.25 seconds after it.
    const float decay = 1.0f - std::min(4.0f * h, 1.0f);
    const float back = std::clamp((k - r.return_at) / r.slide_seconds, 0.0f, 1.0f);
    const float q = (1.0f - back) * (1.0f - back);
    float x = r.recoil.x * decay + r.via.x * q + (r.from.x - r.via.x) * (1.0f - w);
    if (r.shake) x += std::max(1.0f - 2.0f * h, 0.0f) * std::sin(60.0f * h) * 5.0f;
    // The arc term is zero at both ends and peaks at r.arc when w is 0.5; y grows downwards, so
    // subtracting lifts the figure.
    float y = r.recoil.y * decay + r.via.y * q + (r.from.y - r.via.y) * (1.0f - w) - r.arc * 4.0f * w * (1.0f - w);
    Vec2 scale{1.0f, 1.0f};
    if (r.fade) {
        // Shrinking starts 0.15 after the hit and ends at 0.45. At 0.3, s is 0.5 and half the size
        // is left.
        const float s = std::clamp((h - 0.15f) / 0.3f, 0.0f, 1.0f);
        const float left = 1.0f - (3.0f - 2.0f * s) * s * s;
        scale = {left, left};
    }
    if (r.ending == Ending::Sinks) {
        const float e = std::max(k - r.settle_at, 0.0f);
        // Sinks in quarters over 0.3 seconds. After 0.2, n is 0.5: the figure is 7 lower, 0.9 wide
        // and half as tall. The scale replaces that of the fade.
        const float n = std::floor(std::min(e / 0.3f, 1.0f) * 4.0f) / 4.0f;
        y += 14.0f * n;
        scale = {1.0f - 0.2f * n, 1.0f - n};
    } else if (r.ending == Ending::Falls) {
        const float e = stepped(std::max(k - r.settle_at, 0.0f));
        const FallKey* key = &kFallKeys.front();
        for (const FallKey& f : kFallKeys)
            if (f.time <= e) key = &f;
        y -= key->dy;
        scale = {key->sx, key->sy};
    }
    return {{x, y}, scale};
}

Pose mending_at(float k) {
    const float t = stepped(k);
    Pose pose;
    // Time is stepped, so the hop lasts from 1/12 to 4/12 and the swelling from 5/12 to 7/12.
    if (t >= 0.08f && t < 0.3f) pose.translation = {0.0f, -5.0f};
    if (t >= 0.35f && t < 0.51f) pose.scale = {1.06f, 1.06f};
    return pose;
}

void animate_attack(engine::Res<State> state, Performers performers) {
    if (!state->volley && !state->repair && !state->round_end) return;
    const float k = clock(*state);
    if (state->volley)
        for (auto [lunge, transform] : performers.lunges) put(transform, lunge_at(lunge, k));
    // Runs after the lunges, so a figure with both ends up with the pose of its reaction.
    for (auto [r, transform] : performers.reactions) put(transform, reaction_at(r, k));
    const Pose mended = mending_at(k);
    for (auto [mending, transform] : performers.mendings) put(transform, mended);
    for (auto [cue, visibility] : performers.cues) {
        // The window includes its start but not its end. Inherited, unlike a forced visible state,
        // still lets a hidden parent hide the cue.
        const ui::Visibility shown = cue.start <= k && k < cue.end ? ui::Visibility::Inherited : ui::Visibility::Hidden;
        visibility.set_if_neq(shown);
    }
    for (auto [effect, image, visibility, transform] : performers.effects) {
        const EffectFrame shown = effect_at(effect, k);
        visibility.set_if_neq(shown.visible ? ui::Visibility::Inherited : ui::Visibility::Hidden);
        // The bounds check also covers an effect without frames. The image is written only when
        // the frame changes.
        if (shown.frame < effect.frames.size() && image->image != effect.frames[shown.frame])
            image.write().image = effect.frames[shown.frame];
        if (transform->translation != shown.translation) transform.write().translation = shown.translation;
    }
}

}  // namespace zorv_game::screen::combat

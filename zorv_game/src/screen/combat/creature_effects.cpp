/*
 * Spawns the timed art for strikes by creatures and for the end of a round. creature_row turns one
 * strike into flipbooks placed by its start and end cells and timed around the impact second, with
 * a case per creature kind; two of those cases stretch strips along the attack through reach_node.
 * round_end_effects shows the burns first and the score pops after them. creature_fall picks the
 * art for a destroyed creature from its kind and also serves the impacts of a volley.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/widgets/squad_colours.hpp"
#include "zorv_game/screen/combat/attack_effects.hpp"

namespace zorv_game::screen::combat {

namespace ui = engine::ui;
using rules::CreatureKind;

namespace {

// Two-layer art stretched from the creature along its attack: a holder at the origin turned
// toward the strike's direction, one strip per layer under it.
void reach_node(const Painter& paint, const Flipbook& book, Vec2 origin, float angle, float length, float start, float end) {
    ui::Node holder;
    holder.position = engine::layout::PositionType::Absolute;
    holder.inset.left = engine::layout::px(origin.x);
    holder.inset.top = engine::layout::px(origin.y);
    ui::UiTransform turn;
    turn.rotation = angle;
    paint.spawner.spawn(holder, turn).with_children([&](engine::ChildSpawner& strips) {
        const auto strip = [&](const std::vector<engine::Handle<engine::Image>>& frames, ui::Color tint) {
            if (frames.empty()) return;
            // The box runs from 20 above the holder's origin to 20 below it, so the strip stays
            // centred on the line of the strike at whatever angle the holder is turned. It is
            // spawned hidden and comes into view through the time window in its Effect.
            strips.spawn(absolute_box(-6.0f, -20.0f, length, 40.0f), ui::ImageNode{frames.front(), tint}, ui::Visibility::Hidden,
                         Effect{frames, {}, start, end, 0.0f, false});
        };
        strip(book.frames, ui::kWhite);
        strip(book.accents, paint.accent);
    });
}

}  // namespace

// The cast value of the kind is the index, so entries must follow the numeric order of
// CreatureKind. If kCreatureKinds grows without a new entry, the tail of the array holds null
// pointers and the dereference breaks. The remainder keeps a value past the end inside the array.
const Flipbook& creature_fall(const EffectArt& art, CreatureKind kind) {
    const std::array<const Flipbook*, rules::kCreatureKinds> falls{
        &art.splat,        &art.golem_crumble, &art.yeti_collapse, &art.lurker_implode, &art.quill_burst, &art.puffcap_burst,
        &art.crab_crack,   &art.toad_slump,    &art.wisp_fade,     &art.hare_poof,      &art.shade_dissolve,
        &art.shardback_shatter};
    return *falls[static_cast<std::size_t>(kind) % falls.size()];
}

void creature_row(const Painter& paint, const Volley& v, const AttackEvent& s) {
    // Values below kKinds are not creature kinds; leaving here also keeps the subtraction in the
    // switch from going below zero.
    if (v.kind.value < rules::kKinds) return;
    const EffectArt& art = paint.art;
    const Pos from = strike::start(s), to = strike::end(s);
    const Vec2 o = anchor(from), e = anchor(to), oc = centre(from), ec = centre(to);
    const bool apart = from != to;
    // With start and end in one cell the difference has zero length and cannot be divided by, so
    // the strike's own direction is used instead.
    const Vec2 d = apart ? (1.0f / length(ec - oc)) * (ec - oc) : screen_direction(s.direction);
    const float theta = std::atan2(d.y, d.x);
    const float i = impact_seconds(v.kind);
    // Distance in cells along both axes: from (2, 1) to (2, 4) gives 3, which selects index 2 of
    // the reach art.
    const int n = std::abs(from.x - to.x) + std::abs(from.y - to.y);
    const bool struck = strike::target(s).has_value();
    const auto toward = [&](Vec2 at, float start, float end) { return turned(at, start, end, theta); };
    const float facing = [&] {
        const Vec2 own = screen_direction(s.direction);
        return std::atan2(own.y, own.x);
    }();
    switch (static_cast<CreatureKind>(v.kind.value - rules::kKinds)) {
        case CreatureKind::Slime:
            if (struck) paint(art.splat, toward(0.7f * e + 0.3f * o, i, i + 0.3f));
            break;
        case CreatureKind::RockGolem: {
            const Vec2 r = o + Vec2{0.0f, -26.0f};
            // The rock loops above the creature until 0.34, and the throw starts from the same
            // point at that same time, so the two read as one rock.
            EffectSpot hold = toward(r, 0.17f, 0.34f);
            hold.looping = true;
            paint(art.hurled_rock, hold);
            paint(art.hurled_rock, moving(toward(r, 0.34f, i), e, true));
            if (apart) paint(art.rock_impact, toward(e, i, i + 0.35f));
            break;
        }
        case CreatureKind::Yeti: {
            const Vec2 b = strike::charges(s) ? anchor(s.attacker_end()) : o;
            paint(art.snow_spray, toward(o, 0.2f, 0.5f));
            paint(art.snow_spray, toward(b, i, i + 0.3f));
            if (struck) paint(art.pow, toward(0.55f * e + 0.45f * b, i, i + 0.3f));
            break;
        }
        case CreatureKind::Lurker:
            // The range check keeps n - 1 within 0 to 2. Length grows with distance: one cell
            // gives ceil(71.38) = 72, three cells give ceil(166.14) = 167.
            if (apart && n <= 3)
                reach_node(paint, art.tendrils[static_cast<std::size_t>(n - 1)], o, facing,
                           std::ceil(47.38f * static_cast<float>(n) + 24.0f), 7.0f / 60.0f, 223.0f / 300.0f);
            break;
        case CreatureKind::Quillhog:
            if (!apart) break;
            if (struck) {
                // A hit stops 10 short of the target's anchor and the pow appears at that same
                // point; a miss flies on to 6 below the anchor.
                paint(art.quill, moving(toward(o, 0.24f, i), e - 10.0f * d, true));
                paint(art.pow, toward(e - 10.0f * d, i, i + 0.3f));
            } else {
                paint(art.quill, moving(toward(o, 0.24f, i), e + Vec2{0.0f, 6.0f}, true));
            }
            break;
        case CreatureKind::Puffcap:
            paint(art.spore_puff, still(oc, 0.26f, 0.66f));
            if (const auto& laid = strike::laid(s))
                for (const auto& cell : laid->tiles)
                    if (cell) paint(art.smoke_burst, still(centre(*cell), i, i + 0.5f));
            break;
        case CreatureKind::CinderCrab:
            if (struck) paint(art.pinch, still(0.8f * e + 0.2f * o, 0.26f, 0.6f));
            break;
        case CreatureKind::MagmaToad: {
            const Vec2 l = o + 12.0f * d;
            // With no separate end cell the glob is lobbed 120 along the direction and 20 higher,
            // and no splash follows.
            if (!apart) {
                paint(art.magma_glob, moving(still(l, 0.24f, i), l + Vec2{120.0f * d.x, 120.0f * d.y - 20.0f}, true, 46.0f));
                break;
            }
            paint(art.magma_glob, moving(still(l, 0.24f, i), e, true, 46.0f));
            paint(art.magma_splash, still(e, i, i + 0.35f));
            break;
        }
        case CreatureKind::FrostWisp:
            if (apart && n <= 3)
                reach_node(paint, art.frost_breaths[static_cast<std::size_t>(n - 1)], o, facing,
                           std::ceil(47.38f * static_cast<float>(n) + 26.0f), 7.0f / 60.0f, 0.69f);
            for (const auto& cell : strike::frozen_water(s))
                if (cell) paint(art.frost, still(centre(*cell), i, i + 0.38f));
            if (struck) paint(art.frost, still(ec, i, i + 0.38f));
            break;
        case CreatureKind::SnowHare:
            paint(art.snow_spray, toward(o, 0.16f, 0.46f));
            if (struck)
                paint(art.hare_kick, still(e, i, i + 0.3f));
            else if (apart)
                paint(art.snow_spray, toward(e, i, i + 0.3f));
            break;
        case CreatureKind::PhaseShade:
            // Both rifts share one window, so the two ends of a swap open and close together.
            paint(art.phase_rift, still(oc, 0.18f, i + 0.2f));
            if (strike::swaps(s)) paint(art.phase_rift, still(ec, 0.18f, i + 0.2f));
            break;
        case CreatureKind::Shardback: break;
    }
}

void round_end_effects(const Painter& paint, const State& state, const rules::RoundEndEvent& end) {
    const EffectArt& art = paint.art;
    const rules::Match& m = state.match;
    for (const rules::BurnRecord& burn : end.burns) {
        paint(art.burn_tick, still(centre(burn.tile) + Vec2{0.0f, 4.0f}, 0.12f, 0.6f));
        if (burn.shielded) paint(art.shield_break, still(anchor(burn.tile), 0.3f, 0.7f));
        // Robots get no fall; a creature the match does not hold draws nothing.
        if (burn.destroyed && !burn.unit.is_robot() && burn.unit.index < m.creatures.size())
            paint(creature_fall(art, m.creatures[burn.unit.index].kind), still(anchor(burn.tile), 0.4f, 0.8f));
    }
    // Score pops wait for the burn ticks, which end at 0.6. With burns, the third scorer starts at
    // 0.75 + 2/12, about 0.92; without them, at about 0.29.
    const float lead = end.burns.empty() ? 0.12f : 0.75f;
    for (std::size_t k = 0; k < end.scorers.size(); ++k) {
        const rules::Scorer& scorer = end.scorers[k];
        if (scorer.robot >= m.robots.size()) continue;  // keeps its place in the stagger
        const float start = lead + static_cast<float>(k) / 12.0f;
        EffectSpot pop = still(centre(scorer.tile) + Vec2{0.0f, -40.0f}, start, start + 0.8f);
        pop.tint = squad_primary(state, m.robots[scorer.robot].team);
        paint(art.plus_one, pop);
    }
}

}  // namespace zorv_game::screen::combat

#pragma once
// Which flipbooks an attack plays where and when: the volley's frame of reference, the rows
// of the robot kinds and the builders of the attacks that need more than a few flipbooks.
// Everything is spawned hidden when the dynamic layer is rebuilt; animate_attack plays it.

#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/effect.hpp"
#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::combat {

// The centre of a cell, and its anchor 10 px above, where most effects sit.
Vec2 centre(Pos cell);
Vec2 anchor(Pos cell);
// The unit screen vector of a direction; (1, 0) without one.
Vec2 screen_direction(std::optional<rules::Direction> direction);

// Spots: aimed ones take the attack angle, others the angle given (0 by default).
inline EffectSpot aimed(Vec2 at, float start, float end) { return {.at = at, .start = start, .end = end, .aimed = true}; }
inline EffectSpot turned(Vec2 at, float start, float end, float angle) {
    return {.at = at, .start = start, .end = end, .angle = angle};
}
inline EffectSpot still(Vec2 at, float start, float end) { return turned(at, start, end, 0.0f); }
// The spot flying to `to` over its window.
inline EffectSpot moving(EffectSpot spot, Vec2 to, bool looping = false, float arc = 0.0f) {
    spot.travel = to - spot.at;
    spot.looping = looping;
    spot.arc = arc;
    return spot;
}

// The volley's frame of reference.
struct Reference {
    float impact = 0.0f;  // I
    Vec2 d{1.0f, 0.0f};   // the attack direction
    float theta = 0.0f;   // its angle
    Vec2 a{};             // the origin's anchor
    Vec2 t{};             // the lane strike's end anchor, or a
    std::optional<AttackEvent> lane{};
    bool struck = false;  // a lane strike with a target
};
Reference reference_of(const Volley& volley);

// The spawner with the attack angle and the accent colour: an aimed spot takes the angle.
struct Painter {
    engine::ChildSpawner& spawner;
    const EffectArt& art;
    const rules::Match& match;
    float theta = 0.0f;
    engine::ui::Color accent{};
    void operator()(const Flipbook& book, EffectSpot spot) const;
};

struct Leg {
    Vec2 from{}, to{};
    float start = 0.0f, end = 0.0f;
    friend bool operator==(Leg, Leg) = default;
};
std::vector<Leg> yoyo_flight(const Volley& volley);

// Every effect of the staged event, in drawing order.
void spawn_effects(engine::ChildSpawner& spawner, const State& state, const EffectArt& art);
void robot_row(const Painter& paint, const Volley& volley, const Reference& ref);

// The creature rows, for a creature volley with a lane strike.
void creature_row(const Painter& paint, const Volley& volley, const AttackEvent& lane);
// Burn ticks, shield breaks, falling creatures and the score pop-ups of a round end.
void round_end_effects(const Painter& paint, const State& state, const rules::RoundEndEvent& end);
// The flipbook a creature of that kind breaks apart with.
const Flipbook& creature_fall(const EffectArt& art, rules::CreatureKind kind);
// What the blows did: flashes, cracks, fires, breaking shields and pieces, sinking, arcs,
// tile changes, cross marks, thaws and freezes.
void spawn_impacts(engine::ChildSpawner& spawner, const State& state, const Volley& volley, const EffectArt& art);
// The pieces a strike touches, each once; the attacker always among them.
std::vector<Piece> touched(const AttackEvent& strike);

// Builders of the attacks that need more than a row.
void nail(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void smack(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void grapple(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void boulder(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void laser(const Painter& paint, const Reference& ref, const Volley& volley);
void storm(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void fireball(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void care_package(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void lob(const Painter& paint, const Reference& ref, const AttackEvent& lane, rules::Kind kind);
void flamethrower(const Painter& paint, const Reference& ref, const Volley& volley);
void marksman(const Painter& paint, const Reference& ref, const AttackEvent& lane, rules::Kind kind);
void dual_cannon(const Painter& paint, const Reference& ref, const Volley& volley);
void wind_tunnel(const Painter& paint, const Reference& ref, const Volley& volley);
void swap(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void toss(const Painter& paint, const Reference& ref, const AttackEvent& lane);
void chain_lightning(const Painter& paint, const Reference& ref, const Volley& volley);
void yoyo(const Painter& paint, const Reference& ref, const Volley& volley);

}  // namespace zorv_game::screen::combat

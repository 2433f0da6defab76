#pragma once
// Timed effect flipbooks: the pre-rendered animations of attacks, impacts and statuses, the
// node one layer of a flipbook becomes, and the rule by which it shows, flips its frames and
// moves on the volley clock.

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/handle.hpp"
#include "engine/ui.hpp"

namespace zorv_game::screen::combat {

using Vec2 = engine::ui::Vec2;

// Screen points of the board's dynamic layer, x right, y down.
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(float f, Vec2 v) { return {f * v.x, f * v.y}; }
inline float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

struct Flipbook {
    std::vector<engine::Handle<engine::Image>> frames;   // body layer, in playing order
    std::vector<engine::Handle<engine::Image>> accents;  // accent layer beside them; empty for one layer
    float size = 0.0f;                                   // side of the square node, px
    friend bool operator==(const Flipbook&, const Flipbook&) = default;
};

struct EffectArt {
    Flipbook pow, muzzle, shell, blast, gust, puff, rubble, slash, shockwave, repair, splat, shield_up, shield_break,
        pickup, hurled_rock, rock_impact, golem_crumble, splash, bubble, lava_burst, yeti_collapse, snow_spray, ice_crack,
        frost, nail, nail_hit, nail_stuck, bolt, bolt_hit, bolt_stuck, scope_glint, sniper_flash, tracer, round_hit,
        canister, smoke_burst, flame, whip, smack, spin, stab, hook, rope, hook_bite, boulder, boulder_thud, laser_charge,
        beam, beam_hit, frost_blast, storm_cloud, lightning, fireball, fireball_burst, cleave, jolt, chain_arc, yoyo,
        yoyo_string, parachute, package_land, magma_bomb, magma_burst, ice_bomb, ice_burst, freeze, thaw, angry,
        burn_tick, douse, steam, discharge, ignite, abyss_fall, crystal_shatter, lurker_implode, quill, quill_burst,
        spore_puff, puffcap_burst, pinch, crab_crack, magma_glob, magma_splash, toad_slump, wisp_fade, hare_kick,
        hare_poof, phase_rift, shade_dissolve, swap_gate, toss_slam, shard, shardback_shatter, plus_one, twin_shell,
        wind_streak, gust_front;
    std::array<Flipbook, 3> tendrils;       // by reach 1 to 3
    std::array<Flipbook, 3> frost_breaths;  // by reach 1 to 3
    std::vector<engine::Handle<engine::Image>> melt, glaze;
    friend bool operator==(const EffectArt&, const EffectArt&) = default;
};

struct Effect {
    std::vector<engine::Handle<engine::Image>> frames;
    Vec2 travel{};                   // px over the window
    float start = 0.0f, end = 0.0f;  // visible while start <= K < end
    float arc = 0.0f;                // px of lift at the window's middle
    bool looping = false;            // cycle at 12 frames a second instead of spreading once
    friend bool operator==(const Effect&, const Effect&) = default;
};

// Where and when a flipbook plays.
struct EffectSpot {
    std::optional<engine::ui::Color> tint = engine::ui::kWhite;  // of the body layer; none hides it
    Vec2 at{};                                                   // the node's centre
    float start = 0.0f, end = 0.0f;
    Vec2 travel{};
    float arc = 0.0f;
    bool looping = false;
    float angle = 0.0f;    // radians
    float stretch = 1.0f;  // horizontal scale
    bool aimed = false;    // takes the attack angle through the aiming wrapper
};

// Up to two hidden nodes: the body layer in the spot's tint, the accent layer in `accent`.
void spawn_effect(engine::ChildSpawner& spawner, const Flipbook& book, const EffectSpot& spot, engine::ui::Color accent);

// What an effect node shows at volley clock K.
struct EffectFrame {
    bool visible = false;
    std::size_t frame = 0;
    Vec2 translation{};
    friend bool operator==(EffectFrame, EffectFrame) = default;
};
EffectFrame effect_at(const Effect& effect, float k);

}  // namespace zorv_game::screen::combat

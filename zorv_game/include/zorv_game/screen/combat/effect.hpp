#pragma once
// Timed effect flipbooks: the pre-rendered animations of attacks, impacts and statuses.

#include <array>
#include <vector>

#include "engine/assets.hpp"

namespace zorv_game::screen::combat {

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

}  // namespace zorv_game::screen::combat

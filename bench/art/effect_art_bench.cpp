// The start-up effect art on one core: each group of generators once per iteration.

#include <benchmark/benchmark.h>

#include "sample_body.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/effects.hpp"
#include "zorv_art/gusts.hpp"
#include "zorv_art/hazards.hpp"
#include "zorv_art/hooks.hpp"
#include "zorv_art/statuses.hpp"
#include "zorv_art/volleys.hpp"

namespace {

// Times the effect picture generators group by group, one registered benchmark for each group.
// Within an iteration every generator of the group runs once and its result goes to DoNotOptimize,
// which keeps the compiler from dropping work whose result is never read. The functions here share
// no variables, so a group can be filtered and run by itself. Only the angry aura needs a prepared
// input, a body picture made before its loop. The labels are plain text with the counts typed in,
// so a generator added to or taken from a group needs its label changed by hand.
void GeneralEffects(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorv_art::pow_frames());
        benchmark::DoNotOptimize(zorv_art::blast_frames());
        benchmark::DoNotOptimize(zorv_art::muzzle_frames());
        benchmark::DoNotOptimize(zorv_art::shell_frames());
        benchmark::DoNotOptimize(zorv_art::puff_frames());
        benchmark::DoNotOptimize(zorv_art::gust_frames());
        benchmark::DoNotOptimize(zorv_art::slash_frames());
        benchmark::DoNotOptimize(zorv_art::rubble_frames());
        benchmark::DoNotOptimize(zorv_art::shockwave_frames());
        benchmark::DoNotOptimize(zorv_art::smear_images());
        benchmark::DoNotOptimize(zorv_art::pickup_frames());
        benchmark::DoNotOptimize(zorv_art::repair_frames());
        benchmark::DoNotOptimize(zorv_art::shield_up_frames());
        benchmark::DoNotOptimize(zorv_art::shield_bubble_image());
        benchmark::DoNotOptimize(zorv_art::shield_break_frames());
    }
    state.SetLabel("all 15 general generators");
}
// The macro registers the function during static initialisation, before main runs. The unit only
// sets how the time is printed, not what is measured.
BENCHMARK(GeneralEffects)->Unit(benchmark::kMillisecond);

// Holds the status generators that take no argument. The aura is drawn from a body picture, so it
// has its own benchmark below.
void StatusEffects(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorv_art::statuses::frozen_image());
        benchmark::DoNotOptimize(zorv_art::statuses::freeze_frames());
        benchmark::DoNotOptimize(zorv_art::statuses::thaw_frames());
        benchmark::DoNotOptimize(zorv_art::statuses::angry_frames());
        benchmark::DoNotOptimize(zorv_art::statuses::discharge_frames());
        benchmark::DoNotOptimize(zorv_art::statuses::paralyzed_frames());
    }
    state.SetLabel("the six fixed status generators");
}
BENCHMARK(StatusEffects)->Unit(benchmark::kMillisecond);

void AngryAura(benchmark::State& state) {
    // Made once ahead of the loop, so the cost of the body stays out of the reported time and each
    // iteration works from the same picture.
    const zorv_art::Image body = sample_body();
    for (auto _ : state) benchmark::DoNotOptimize(zorv_art::statuses::angry_aura_frames(body));
    state.SetLabel("one 256 by 256 body");
}
BENCHMARK(AngryAura)->Unit(benchmark::kMillisecond);

void MeleeBreathAndBursts(benchmark::State& state) {
    using namespace zorv_art::attacks;
    for (auto _ : state) {
        // The braced list becomes an initializer_list of function pointers, which compiles only
        // while all the entries have the same return type and parameters. A generator that takes
        // an argument or returns another type has to be called on a line of its own.
        for (const auto make : {smack_frames, cleave_frames, whip_frames, spin_frames, flame_frames, frost_blast_frames,
                                fireball_burst_frames, magma_burst_frames, ice_burst_frames, smoke_burst_frames,
                                boulder_thud_frames}) {
            benchmark::DoNotOptimize(make());
        }
    }
    state.SetLabel("the eleven melee, breath and burst generators");
}
BENCHMARK(MeleeBreathAndBursts)->Unit(benchmark::kMillisecond);

void VolleysAndNails(benchmark::State& state) {
    using namespace zorv_art;
    for (auto _ : state) {
        // Two namespaces feed one list, so the names are qualified from zorv_art down. The shared
        // pointer type is still required across both.
        for (const auto make : {volleys::bolt_frames, volleys::tracer_frames, volleys::bolt_hit_frames, volleys::round_hit_frames,
                                volleys::bolt_stuck_frames, volleys::scope_glint_frames, volleys::sniper_flash_frames,
                                attacks::nail_frames, attacks::nail_hit_frames, attacks::nail_stuck_frames}) {
            benchmark::DoNotOptimize(make());
        }
    }
    state.SetLabel("the ten volley and nail generators");
}
BENCHMARK(VolleysAndNails)->Unit(benchmark::kMillisecond);

void ThrownDropAndBoulder(benchmark::State& state) {
    using namespace zorv_art::attacks;
    for (auto _ : state) {
        for (const auto make : {fireball_frames, ice_bomb_frames, magma_bomb_frames, canister_frames, parachute_frames,
                                package_land_frames, boulder_frames}) {
            benchmark::DoNotOptimize(make());
        }
    }
    state.SetLabel("the seven thrown, air-drop and boulder generators");
}
BENCHMARK(ThrownDropAndBoulder)->Unit(benchmark::kMillisecond);

void BeamsAndLightning(benchmark::State& state) {
    using namespace zorv_art::attacks;
    for (auto _ : state) {
        for (const auto make : {beam_frames, beam_hit_frames, laser_charge_frames, jolt_frames, storm_cloud_frames,
                                lightning_frames, bolt::yoyo_frames, bolt::yoyo_string_frames, bolt::chain_arc_frames}) {
            benchmark::DoNotOptimize(make());
        }
    }
    state.SetLabel("the nine beam, lightning, yo-yo and arc generators");
}
BENCHMARK(BeamsAndLightning)->Unit(benchmark::kMillisecond);

// HazardsAndBurning makes these same two calls at the start of its iteration. Taking this time
// from that one leaves roughly the cost of the pip strips and the burn effects.
void HazardLoops(benchmark::State& state) {
    using namespace zorv_art::hazards;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames(TileEffect::Smoke));
        benchmark::DoNotOptimize(frames(TileEffect::Fire));
    }
    state.SetLabel("both hazard loops");
}
BENCHMARK(HazardLoops)->Unit(benchmark::kMillisecond);

void HazardsAndBurning(benchmark::State& state) {
    using namespace zorv_art::hazards;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames(TileEffect::Smoke));
        benchmark::DoNotOptimize(frames(TileEffect::Fire));
        for (const TileEffect kind : {TileEffect::Smoke, TileEffect::Fire}) {
            // The count starts at 1, so a strip of zero pips is never requested. Two kinds times
            // six counts gives the twelve strips named in the label.
            for (std::uint8_t n = 1; n <= 6; ++n) benchmark::DoNotOptimize(tile_effect_pips_image(kind, n));
        }
        for (const auto make : {burn_frames, douse_frames, steam_frames, ignite_frames, burn_tick_frames}) {
            benchmark::DoNotOptimize(make());
        }
    }
    state.SetLabel("hazard loops, the twelve pip strips and the five burn effects");
}
BENCHMARK(HazardsAndBurning)->Unit(benchmark::kMillisecond);

// One iteration makes 29 calls: ten generators from the list, 16 tiles and three pennants. The
// tile and pennant functions take arguments, so they get loops of their own instead of a place in
// the list.
void MoversAndCapture(benchmark::State& state) {
    using namespace zorv_art;
    for (auto _ : state) {
        for (const auto make : {gusts::gust_front_frames, gusts::twin_shell_frames, gusts::wind_streak_frames, hooks::hook_frames,
                                hooks::rope_frames, hooks::stab_frames, hooks::hook_bite_frames, displacements::swap_gate_frames,
                                displacements::toss_slam_frames, capture::plus_one_frames}) {
            benchmark::DoNotOptimize(make());
        }
        // Four yes-or-no edges have 2 to the power 4 combinations, and counting m from 0 to 15
        // visits each of them exactly once.
        for (unsigned m = 0; m < 16; ++m) {
            // Each bit of m fills one edge, in the order the fields are declared: m = 5 is binary
            // 0101, which sets the first and third and clears the other two. The comparisons with
            // zero yield real bools, since braces reject a narrowing conversion from unsigned.
            const CaptureEdges edges{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
            benchmark::DoNotOptimize(capture::area_tile_frames(edges, capture::kGreyPalette));
        }
        // The palette is the same as for the tiles, so the tag is the only thing that differs
        // between the three calls.
        for (const auto tag : {capture::PennantTag::Whole, capture::PennantTag::EmptyCloth, capture::PennantTag::ClothInside}) {
            benchmark::DoNotOptimize(capture::area_pennant_frames({tag, capture::kGreyPalette}));
        }
    }
    state.SetLabel("gusts, hooks, displacements, the 16 tiles and 3 pennants");
}
BENCHMARK(MoversAndCapture)->Unit(benchmark::kMillisecond);

}  // namespace

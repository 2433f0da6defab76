// The creature modules on one core: each biome's sprites and every frame of its animations,
// as the sprite bank renders them at start-up.

#include <benchmark/benchmark.h>

#include "zorv_art/forest.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace {

// Times the drawing of each biome's creatures, one benchmark per biome. An iteration calls every
// listed sprite and animation function once, or once per size where it takes one, so the reported
// time is the sum for the whole biome and not for a single sprite. The four functions share no
// state and can run in any order or alone.
void VolcanicModule(benchmark::State& state) {
    namespace v = zorv_art::volcanic;
    for (auto _ : state) {
        // DoNotOptimize makes each result count as used, so the compiler cannot drop the drawing
        // as dead work.
        benchmark::DoNotOptimize(v::golem_layers());
        benchmark::DoNotOptimize(v::cinder_crab_layers());
        benchmark::DoNotOptimize(v::magma_toad_layers());
        benchmark::DoNotOptimize(v::magma_glob_frames());
        benchmark::DoNotOptimize(v::hurled_rock_frames());
        benchmark::DoNotOptimize(v::rock_impact_frames());
        benchmark::DoNotOptimize(v::magma_splash_frames());
        benchmark::DoNotOptimize(v::golem_crumble_frames());
        benchmark::DoNotOptimize(v::pinch_frames());
        benchmark::DoNotOptimize(v::crab_crack_frames());
        benchmark::DoNotOptimize(v::toad_slump_frames());
    }
    // The label is fixed text that nothing checks against the calls, so adding or removing a call
    // means changing it too. Here it stands for three layer calls and eight frame calls.
    state.SetLabel("3 sprites, 8 animations");
}
BENCHMARK(VolcanicModule)->Unit(benchmark::kMillisecond);

void TundraModule(benchmark::State& state) {
    namespace t = zorv_art::tundra;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t::yeti_layers());
        benchmark::DoNotOptimize(t::frost_wisp_layers());
        benchmark::DoNotOptimize(t::snow_hare_layers());
        benchmark::DoNotOptimize(t::frost_frames());
        benchmark::DoNotOptimize(t::ice_crack_frames());
        benchmark::DoNotOptimize(t::snow_spray_frames());
        benchmark::DoNotOptimize(t::hare_kick_frames());
        benchmark::DoNotOptimize(t::hare_poof_frames());
        benchmark::DoNotOptimize(t::wisp_fade_frames());
        benchmark::DoNotOptimize(t::yeti_collapse_frames());
        // The breath is drawn separately for lengths 1, 2 and 3, which brings an iteration to 13
        // calls: three sprites, seven animations and these.
        for (std::uint8_t n = 1; n <= 3; ++n) benchmark::DoNotOptimize(t::frost_breath_frames(n));
    }
    state.SetLabel("3 sprites, 7 animations, the breath at 3 lengths");
}
BENCHMARK(TundraModule)->Unit(benchmark::kMillisecond);

void VoidModule(benchmark::State& state) {
    namespace v = zorv_art::void_stage;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v::lurker_layers());
        benchmark::DoNotOptimize(v::phase_shade_layers());
        benchmark::DoNotOptimize(v::shardback_layers());
        benchmark::DoNotOptimize(v::shard_frames());
        benchmark::DoNotOptimize(v::phase_rift_frames());
        benchmark::DoNotOptimize(v::abyss_fall_frames());
        benchmark::DoNotOptimize(v::lurker_implode_frames());
        benchmark::DoNotOptimize(v::shade_dissolve_frames());
        benchmark::DoNotOptimize(v::crystal_shatter_frames());
        benchmark::DoNotOptimize(v::shardback_shatter_frames());
        // The tendril depends on its reach, so it is drawn for 1, 2 and 3. With the lightning
        // below, an iteration makes 14 calls.
        for (std::uint8_t r = 1; r <= 3; ++r) benchmark::DoNotOptimize(v::tendril_frames(r));
        benchmark::DoNotOptimize(v::rift_lightning_frames());
    }
    state.SetLabel("3 sprites, 7 animations, the tendril at 3 reaches, the lightning");
}
BENCHMARK(VoidModule)->Unit(benchmark::kMillisecond);

// This biome has two sprites and four animations, six calls in all, against 11 to 14 in the
// others, so its time per iteration is not directly comparable with theirs.
void ForestModule(benchmark::State& state) {
    namespace f = zorv_art::forest;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f::quillhog_layers());
        benchmark::DoNotOptimize(f::puffcap_layers());
        benchmark::DoNotOptimize(f::quill_frames());
        benchmark::DoNotOptimize(f::spore_puff_frames());
        benchmark::DoNotOptimize(f::quill_burst_frames());
        benchmark::DoNotOptimize(f::puffcap_burst_frames());
    }
    state.SetLabel("2 sprites, 4 animations");
}
BENCHMARK(ForestModule)->Unit(benchmark::kMillisecond);

}  // namespace

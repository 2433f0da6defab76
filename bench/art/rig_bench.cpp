// Ray-casting one robot into its 256 by 256 body picture on one core (the 37-solid sample
// rig and the 49-solid laser robot), and a start-up-sized batch of 39 robots over threads.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "sample_rig.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"

namespace {

void RigModel(benchmark::State& state) {
    const zorv_art::chassis::Rig rig = sample_rig();
    for (auto _ : state) benchmark::DoNotOptimize(rig.model());
    state.SetLabel("37 solids, one robot per iteration");
}
BENCHMARK(RigModel)->Unit(benchmark::kMillisecond);

void LaserRobot(benchmark::State& state) {
    const zorv_art::chassis::Rig rig = zorv_art::bots::laser_rig();
    for (auto _ : state) benchmark::DoNotOptimize(rig.model());
    state.SetLabel("49 solids, one robot per iteration");
}
BENCHMARK(LaserRobot)->Unit(benchmark::kMillisecond);

void ThirtyNineRobots(benchmark::State& state) {
    std::vector<std::function<zorv_art::Image()>> jobs(39, [] { return sample_rig().model(); });
    for (auto _ : state) benchmark::DoNotOptimize(zorv_art::chassis::render_all(jobs, static_cast<unsigned>(state.range(0))));
}
BENCHMARK(ThirtyNineRobots)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

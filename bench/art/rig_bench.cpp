// Ray-casting one robot into its 256 by 256 body picture on one core (the 37-solid sample
// rig and the 49-solid laser robot), a start-up-sized batch of 39 robots over threads, and
// the whole robot sprite set (39 bundles) on one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "sample_rig.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/robot.hpp"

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

// 34 renders, five decodes, and the tint, silhouette and aura passes of all 39 kinds.
void RobotLayers(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint8_t k = 0; k < zorv_art::robot::kRobotKinds; ++k) {
            benchmark::DoNotOptimize(zorv_art::robot::Robot::layers({k}));
        }
    }
    state.SetLabel("39 kinds, one core");
}
BENCHMARK(RobotLayers)->Unit(benchmark::kMillisecond);

}  // namespace

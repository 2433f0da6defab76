// The reach search runs for every robot and tile the computer opponent considers, so it must
// stay cheap: one search on a large board with a fast robot that slips through others.

#include <benchmark/benchmark.h>

#include "zorv_rules/rules.hpp"

namespace {

using namespace zorv_rules::rules;

Match crowded_board() {
    Match m;
    m.size = {16, 16};
    m.tiles.assign(256, Tile{});
    for (int i = 0; i < 256; i += 7) m.tiles[static_cast<std::size_t>(i)] = Tile{Tile::Water, 0};
    for (int i = 3; i < 256; i += 29) m.tiles[static_cast<std::size_t>(i)] = Tile{Tile::Abyss, 0};
    for (std::int8_t k = 0; k < 12; ++k) {
        Bot b;
        b.kind = Kind::Punch;
        b.team = static_cast<Team>(k % 2);
        b.hp = 3;
        b.position = Pos{static_cast<std::int8_t>((k * 5) % 16), static_cast<std::int8_t>((k * 3 + 2) % 16)};
        m.robots.push_back(b);
    }
    for (std::int8_t k = 0; k < 10; ++k)
        m.terrain.push_back(Terrain{2, TerrainKind{TerrainKind::Boulder, 0},
                                    Pos{static_cast<std::int8_t>((k * 7 + 1) % 16), static_cast<std::int8_t>((k * 11 + 4) % 16)}});
    // A punch robot with SLIPSTREAM and extra movement in the middle of the board.
    m.robots[0].position = Pos{8, 8};
    m.robots[0].upgrades = (1u << 9) | (1u << 1) | (1u << 12);
    m.robots[0].move_bonus = 3;
    return m;
}

void BM_ReachableSteps(benchmark::State& state) {
    const Match m = crowded_board();
    for (auto _ : state) benchmark::DoNotOptimize(m.reachable_steps(0));
}
BENCHMARK(BM_ReachableSteps);

void BM_AttackPathsFromEveryReachableTile(benchmark::State& state) {
    const Match m = crowded_board();
    const auto tiles = m.reachable(0);
    for (auto _ : state)
        for (const Pos p : tiles)
            for (const Direction d : kDirections) benchmark::DoNotOptimize(m.attack_path(0, p.x, p.y, d));
}
BENCHMARK(BM_AttackPathsFromEveryReachableTile);

}  // namespace

// Reading and writing the largest match state: six squads on an 18 by 18 board, every list
// filled as a late round would fill it.

#include <benchmark/benchmark.h>

#include "server_records/json.hpp"
#include "server_records/match_state.hpp"

namespace {

using namespace zorv_server_api;

// Fills the record by formula, without random numbers, so both benchmarks below work on the same
// content in every run.
MatchState largest_state() {
    constexpr int kSquads = 6, kRobotsPerSquad = 6, kSide = 18;
    MatchState s;
    s.width = s.height = kSide;
    s.phase = "command";
    s.round = 14;
    // Twenty digits, just under 2 to the 64th. Kept as text, the value cannot lose its low digits
    // the way it would in a double.
    s.seed = "18446744073709551557";
    s.map = "volcanic_edge";
    s.mode = "capture_the_flag";
    s.areaMoveRounds = 3;
    s.areaMoves = false;
    s.areaSize = 3;
    s.flagHomeToScore = true;
    s.flagResetRounds = 3;
    s.flagsResetWithTime = true;
    s.respawnRounds = 2;
    s.respawns = true;
    s.roundLimit = 30;
    s.scoreToWin = 3;
    s.stepResetsFlag = true;
    s.towerEliminates = false;
    s.towerHealth = 6;
    const char* kinds[] = {"punch", "zap", "lobber", "sniper", "medic", "brawler"};
    for (int t = 0; t < kSquads; ++t) {
        s.energy.push_back(7 + t);
        s.scores.push_back(t % 3);
        s.turns.push_back(t);
        // A six by six table stored row by row, with opposite signs across the diagonal: t = 2, u
        // = 5 puts -3 at index 17, and t = 5, u = 2 puts 3 at index 32.
        for (int u = 0; u < kSquads; ++u) s.orderBalance.push_back(t - u);
        for (int r = 0; r < kRobotsPerSquad; ++r) {
            Robot bot;
            bot.kind = kinds[r];
            bot.team = t;
            bot.hp = 2 + r;
            // The wrap keeps the robots on the board, and no two of the 36 share a cell. The last
            // one, t = 5 and r = 5, gets x = 20 % 18 = 2 and y = 35 % 18 = 17.
            bot.position = Position{(t * 3 + r) % kSide, (t * 5 + r * 2) % kSide};
            bot.upgrades = {"health", "move", "damage_2"};
            if (r % 2 == 0) {
                bot.buff = "shield";
                bot.buffRounds = 1;
            }
            if (r == 3) {
                bot.debuff = "burn";
                // The burn is credited to the next squad, wrapping from 5 to 0, so a robot is
                // never burnt by its own team.
                bot.burnTeam = (t + 1) % kSquads;
            }
            s.robots.push_back(bot);
            // Pushed together with the robot, so used[i] belongs to robots[i]; the odd r of each
            // squad are marked.
            s.used.push_back(r % 2 == 1);
        }
    }
    const int robots = static_cast<int>(s.robots.size());
    for (int i = 0; i < robots; ++i) {
        s.deployment.push_back(DeploymentSlot{i, i});
        s.order.push_back(i % kSquads);
        if (i < 24) {
            // These initialisers go by position, so they depend on the member order of the
            // records. Two neighbouring integers swapped there would still compile.
            s.commands.push_back(CommandSlot{"north", std::nullopt,
                                             FollowUpAction{"east", 2, std::nullopt, Position{i % kSide, 3}},
                                             std::nullopt, std::nullopt, i, i, Position{i % kSide, 4}});
            s.actions.push_back(QueuedAction{i, std::nullopt, "south", std::nullopt, std::nullopt, i, Position{i % kSide, 9}});
        }
    }
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Cells count row by row from 0 to 323. The four tests are independent, so lists may
            // share a cell: cell 28, at x = 10 and y = 1, gets both lava and a boulder. In all
            // this gives 81 tiles, 47 terrain pieces, 15 effects and 12 items.
            const int cell = y * kSide + x;
            if (cell % 4 == 0) s.tiles.push_back(Tile{cell % 3 == 0 ? "water" : "lava", {x, y}, std::nullopt});
            if (cell % 7 == 0) s.terrain.push_back(Terrain{3, "boulder", {x, y}, std::nullopt, 0, std::nullopt});
            if (cell % 23 == 0) s.effects.push_back(TileEffect{"smoke", {x, y}, 2, 1});
            if (cell % 29 == 0) s.items.push_back(Item{2, "care_package", {x, y}, std::nullopt, true, std::nullopt});
        }
    }
    for (int c = 0; c < 12; ++c) {
        // The creatures stand on the diagonal where x + y = 17, from (0, 17) to (11, 6).
        s.creatures.push_back(Creature{"angry", 1, std::nullopt, std::nullopt, std::nullopt, 4, "rock_golem", Position{c, 17 - c}});
    }
    for (int t = 0; t < kSquads; ++t) s.purchases.push_back(UpgradePurchase{t * kRobotsPerSquad, "health_2"});
    s.area = Area{{7, 7}, 3};
    return s;
}

void BM_ReadLargestMatchState(benchmark::State& state) {
    const std::string text = json::write(largest_state());
    for (auto _ : state) {
        auto read = read_match_state_json(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLargestMatchState);

void BM_WriteLargestMatchState(benchmark::State& state) {
    const MatchState match = largest_state();
    std::size_t size = 0;
    for (auto _ : state) {
        // A new string each time, so growing its buffer is part of the measured write.
        std::string out;
        match.serialize(out);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteLargestMatchState);

}  // namespace

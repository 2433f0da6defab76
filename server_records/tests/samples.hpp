#pragma once
// Records with every key filled, shared by the round-trip and mutation tests.

#include "server_records/match_state.hpp"

namespace zorv_server_api::samples {

inline MatchState full_state() {
    MatchState s;
    s.actions = {QueuedAction{0, std::nullopt, "north", 2, std::nullopt, 1, Position{3, 4}},
                 QueuedAction{std::nullopt, 0, "west", std::nullopt, false, std::nullopt, std::nullopt}};
    s.area = Area{{2, 2}, 3};
    s.areaMoveRounds = 3;
    s.areaMoves = true;
    s.areaSize = 3;
    s.commands = {CommandSlot{"all", std::nullopt, FollowUpAction{std::nullopt, std::nullopt, true, std::nullopt},
                              std::nullopt, std::nullopt, 1, 0, std::nullopt},
                  CommandSlot{std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, 0, 1, std::nullopt}};
    s.creatures = {Creature{"angry", 2, 1, "burn", 0, 3, "slime", Position{5, 6}},
                   Creature{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, "yeti", std::nullopt}};
    s.deployment = {DeploymentSlot{2, 0}, DeploymentSlot{0, 1}};
    s.effects = {TileEffect{"fire", {1, 1}, 2, 0}, TileEffect{"smoke", {0, 7}, 1, std::nullopt}};
    s.ending = "points";
    s.energy = {3, -1};
    s.flagHomeToScore = false;
    s.flagResetRounds = 2;
    s.flagsResetWithTime = true;
    s.height = 8;
    s.items = {Item{2, "care_package", {1, 4}, std::nullopt, true, std::nullopt},
               Item{std::nullopt, "flag", {0, 0}, 5, std::nullopt, 1}};
    s.map = "wild_tundra";
    s.mode = "capture_the_flag";
    s.order = {0, 1, 1, 0};
    s.orderBalance = {0, 1, -1, 0};
    s.phase = "command";
    s.purchases = {UpgradePurchase{1, "health_2"}};
    s.resolution = 1;
    s.respawnRounds = 2;
    s.respawns = true;
    s.robots = {Robot{"shield", 0, std::nullopt, "frozen", 1, 1, 3, "punch", 1, true, Position{2, 5}, true,
                      std::nullopt, 0, {"health", "move"}},
                Robot{std::nullopt, std::nullopt, 0, "burn", std::nullopt, std::nullopt, 0, "zap", std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt, 4, 1, {}},
                Robot{}};
    s.robots[2].kind = "Ünïcode \"quoted\"\n\t";
    s.round = 4;
    s.roundLimit = 0;
    s.scoreToWin = 5;
    s.scores = {1, 2};
    s.seed = "18446744073709551615";
    s.slot = 2;
    s.stepResetsFlag = true;
    s.terrain = {Terrain{2, "boulder", {3, 3}, "r1", 0, std::nullopt}, Terrain{5, "tower", {7, 0}, std::nullopt, 1, 1}};
    s.tiles = {Tile{"flag_base", {0, 0}, 0}, Tile{"water", {4, 4}, std::nullopt}};
    s.towerEliminates = false;
    s.towerHealth = 6;
    s.turns = {0, 1};
    s.used = {true, false, false};
    s.width = 8;
    s.winner = 1;
    return s;
}

}  // namespace zorv_server_api::samples

#pragma once
// The server's picture of a whole rules match: 41 keys, flat. The record checks JSON form
// only; the wire conversion gives names and numbers their meaning. Record equality over every
// key is what the online session compares with its own state.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/actions.hpp"
#include "server_records/board.hpp"
#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

// One robot; its place in `MatchState::robots` is its robot index.
struct Robot {
    std::optional<std::string> buff;
    std::optional<std::int32_t> buffRounds;
    std::optional<std::int32_t> burnTeam;
    std::optional<std::string> debuff;
    std::optional<std::int32_t> debuffRounds;
    std::optional<std::int32_t> flag;  // the squad whose flag it carries
    std::int32_t hp = 0;
    std::string kind;
    std::optional<std::int32_t> moveBonus;
    std::optional<bool> payload;
    std::optional<Position> position;
    std::optional<bool> repairHealed;
    std::optional<std::int32_t> respawnRound;
    std::int32_t team = 0;
    std::vector<std::string> upgrades;  // owned node ids; always written
    friend bool operator==(const Robot&, const Robot&) = default;
    void serialize(std::string& out) const;
};

// One filled deployment slot.
struct DeploymentSlot {
    std::int32_t robot = 0;
    std::int32_t slot = 0;
    friend bool operator==(const DeploymentSlot&, const DeploymentSlot&) = default;
    void serialize(std::string& out) const;
};

struct MatchState {
    std::vector<QueuedAction> actions;
    std::optional<Area> area;
    std::optional<std::int32_t> areaMoveRounds;
    std::optional<bool> areaMoves;
    std::optional<std::int32_t> areaSize;
    std::vector<CommandSlot> commands;
    std::vector<Creature> creatures;
    std::vector<DeploymentSlot> deployment;
    std::vector<TileEffect> effects;  // absent reads empty; empty is not written
    std::optional<std::string> ending;
    // Always written; an absent key reads as no energy, so a server that leaves it out still
    // gives a readable state.
    std::vector<std::int32_t> energy;
    std::optional<bool> flagHomeToScore;
    std::optional<std::int32_t> flagResetRounds;
    std::optional<bool> flagsResetWithTime;
    std::int32_t height = 0;
    std::vector<Item> items;
    std::optional<std::string> map;
    std::optional<std::string> mode;
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> orderBalance;  // absent reads empty; empty is not written
    std::string phase;
    std::vector<UpgradePurchase> purchases;  // absent reads empty; empty is not written
    std::int32_t resolution = 0;
    std::optional<std::int32_t> respawnRounds;
    std::optional<bool> respawns;
    std::vector<Robot> robots;
    std::int32_t round = 0;
    std::optional<std::int32_t> roundLimit;
    std::optional<std::int32_t> scoreToWin;
    std::vector<std::int32_t> scores;  // absent reads empty; empty is not written
    std::string seed;                  // decimal digits of the 64-bit seed, kept as text
    std::int32_t slot = 0;
    std::optional<bool> stepResetsFlag;
    std::vector<Terrain> terrain;
    std::vector<Tile> tiles;  // absent reads empty; empty is not written
    std::optional<bool> towerEliminates;
    std::optional<std::int32_t> towerHealth;
    std::vector<std::int32_t> turns;
    std::vector<bool> used;
    std::int32_t width = 0;
    std::optional<std::int32_t> winner;
    friend bool operator==(const MatchState&, const MatchState&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, Robot& out);
bool read_json(json::Reader& in, DeploymentSlot& out);
bool read_json(json::Reader& in, MatchState& out);

std::expected<Robot, std::string> read_robot_json(std::string_view text);
std::expected<DeploymentSlot, std::string> read_deployment_slot_json(std::string_view text);
std::expected<MatchState, std::string> read_match_state_json(std::string_view text);

}  // namespace zorv_server_api

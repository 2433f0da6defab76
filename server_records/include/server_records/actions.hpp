#pragma once
// A round's orders and actions on the wire. Four optional action keys name one action
// (`direction`, `distance`, `target`, `repair`); which combinations mean something is decided
// when a match state becomes a rules match, not here.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "server_records/board.hpp"
#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

// The second action of an order.
struct FollowUpAction {
    std::optional<std::string> direction;
    std::optional<std::int32_t> distance;
    std::optional<bool> repair;
    std::optional<Position> target;
    friend bool operator==(const FollowUpAction&, const FollowUpAction&) = default;
    void serialize(std::string& out) const;
};

// One entry of the round's action queue: a robot's action from a command slot, or a
// creature's attack.
struct QueuedAction {
    std::optional<std::int32_t> commandSlot;
    std::optional<std::int32_t> creature;
    std::optional<std::string> direction;
    std::optional<std::int32_t> distance;
    std::optional<bool> repair;
    std::optional<std::int32_t> robot;
    std::optional<Position> target;
    friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
    void serialize(std::string& out) const;
};

// One used command slot of the round.
struct CommandSlot {
    std::optional<std::string> direction;
    std::optional<std::int32_t> distance;
    std::optional<FollowUpAction> followUp;
    std::optional<bool> redeploy;
    std::optional<bool> repair;
    std::int32_t robot = 0;
    std::int32_t slot = 0;
    std::optional<Position> target;
    friend bool operator==(const CommandSlot&, const CommandSlot&) = default;
    void serialize(std::string& out) const;
};

// One upgrade bought in the current upgrade phase.
struct UpgradePurchase {
    std::int32_t robot = 0;
    std::string upgrade;
    friend bool operator==(const UpgradePurchase&, const UpgradePurchase&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, FollowUpAction& out);
bool read_json(json::Reader& in, QueuedAction& out);
bool read_json(json::Reader& in, CommandSlot& out);
bool read_json(json::Reader& in, UpgradePurchase& out);

std::expected<FollowUpAction, std::string> read_follow_up_action_json(std::string_view text);
std::expected<QueuedAction, std::string> read_queued_action_json(std::string_view text);
std::expected<CommandSlot, std::string> read_command_slot_json(std::string_view text);
std::expected<UpgradePurchase, std::string> read_upgrade_purchase_json(std::string_view text);

}  // namespace zorv_server_api

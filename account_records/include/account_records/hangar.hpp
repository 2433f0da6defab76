#pragma once
// The hangar reply: the bot catalog with stats, prices, attacks and the server's upgrade trees,
// the bots the player owns, the profile and the saved squads; and the reply of a bot
// purchase. The client reads them, the server writes them. A held hangar is replaced whole, and
// equality runs through every key so that the menus rebuild only when something shown changed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/profile.hpp"
#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct UpgradeEffect {
    std::optional<std::int32_t> amount;
    std::string type;
    friend bool operator==(const UpgradeEffect&, const UpgradeEffect&) = default;
    void serialize(std::string& out) const;
};

// One node of the server's upgrade tree. Carried and compared only: the client plays by the
// rules engine's own trees, and nothing here is checked against them or against each other.
struct UpgradeNode {
    std::int32_t cost = 0;
    std::string description;
    UpgradeEffect effect;
    std::vector<std::string> excludes;
    std::string id;
    std::string name;
    std::vector<std::string> unlockedBy;
    friend bool operator==(const UpgradeNode&, const UpgradeNode&) = default;
    void serialize(std::string& out) const;
};

struct AttackPattern {
    std::optional<bool> lanes;  // "diagonal" only: also the four lanes
    std::optional<std::int32_t> maxRange;  // none: up to the board's edge
    std::string type;  // "line", "axis", "front", ...; an unknown text is kept
    friend bool operator==(const AttackPattern&, const AttackPattern&) = default;
    void serialize(std::string& out) const;
};

struct BotAttack {
    bool boulders = false;
    std::optional<std::string> buff;
    std::int32_t damage = 0;
    std::optional<std::int32_t> dash;
    std::optional<std::string> debuff;  // "frozen", "paralyzed"
    bool enrages = false;
    bool flips = false;
    std::optional<std::string> forms;  // "ice", "lava"
    std::optional<bool> lifesteals;
    bool packages = false;
    AttackPattern pattern;
    bool pulls = false;
    std::int32_t push = 0;
    std::optional<bool> swaps;
    std::optional<std::string> tileEffect;  // "fire", "smoke"
    std::optional<bool> tileEffectNeedsHit;
    std::optional<bool> tosses;
    friend bool operator==(const BotAttack&, const BotAttack&) = default;
    void serialize(std::string& out) const;
};

struct BotDefinition {
    BotAttack attack;
    std::int32_t health = 0;
    std::string id;  // a robot kind's wire name
    std::int32_t move = 0;
    std::string name;
    std::optional<std::int32_t> price;  // none: not for sale
    double stars = 0.0;
    bool starter = false;
    std::vector<UpgradeNode> upgrades;
    friend bool operator==(const BotDefinition&, const BotDefinition&) = default;
    void serialize(std::string& out) const;
};

struct Bot {
    std::string definitionId;
    std::string grantedAt;
    std::string id;
    friend bool operator==(const Bot&, const Bot&) = default;
    void serialize(std::string& out) const;
};

struct Hangar {
    std::vector<BotDefinition> botDefinitions;  // held and compared, never shown
    std::vector<Bot> bots;
    std::vector<BotDefinition> catalog;  // what the hangar lists, by index
    Profile profile;
    std::vector<Squad> squads;
    friend bool operator==(const Hangar&, const Hangar&) = default;
    void serialize(std::string& out) const;
};

struct BotPurchaseResult {
    Bot bot;
    Profile profile;
    friend bool operator==(const BotPurchaseResult&, const BotPurchaseResult&) = default;
    void serialize(std::string& out) const;
};

// A rating in half stars: stars × 2 rounded half away from zero, clamped to 32 bits.
std::int32_t half_stars(double stars);

// True when some owned bot is of this definition (ids compared byte for byte).
bool owned(const Hangar& hangar, std::string_view definition_id);

bool read_json(json::Reader& in, UpgradeEffect& out);
bool read_json(json::Reader& in, UpgradeNode& out);
bool read_json(json::Reader& in, AttackPattern& out);
bool read_json(json::Reader& in, BotAttack& out);
bool read_json(json::Reader& in, BotDefinition& out);
bool read_json(json::Reader& in, Bot& out);
bool read_json(json::Reader& in, Hangar& out);
bool read_json(json::Reader& in, BotPurchaseResult& out);

std::expected<Hangar, std::string> read_hangar_json(std::string_view text);
std::expected<Bot, std::string> read_bot_json(std::string_view text);
std::expected<BotPurchaseResult, std::string> read_bot_purchase_result_json(std::string_view text);

}  // namespace zorv_server_api

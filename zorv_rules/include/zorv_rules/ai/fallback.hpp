#pragma once
// The computer opponent's choices for one seat: placements, orders and upgrades. It reads the
// match only, keeps no state and draws nothing at random; every preview runs on a copy.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "zorv_rules/ai.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::ai::fallback {

struct Placement {
    std::size_t robot = 0;
    std::int8_t x = 0, y = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
    Move move() const { return Move{Move::Place{robot, x, y}}; }
};

struct Decision {
    std::size_t robot = 0;
    rules::Pos destination{};
    std::optional<rules::Ability> action{};
    std::optional<rules::Ability> follow_up{};
    friend bool operator==(const Decision&, const Decision&) = default;
    Move move() const {
        return Move{Move::Order{robot, destination.x, destination.y, action, follow_up}};
    }
};

// (robot index, node index).
using Upgrade = std::pair<std::size_t, std::size_t>;

// Answers true for a (robot, node) the upgrade choice must leave out.
using NodeFilter = std::function<bool(std::size_t robot, std::size_t node)>;

// ---- Placement ----
// The active squad's next robot to place and its tile; none when it has nothing to place.
std::optional<Placement> placement(const rules::Match& match);

// ---- Orders ----
// The active squad's order for its current slot; none means pass.
std::optional<Decision> order(const rules::Match& match);
// Capture the flag: the robot goes for a reachable flag, or carrying one, for its base.
std::optional<Decision> take_flag(const rules::Match& match, std::size_t robot);
// Tiles a creature's queued lane attack will strike, in queue order.
std::vector<rules::Pos> creature_threats(const rules::Match& match);
// What a destination costs the robot: creature lanes and fire, less the capture area.
std::int32_t destination_penalty(const rules::Match& match, std::span<const rules::Pos> threats,
                                 std::size_t robot, rules::Pos at);

// ---- Upgrades ----
std::optional<Upgrade> upgrade(const rules::Match& match, rules::Team squad);
std::optional<Upgrade> upgrade_except(const rules::Match& match, rules::Team squad, const NodeFilter& filter);
// The closures of the kind's two exclusive nodes, the preferred one first.
std::pair<std::vector<std::size_t>, std::vector<std::size_t>> branches(rules::Kind kind, bool second);
// The node lies only on the branch that is not preferred.
bool off_branch(rules::Kind kind, std::size_t node, bool second);
// The worth of a node's effect to the robot before bonuses.
std::uint32_t base_value(const rules::Match& match, const rules::Bot& bot, rules::Effect effect);
// Every node of the robot's kind valued, in node order.
std::vector<std::uint32_t> node_values(const rules::Match& match, std::size_t robot, const NodeFilter& filter);

// ---- Scoring previewed attacks ----
// How much a piece matters to robot i's squad, read before the attack.
std::int32_t piece_worth(std::span<const rules::Bot> robots, std::size_t robot,
                         const std::optional<rules::Piece>& piece);
// Each value previews on a copy of the match. The forms with `scratch` overwrite that match
// with the copy, so a caller valuing many aims reuses one working copy's storage.
std::int32_t ability_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                           const rules::Ability& ability);
std::int32_t ability_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                           const rules::Ability& ability, rules::Match& scratch);
std::int32_t attack_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                          rules::Direction direction);
std::int32_t attack_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                          rules::Direction direction, rules::Match& scratch);
std::int32_t volley_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                          rules::Direction direction);
std::int32_t volley_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                          rules::Direction direction, rules::Match& scratch);
std::int32_t chain_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                         rules::Direction direction);
std::int32_t chain_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                         rules::Direction direction, rules::Match& scratch);
std::int32_t yoyo_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                        rules::Direction direction);
std::int32_t yoyo_value(const rules::Match& match, std::size_t robot, std::int8_t x, std::int8_t y,
                        rules::Direction direction, rules::Match& scratch);
std::int32_t event_value(const rules::Match& match, const rules::Match& copy, std::size_t robot,
                         const rules::AttackEvent& event);
std::int32_t hit_value(std::span<const rules::Bot> robots, const rules::Match& copy, std::size_t robot,
                       const rules::AttackEvent& event);
std::int32_t strandings(const rules::Match& match, const rules::Match& copy, std::size_t robot);

}  // namespace zorv_rules::ai::fallback

#pragma once
// The coached tutorial: a fixed small match against a trainer squad whose every move is
// scripted. Progress is found by replaying the script from the start and comparing matches.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "zorv_rules/ai.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::tutorial {

// Buy node `node` of robot `robot`.
struct Upgrade {
    std::size_t robot = 0;
    std::size_t node = 0;
    friend bool operator==(const Upgrade&, const Upgrade&) = default;
};
// Start resolving the round and resolve it all.
struct Act {
    friend bool operator==(Act, Act) = default;
};
// Leave the upgrade phase and start the next round.
struct NextRound {
    friend bool operator==(NextRound, NextRound) = default;
};

struct Step {
    using Action = std::variant<ai::Move::Place, ai::Move::Order, ai::Move::Pass, Upgrade, Act, NextRound>;

    Action action{};
    std::uint8_t card = 0;  // which coach card to show while this step is next

    friend bool operator==(const Step&, const Step&) = default;

    // False when the match refuses the step.
    bool apply(rules::Match& match) const;
};

inline constexpr std::size_t kSteps = 21;

// The scripted steps, in order.
const std::array<Step, kSteps>& script();

// The starting position every tutorial match must begin from.
rules::Match start();

// How many scripted steps lead from the start to exactly this match; none when it is off the script.
std::optional<std::size_t> progress(const rules::Match& match);

// The step to play next; none off the script or once it is done.
std::optional<Step> next(const rules::Match& match);

}  // namespace zorv_rules::tutorial

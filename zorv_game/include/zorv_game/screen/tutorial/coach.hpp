#pragma once
// The tutorial coach: the card its current script step shows, the control or tile its hint
// points at, and the layer over the match screen that the spotlight moves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/tutorial.hpp"

namespace zorv_game::screen::tutorial {

// A clickable control, named by the action it carries.
struct Control {
    enum class Variant : std::uint8_t { Kind, Skip, Ready, ToggleUpgrades, UpgradeBot, BuyUpgrade };
    using enum Variant;
    Variant variant = Skip;
    std::uint8_t first = 0;   // Kind: the robot kind; UpgradeBot, BuyUpgrade: the robot
    std::uint8_t second = 0;  // BuyUpgrade: the node

    static constexpr Control kind(rules::Kind k) { return {Kind, static_cast<std::uint8_t>(k), 0}; }
    static constexpr Control skip() { return {Skip, 0, 0}; }
    static constexpr Control ready() { return {Ready, 0, 0}; }
    static constexpr Control toggle_upgrades() { return {ToggleUpgrades, 0, 0}; }
    static constexpr Control upgrade_bot(std::size_t robot) { return {UpgradeBot, static_cast<std::uint8_t>(robot), 0}; }
    static constexpr Control buy_upgrade(std::size_t robot, std::size_t node) {
        return {BuyUpgrade, static_cast<std::uint8_t>(robot), static_cast<std::uint8_t>(node)};
    }

    // The action is this control's: same kind of action, and the same payload where it has one.
    bool is(const Action& action) const;
    // The payload counts only for the variants that carry one.
    friend bool operator==(const Control& a, const Control& b) {
        if (a.variant != b.variant) return false;
        switch (a.variant) {
            case Kind:
            case UpgradeBot: return a.first == b.first;
            case BuyUpgrade: return a.first == b.first && a.second == b.second;
            default: return true;
        }
    }
};

// A board tile a hint points at; never a control, so no action matches it.
struct Tile {
    std::uint8_t x = 0, y = 0;
    friend bool operator==(Tile, Tile) = default;
};

using Target = std::variant<Control, Tile>;

struct Hint {
    Target target{};
    std::string line{};
    friend bool operator==(const Hint&, const Hint&) = default;
};

struct CardText {
    std::string_view title{};
    std::string_view body{};
    std::optional<Hint> hint{};
    friend bool operator==(const CardText&, const CardText&) = default;
};

// Resource: the card to show, none outside a coached match on its script.
struct Coach {
    std::optional<CardText> card{};
    friend bool operator==(const Coach&, const Coach&) = default;
};

// The coach layer's nodes, which the spotlight moves.
struct CoachLayer {};
struct Shade {
    std::uint8_t side = 0;  // 0 top, 1 bottom, 2 left, 3 right
};
struct Frame {};
struct Card {};

inline constexpr engine::ui::Color kGold = engine::ui::Color::srgb(0.945f, 0.745f, 0.373f);

// Spawns the hidden layer with its four shades, the frame and the empty card.
void coach_layer(engine::ChildSpawner& root);

// The last measured match and where it stands on the script.
struct Measured {
    std::optional<rules::Match> match{};
    std::optional<std::size_t> position{};
};

// The title and text of a card number at a script position; the resolving forms while resolving.
std::pair<std::string_view, std::string_view> card_words(std::uint8_t card, std::size_t position, bool resolving);

// The hint for the step the match stands at: what the player clicks next, if anything.
std::optional<Hint> next_use(const State& state, const zorv_rules::tutorial::Step& step);

// The card the state calls for; the cache keeps the last measured match.
std::optional<CardText> coach_card(const State& state, Measured& cache);

void coach(engine::Res<State> state, engine::ResMut<Coach> coach, engine::Local<Measured> cache);

}  // namespace zorv_game::screen::tutorial

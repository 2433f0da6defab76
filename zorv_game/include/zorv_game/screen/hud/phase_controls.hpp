#pragma once
// The dock's phase controls: the order and aiming controls of a selected robot, placing and
// redeploying, readying, upgrading, and the line of a player who is out of the match. Every
// button only carries its action; the action handler changes the State and the dock is rebuilt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/hud/dock.hpp"

namespace zorv_game::screen {

// One aim of the aim pad: a straight direction or a diagonal.
struct Heading {
    bool diagonal = false;
    std::uint8_t index = 0;  // 0 north .. 3 west, or 0 north-east .. 3 north-west
    friend bool operator==(Heading, Heading) = default;
};

}  // namespace zorv_game::screen

namespace zorv_game::screen::dock {

// The order's label and sentence; `controls` is false when the robot cannot act at all there.
struct OrderPrompt {
    std::string label;
    std::string sentence;
    bool controls = true;
    friend bool operator==(const OrderPrompt&, const OrderPrompt&) = default;
};
OrderPrompt order_prompt(const State& state, const rules::Bot& bot);

// The prompt column, the controls row and the action column; returns the block.
engine::Entity order_controls(engine::ChildSpawner& column, const State& state, const Sprites& sprites, const rules::Bot& bot,
                              Fit fit);
void mode_toggle(engine::ChildSpawner& parent, bool attack_mode, const Sprites& sprites, const rules::Bot& bot, bool roomy);
// The pad's rows for a pattern, in the board's isometric view (north up and to the right).
std::vector<std::vector<std::optional<Heading>>> aim_rows(const rules::Pattern& pattern);
void aim_pad(engine::ChildSpawner& parent, const State& state, const rules::Bot& bot);
void axis_picker(engine::ChildSpawner& parent, const State& state, const rules::Bot& bot);
void line_steps(engine::ChildSpawner& parent, rules::Direction direction, bool roomy);
void lob_steps(engine::ChildSpawner& parent, bool roomy);
void repair_button(engine::ChildSpawner& parent, const Sprites& sprites);

void deploy_controls(engine::ChildSpawner& column, const State& state, Fit fit);
// "{} AT {}" with CONFIRM and CLEAR once a tile is pending, else the label over the notice.
void placement_prompt(engine::ChildSpawner& column, const State& state, Fit fit, std::string_view label,
                      std::string_view confirm);
engine::Entity redeploy_controls(engine::ChildSpawner& column, const State& state, std::size_t robot, Fit fit);
void ready_controls(engine::ChildSpawner& column, const State& state, Fit fit);
void out_of_match(engine::ChildSpawner& column, const State& state, Fit fit);
void upgrade_controls(engine::ChildSpawner& column, const State& state, const Sprites& sprites, Fit fit);

}  // namespace zorv_game::screen::dock

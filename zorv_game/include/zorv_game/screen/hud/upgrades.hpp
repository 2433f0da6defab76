#pragma once
// The between-rounds upgrade screen: a heading with the round, the squad, its energy and the
// undo, ready and back buttons; one tab per robot of the squad; and the chosen robot's attack
// and attribute tree, whose buyable nodes are buttons. It keeps no state of its own.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace zorv_game::screen::upgrades {

// Every robot of the squad with its interactive tree, in robot order.
std::vector<std::pair<std::size_t, tree::AttributeTree>> upgrade_trees(const State& state, rules::Team squad);

// The whole screen as one child of the parent, or nothing unless the upgrades are shown in the
// Upgrade phase, no round replay runs and the player has a squad to upgrade.
void upgrade_screen(engine::ChildSpawner& parent, const State& state, const Sprites& sprites);
void heading(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Team squad,
             std::size_t buyable);
void seat_tabs(engine::ChildSpawner& parent, const State& state, rules::Team squad);
void robot_tab(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t robot,
               bool selected, const tree::AttributeTree& tree);

// The energy box's status line and its colour.
std::pair<std::string, Color> energy_status(std::uint32_t energy, std::size_t buyable);
// A robot tab's status word: FULLY UPGRADED once nothing is left to buy (every node owned or
// shut out by its owned rival), CAN UPGRADE, NEEDS ENERGY, or the fallen robot's status.
std::pair<std::string, Color> robot_status(const State& state, std::size_t robot, const tree::AttributeTree& tree);

// The gold UPGRADE button that opens the upgrade screen, with the energy and the U key cap.
void upgrade_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint32_t energy, float height);

}  // namespace zorv_game::screen::upgrades

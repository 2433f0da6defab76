#pragma once
// A robot's attribute tree of upgrades, laid out for drawing.

#include <cstddef>

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::tree {

struct AttributeTree {
    // The tree of a robot of the live match; empty yet.
    static AttributeTree of_match(const State& state, std::size_t robot, bool interactive);
    // Draws it at a scale; nothing yet.
    void spawn(engine::ChildSpawner& parent, const Sprites& sprites, float scale) const;
};

}  // namespace zorv_game::screen::tree

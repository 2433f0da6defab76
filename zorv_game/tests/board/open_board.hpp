#pragma once
// An open 6 x 6 board for the reach and preview tests: robot 0 of the given kind at `at`,
// robot 3 (the other squad) at `foe`, every other piece off the board.

#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::testing {

inline zorv_rules::rules::Match open_board(zorv_rules::rules::Kind kind, zorv_rules::rules::Pos at,
                                           std::optional<zorv_rules::rules::Pos> foe) {
    zorv_rules::rules::Match m = zorv_rules::rules::Match::make();
    m.size = {6, 6};
    m.tiles.assign(36, zorv_rules::rules::Tile{});
    m.terrain.clear();
    m.creatures.clear();
    m.items.clear();
    for (auto& bot : m.robots) bot.position.reset();
    m.robots.at(0).kind = kind;
    m.robots.at(0).position = at;
    if (foe) m.robots.at(3).position = *foe;
    return m;
}

}  // namespace zorv_game::screen::testing

namespace zorv_game::screen::testing {

// Gives the robot the first node of its kind's tree with that effect.
inline void grant(zorv_rules::rules::Match& m, std::size_t robot, zorv_rules::rules::Effect::Variant effect) {
    const auto tree = zorv_rules::rules::nodes(m.robots.at(robot).kind);
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (tree[n].effect.variant == effect) {
            m.robots.at(robot).upgrades |= 1u << n;
            return;
        }
}

}  // namespace zorv_game::screen::testing

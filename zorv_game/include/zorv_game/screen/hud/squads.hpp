#pragma once
// The squad list inside a roster panel.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/kit.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::hud {

// What the roster rebuild hands the squad list.
struct SquadListArgs {
    std::vector<std::size_t> robots;  // the squad's robot indices, in order
    std::uint8_t level = 0;           // 0 large, 1 medium, 2 compact
    Color colour{};
    bool turn = false;                // the squad acts now, in Deploy or Command
    rules::Team squad = 0;
    float title_size = 0.0f;
    std::string summary;
    float score_size = 0.0f;
};

// The robot indices of squad s, in increasing order.
std::vector<std::size_t> panel_rows(const rules::Match& match, rules::Team squad);

void squad_list(engine::ChildSpawner& box, const SquadListArgs& args, const State& state, const Sprites& sprites);

}  // namespace zorv_game::screen::hud

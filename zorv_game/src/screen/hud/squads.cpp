#include "zorv_game/screen/hud/squads.hpp"

namespace zorv_game::screen::hud {

std::vector<std::size_t> panel_rows(const rules::Match& match, rules::Team squad) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < match.robots.size(); ++i)
        if (match.robots[i].team == squad) rows.push_back(i);
    return rows;
}

void squad_list(engine::ChildSpawner&, const SquadListArgs&, const State&, const Sprites&) {}

}  // namespace zorv_game::screen::hud

#include "zorv_game/screen/hud/phase_controls.hpp"

namespace zorv_game::screen::dock {

void order_controls(engine::ChildSpawner&, const State&, const Sprites&, const rules::Bot&, Fit) {}
void deploy_controls(engine::ChildSpawner&, const State&, Fit) {}
void redeploy_controls(engine::ChildSpawner&, const State&, std::size_t, Fit) {}
void ready_controls(engine::ChildSpawner&, const State&, Fit) {}
void out_of_match(engine::ChildSpawner&, const State&, Fit) {}
void upgrade_controls(engine::ChildSpawner&, const State&, const Sprites&, Fit) {}

}  // namespace zorv_game::screen::dock

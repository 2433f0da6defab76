#include "zorv_game/screen/combat/attack_effects.hpp"

namespace zorv_game::screen::combat {

void spawn_effects(engine::ChildSpawner&, const State&, const EffectArt&) {}

}  // namespace zorv_game::screen::combat

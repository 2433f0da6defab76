/*
 * Hands back default symbols and leaves the image assets untouched.
 */
#include "zorv_game/screen/tree.hpp"

namespace zorv_game::screen::tree {

Symbols Symbols::draw(engine::Assets<engine::Image>&) { return {}; }

}  // namespace zorv_game::screen::tree

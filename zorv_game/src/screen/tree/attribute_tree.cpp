/*
 * Yields an empty tree for whatever match it is given, and spawns nothing.
 */
#include "zorv_game/screen/tree/attribute_tree.hpp"

namespace zorv_game::screen::tree {

AttributeTree AttributeTree::of_match(const State&, std::size_t, bool) { return {}; }
void AttributeTree::spawn(engine::ChildSpawner&, const Sprites&, float) const {}

}  // namespace zorv_game::screen::tree

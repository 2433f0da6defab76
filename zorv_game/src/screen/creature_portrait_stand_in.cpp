// A plain creature portrait until the creature figures land: a square in the two colours.

#include "zorv_game/screen/figures.hpp"

namespace zorv_game::screen {

void creature_portrait(engine::ChildSpawner& spawner, const Sprites&, rules::CreatureKind, engine::ui::Color colour,
                       engine::ui::Color tint, float size) {
    engine::ui::Node n;
    n.width = engine::layout::px(size);
    n.height = engine::layout::px(size);
    n.shrink = 0.0f;
    spawner.spawn(n, engine::ui::BackgroundColor{{colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a}});
}

}  // namespace zorv_game::screen

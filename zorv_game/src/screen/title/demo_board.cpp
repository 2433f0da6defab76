#include "zorv_game/screen/title/demo_board.hpp"

#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/geometry.hpp"
#include "zorv_game/screen/board/viewport.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

engine::Entity demo_board(engine::ChildSpawner& stage, const Sprites& sprites, const Plateau& plateau, const State& state,
                          ui::Vec2 window) {
    const rules::Size size = state.match.size;
    const ui::Vec2 field = field_size(size);
    const Fit fit = fit_for(window, size);
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.inset.left = px(fit.left);
    node.inset.top = px(fit.top);
    node.width = px(field.x);
    node.height = px(field.y);
    ui::UiTransform scaled;
    scaled.scale = {fit.scale, fit.scale};
    auto board = stage.spawn(node, Battlefield{window.x, window.y}, scaled);
    board.with_children([&](engine::ChildSpawner& parent) {
        board_field(parent, plateau.image, sprites, BoardShape{size, static_cast<std::uint8_t>(state.match.map)},
                    FieldVariant::Demonstration, false);
    });
    return board.id();
}

void restage_demo_board(engine::Commands commands, engine::Res<State> state, engine::Res<Sprites> sprites,
                        engine::ResMut<Plateaus> plateaus, engine::ResMut<engine::Assets<engine::Image>> images,
                        engine::Res<ui::UiViewport> viewport, engine::Query<engine::Entity, DemoStage&> stages) {
    for (auto [entity, stage] : stages) {
        if (stage->shown == state->number) continue;
        stage.write().shown = state->number;
        const rules::Match& match = state->match;
        const Plateau plateau = plateaus.write().ground(images.write(), static_cast<std::uint8_t>(match.map),
                                                       static_cast<std::uint8_t>(match.size.width),
                                                       static_cast<std::uint8_t>(match.size.height));
        const float scale = viewport->scale_factor > 0.0f ? viewport->scale_factor : 1.0f;
        const ui::Vec2 window{viewport->physical_size.x / scale, viewport->physical_size.y / scale};
        auto node = commands.entity(entity);
        node.despawn_descendants();
        node.with_children([&](engine::ChildSpawner& spawner) { demo_board(spawner, *sprites, plateau, *state, window); });
    }
}

}  // namespace zorv_game::screen::title

#include "zorv_game/screen/title/scene.hpp"

#include "zorv_game/screen/kit.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;

namespace {

ui::Node full_size(PositionType position) {
    ui::Node node;
    node.position = position;
    node.width = percent(100.0f);
    node.height = percent(100.0f);
    return node;
}

}  // namespace

engine::Entity spawn_menu_layer(engine::Commands& commands) {
    // Transparent until the scene is drawn through the transition material: the demonstration
    // board behind it stays in sight.
    auto root = commands.spawn(full_size(PositionType::Relative), TitleRoot{}, ScreenRoot{});
    root.with_children([](engine::ChildSpawner& layer) {
        ui::Node label;
        label.position = PositionType::Absolute;
        label.inset.right = px(28);
        label.inset.bottom = px(28);
        layer.spawn(label, ui::Text::plain("PREVIEW", 15.0f, SAGE_INK), PreviewLabel{}, ui::Visibility::Hidden);

        ui::Node column = full_size(PositionType::Absolute);
        column.direction = engine::layout::FlexDirection::Column;
        column.padding = engine::layout::Sides::axes(px(32), px(44));
        column.align_items = engine::layout::Align::Center;
        column.justify = engine::layout::Justify::SpaceBetween;
        layer.spawn(column).with_children([](engine::ChildSpawner& inside) {
            ui::Text caption = ui::Text::plain("VANTRETH", 77.0f, CREAM_INK);
            caption.line_height = 1.0f;
            inside.spawn(ui::Node{}, std::move(caption), ui::TextShadow{{0.02f, 0.07f, 0.06f, 0.85f}, 0.0f, 6.0f},
                         PageTitle{});
            ui::Node host;
            host.direction = engine::layout::FlexDirection::Column;
            host.align_items = engine::layout::Align::Center;
            inside.spawn(host, MenuFront{});
        });
    });
    return root.id();
}

}  // namespace zorv_game::screen::title

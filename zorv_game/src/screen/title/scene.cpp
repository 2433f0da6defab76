/*
 * Builds the title screen as two separate UI trees. The scene tree, with ground, clouds, sky,
 * stage, vignette, weather and lightning, is drawn by its own camera into one of two frame images.
 * The menu tree lies apart from it and shows those frames through a material, with the title and
 * an empty menu host above. Particles and clouds only get their starting places and motion values
 * here; nothing in this code moves them. Their variety comes from the index alone, with no random
 * generator, so each build gives the same layout.
 */
#include "zorv_game/screen/title/scene.hpp"

#include <cmath>

#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/title/void_sky.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;

namespace {

// The three cloud shadows' heights (percent), speeds and phases.
struct CloudLane {
    float top = 0, speed = 0, phase = 0;
};
// The phases are 420 apart and the speeds differ, so the three shadows neither start together nor
// keep a fixed spacing.
constexpr CloudLane CLOUD_LANES[] = {{4.0f, 14.0f, 0.0f}, {38.0f, 9.0f, 420.0f}, {62.0f, 12.0f, 840.0f}};

ui::Node full_size(PositionType position) {
    ui::Node node;
    node.position = position;
    node.width = percent(100.0f);
    node.height = percent(100.0f);
    return node;
}

// The negative top inset puts the particle's lower edge on the layer's upper edge, so it starts
// just out of view whatever its height.
ui::Node particle(float left_percent, float width, float height) {
    ui::Node node;
    node.position = PositionType::Absolute;
    node.inset.left = percent(left_percent);
    node.inset.top = px(-height);
    node.width = px(width);
    node.height = px(height);
    return node;
}

// Drop lengths run from 10 px at fraction 0 to 18 px at fraction 1. Start positions reach from 20%
// left of the layer to its right edge, so slanted rain also has drops beyond the left side.
void spawn_rain(engine::ChildSpawner& layer) {
    // The slope of the fall, tan = 0.22.
    const float tilt = std::atan2(-0.2148618f, 0.9766444f);
    for (std::uint32_t i = 0; i < 200; ++i) {
        const float length = 8.0f * frac_of(i, 0.414214f) + 10.0f;
        ui::UiTransform slope;
        slope.rotation = tilt;
        layer.spawn(particle(100.0f * (1.2f * frac_of(i, 0.618034f) - 0.2f), 2.0f, length), slope,
                    ui::BackgroundColor{{0.8f, 0.9f, 0.98f, 0.45f}},
                    Raindrop{260.0f * frac_of(i, 0.732051f) + 520.0f, 1000.0f * frac_of(i, 0.236068f)});
    }
}

// Each property uses its own multiplier on the index, which keeps place, phase, sway and size from
// rising and falling in step.
void spawn_ash(engine::ChildSpawner& layer) {
    for (std::uint32_t i = 0; i < 170; ++i) {
        const float left = 100.0f * frac_of(i, 0.618034f);
        const float phase = 1000.0f * frac_of(i, 0.236068f);
        const float amplitude = 22.0f * frac_of(i, 0.381966f) + 10.0f;
        const float frequency = 0.5f * frac_of(i, 0.12702f) + 0.35f;
        // Picks indices 4, 13, 22 and so on up to 166, which makes 19 of the 170 glowing embers.
        // They have a fixed 2 px size, an orange tint and the last Ash value set to true.
        if (i % 9 == 4) {
            layer.spawn(particle(left, 2.0f, 2.0f), ui::UiTransform{},
                        ui::BackgroundColor{{1.0f, 0.56f + 0.2f * frac_of(i, 0.27f), 0.22f, 0.85f}},
                        Ash{30.0f * frac_of(i, 0.732051f) + 34.0f, phase, amplitude, frequency, 0.0f, true});
            continue;
        }
        // Rounding gives whole sizes of 2, 3 or 4 px. The grey flakes are slightly warm, as green
        // and blue are scaled to 0.97 and 0.93 of red.
        const float size = 2.0f + std::round(2.0f * frac_of(i, 0.414214f));
        const float a = 0.48f + 0.3f * frac_of(i, 0.302776f);
        const float b = 0.6f + 0.3f * frac_of(i, 0.57f);
        layer.spawn(particle(left, size, size), ui::UiTransform{}, ui::BackgroundColor{{a, 0.97f * a, 0.93f * a, b}},
                    Ash{46.0f * frac_of(i, 0.732051f) + 42.0f, phase, amplitude, frequency, 0.0f, false});
    }
}

// Snow reuses the Ash component with a nonzero fifth value, where ash passes 0. Starts reach 60%
// beyond the left edge, much further than for rain.
void spawn_snow(engine::ChildSpawner& layer) {
    for (std::uint32_t i = 0; i < 260; ++i) {
        // One fraction drives size, opacity and the first Ash value, so bigger flakes are also
        // brighter. At s = 0.5 a flake is 3 px wide with opacity 0.75 and a first value of 130 to
        // 160.
        const float s = frac_of(i, 0.414214f);
        const float size = 2.0f + std::round(2.0f * s);
        layer.spawn(particle(100.0f * (1.6f * frac_of(i, 0.618034f) - 0.6f), size, size), ui::UiTransform{},
                    ui::BackgroundColor{{0.93f, 0.97f, 1.0f, 0.55f + 0.4f * s}},
                    Ash{120.0f * s + 70.0f + 30.0f * frac_of(i, 0.732051f), 1000.0f * frac_of(i, 0.236068f),
                        4.0f + 10.0f * frac_of(i, 0.381966f), 0.8f + 1.2f * frac_of(i, 0.12702f),
                        0.9f + 0.5f * frac_of(i, 0.302776f), false});
    }
}

}  // namespace

// Only adds children, so calling it again on a filled layer would stack a second set. Map 3 and
// any unknown number get no weather.
void spawn_weather(engine::ChildSpawner& layer, std::uint8_t map) {
    switch (map) {
        case 0: spawn_rain(layer); break;
        case 1: spawn_ash(layer); break;
        case 2: spawn_snow(layer); break;
        default: break;
    }
}

// Returns the root of the menu layer, not of the scene. The camera has to be spawned first because
// the scene root refers to it by entity.
engine::Entity spawn_title(engine::Commands& commands, const Sprites& sprites, const digitize::SceneFrames& frames,
                           std::uint8_t map) {
    // The remainder keeps the index at 0 or 1 however far current has counted: 5 picks frame 1.
    const engine::Entity camera =
        commands
            .spawn(ui::Camera{0, true, TITLE_GREEN, frames.frames[frames.current % 2], frames.scale_factor},
                   digitize::SceneCamera{}, ScreenRoot{})
            .id();
    ui::Node root = full_size(PositionType::Relative);
    // Clipping hides particles and cloud shadows that start or drift outside the screen.
    root.overflow_x = engine::layout::Overflow::Clip;
    root.overflow_y = engine::layout::Overflow::Clip;
    commands.spawn(root, ScreenRoot{}, ui::BackgroundColor{TITLE_GREEN}, ui::UiTargetCamera{camera})
        .with_children([&](engine::ChildSpawner& scene) {
            // A map number above 3 falls back to the first map's ground instead of reading past
            // the sprites, though Backdrop still records the number as given.
            ui::ImageNode lowland{.image = sprites.maps[map < 4 ? map : 0].lowland};
            lowland.mode = ui::ImageMode::Tiled;
            lowland.tile_scale = 2.0f;
            scene.spawn(full_size(PositionType::Absolute), Backdrop{map}, lowland);
            const bool void_map = map == 3;
            // On the void map the shadows are spawned hidden instead of left out, and the sky node
            // below exists on every map, so the scene has the same layers whichever map is shown.
            for (const CloudLane& lane : CLOUD_LANES) {
                ui::Node cloud;
                cloud.position = PositionType::Absolute;
                cloud.inset.top = percent(lane.top);
                cloud.width = px(560);
                cloud.height = px(300);
                scene.spawn(cloud, CloudShadow{lane.speed, lane.phase}, ui::ImageNode{.image = sprites.cloud_shadow},
                            ui::UiTransform{}, void_map ? ui::Visibility::Hidden : ui::Visibility::Inherited);
            }
            scene.spawn(full_size(PositionType::Absolute), VoidSky{}).with_children([&](engine::ChildSpawner& sky) {
                if (void_map) spawn_void_sky(sky, sprites, TITLE_MOTES);
            });
            ui::Node stage = full_size(PositionType::Absolute);
            stage.padding.top = px(40);
            stage.justify = engine::layout::Justify::Center;
            stage.align_items = engine::layout::Align::Center;
            scene.spawn(stage, DioramaStage{});
            scene.spawn(full_size(PositionType::Absolute), Vignette{},
                        ui::ImageNode{.image = void_map ? sprites.void_vignette : sprites.vignette});
            scene.spawn(full_size(PositionType::Absolute), Weather{}).with_children([&](engine::ChildSpawner& layer) {
                spawn_weather(layer, map);
            });
            // Fully transparent at the start, so it is invisible until its colour is changed.
            scene.spawn(full_size(PositionType::Absolute), Lightning{}, ui::BackgroundColor{{0, 0, 0, 0}});
        });
    return spawn_menu_layer(commands, &frames);
}

// Without frames the layer gets neither background nor material, so whatever lies behind it stays
// visible. With them, the material is spawned first, ahead of the label and the title column.
engine::Entity spawn_menu_layer(engine::Commands& commands, const digitize::SceneFrames* frames) {
    auto root = commands.spawn(full_size(PositionType::Relative), TitleRoot{}, ScreenRoot{});
    if (frames) root.insert(ui::BackgroundColor{TITLE_GREEN});
    root.with_children([&](engine::ChildSpawner& layer) {
        if (frames) {
            const digitize::Digitize& shown = frames->material;
            layer.spawn(full_size(PositionType::Absolute),
                        ui::MaterialNode{frames->shader, shown.from_frame, shown.to_frame, shown.progress});
        }
        ui::Node label;
        label.position = PositionType::Absolute;
        label.inset.right = px(28);
        label.inset.bottom = px(28);
        layer.spawn(label, ui::Text::plain("PREVIEW", 14.0f, SAGE_INK), PreviewLabel{}, ui::Visibility::Hidden);

        ui::Node column = full_size(PositionType::Absolute);
        column.direction = engine::layout::FlexDirection::Column;
        column.padding = engine::layout::Sides::axes(px(32), px(44));
        column.align_items = engine::layout::Align::Center;
        // With two children, this pushes the title to the top of the column and the menu host to
        // the bottom.
        column.justify = engine::layout::Justify::SpaceBetween;
        layer.spawn(column).with_children([](engine::ChildSpawner& inside) {
            ui::Text caption = ui::Text::plain("VANTRETH", 76.0f, CREAM_INK);
            caption.line_height = 1.0f;
            inside.spawn(ui::Node{}, std::move(caption), ui::TextShadow{{0.02f, 0.07f, 0.06f, 0.85f}, 0.0f, 6.0f},
                         PageTitle{});
            ui::Node host;
            host.direction = engine::layout::FlexDirection::Column;
            host.align_items = engine::layout::Align::Center;
            // Spawned empty; the marker lets other code find the place for the menu's content.
            inside.spawn(host, MenuFront{});
        });
    });
    return root.id();
}

}  // namespace zorv_game::screen::title

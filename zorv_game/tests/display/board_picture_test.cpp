// Pictures of the board: the program's window showing the demonstration board, and an 8 x 8
// volcanic field with labels, each read back from the window, written as PNG into the working
// folder (the build tree) and compared with its reviewed golden picture.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/assets.hpp"
#include "engine/capture.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/program.hpp"
#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/plugin.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/setup.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

// Points the per-user data root at an empty folder, so stored preferences cannot change a picture.
// It has to run before the app is built. The process id keeps test programs running at the same
// time apart, and the removal clears what an earlier process with the same id left behind.
void fresh_data_root() {
    const auto root = std::filesystem::path(::testing::TempDir()) / ("zorv-board-picture-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
}

// Runs the app for a number of frames on a fixed step, so weather and flames stand where they
// stood last time, and reads back the frame it drew then, written to `file` for review.
testing::Picture run_and_read(engine::App& app, int frames, const std::string& file) {
    // The system below holds references to these two locals, so the app must not be run again once
    // this function has returned.
    testing::Picture shot;
    int frame = 0;
    // About a sixtieth of a second per frame, whatever time the drawing takes. Forty frames
    // therefore stand for some 0.67 s of animation on a slow machine as on a fast one.
    app.insert_resource(engine::TimeStep{std::chrono::microseconds(16'667)});
    app.add_systems(engine::Update, [&](engine::ResMut<engine::capture::Screenshots> screenshots,
                                        engine::MessageReader<engine::capture::Captured> captured,
                                        engine::MessageWriter<engine::AppExit> exit) {
        // Equality, not "at least", so that a single picture is requested. It comes back as a
        // message, possibly some frames later, and the app keeps running until then.
        if (++frame == frames) screenshots.write().request();
        for (const auto& c : captured.read()) shot = testing::shown_picture(c);
        // Stops at the first picture read back. If none arrives within 120 further frames, about
        // two seconds of steps, the run ends anyway and the empty picture fails the check below
        // instead of hanging the test.
        if (!shot.rgba.empty() || frame > frames + 120) exit.write(engine::AppExit::success());
    });
    EXPECT_EQ(app.run().status, 0);
    EXPECT_FALSE(shot.rgba.empty()) << "no frame was read back";
    // The function returns a value, so the fatal ASSERT macros cannot be used here. The check
    // keeps an empty picture from being written out.
    if (!shot.rgba.empty()) {
        EXPECT_TRUE(testing::write_png(file, shot)) << file;
    }
    return shot;
}

TEST(BoardPicture, TheWindowShowsTheDemonstrationBoard) {
    fresh_data_root();
    engine::App app;
    build(app);
    // Set after build, which is what puts the Demo resource into the world, and before the first
    // frame runs.
    app.world().resource_mut<demo::Demo>()->counter = 1;  // the same demonstration every run
    const testing::Picture shot = run_and_read(app, 40, "zorv_window.png");
    // A window of another width could not match the stored picture, so this stops first with a
    // clearer failure than a pixel comparison.
    ASSERT_EQ(shot.width, 1540u);
    testing::expect_golden(shot, 0, 0, shot.width, shot.height, "zorv_window.png");
    // Shuts SDL down so that the next test in this process opens its window from a fresh start.
    SDL_Quit();
}

// Stands in for the match screen: a viewport filling the window, with the battlefield inside it at
// its own pixel size. It reads State and Plateaus, which the tests insert beforehand, and they
// chain it behind setup.
void spawn_volcanic_field(engine::Commands commands, engine::Res<Sprites> sprites, engine::ResMut<Plateaus> plateaus,
                          engine::ResMut<engine::Assets<engine::Image>> images, engine::Res<State> state) {
    const rules::Size size = state->match.size;
    // The ground is fixed at 8 by 8, while the field below takes its size from the match.
    const Plateau ground = plateaus.write().ground(images.write(), 1, 8, 8);
    ui::Node root;
    root.position = engine::layout::PositionType::Absolute;
    root.width = engine::layout::percent(100.0f);
    root.height = engine::layout::percent(100.0f);
    const ui::Vec2 field = field_size(size);
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.width = engine::layout::px(field.x);
    node.height = engine::layout::px(field.y);
    commands.spawn(root, BoardViewport{}).with_children([&](engine::ChildSpawner& viewport) {
        viewport.spawn(node, Battlefield{}, ui::UiTransform{}).with_children([&](engine::ChildSpawner& parent) {
            board_field(parent, ground.image, *sprites, BoardShape{size, 1}, FieldVariant::MatchScreen, true);
        });
    });
}

TEST(BoardPicture, AVolcanicEightByEightFieldWithLabels) {
    fresh_data_root();
    engine::App app;
    // Only the engine's plugins with the program's own window settings, not the whole program, so
    // no menus or other screens are drawn over the board.
    app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{window_settings(), frame_pacing()}});
    const rules::Settings settings = rules::Settings::defaults(rules::Mode::Elimination, 2);
    State state;
    // The arguments are all constants, so the generated board can be held against a stored
    // picture. Changing one of them calls for a new golden picture.
    state.match = rules::Match::generate(rules::Map::VolcanicEdge, 8, 8, 7, 2, settings, zorv_rules::wire::BoardChoices{});
    app.insert_resource(std::move(state));
    app.init_resource<Plateaus>();
    app.init_resource<Streams>();
    app.add_systems(engine::Startup, engine::chain(setup, spawn_volcanic_field));
    app.add_systems(engine::Update, engine::chain(fit_board, paint_tiles));
    // The picture written for review and the golden one have different names here: board_png.png
    // is the fresh result, board_volcanic.png the reference.
    const testing::Picture shot = run_and_read(app, 20, "board_png.png");
    ASSERT_EQ(shot.width, 1540u);
    testing::expect_golden(shot, 0, 0, shot.width, shot.height, "board_volcanic.png");
    SDL_Quit();
}

// A cannon aiming north on the practice board, the pointer over a cell of its lane: the hover
// layer's markers on the lane; and a wind tunnel's gust line with the tile effects' pips.
TEST(BoardPicture, HoverMarkersAndTheGustLine) {
    fresh_data_root();
    engine::App app;
    app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{window_settings(), frame_pacing()}});
    State state = testing::showing(testing::deployed());
    const std::size_t cannon = testing::first_free(state.match);
    // The kind is changed before the robot is selected, so that the selection and the reach test
    // below both see a cannon.
    state.match.robots[cannon].kind = rules::Kind::Cannon;
    state.select(cannon);
    state.attack_mode = true;
    // Valid only after select, which has to leave a destination behind.
    const rules::Pos at = *state.destination;
    std::optional<rules::Pos> aimed;
    // Looks at the four sides in the order of kDirections and keeps the first neighbouring cell
    // the shot reaches, since a side may be blocked or off the board. Once one is found, the test
    // on aimed skips the remaining reach checks. The casts are needed because adding two int8
    // values gives an int, which braces will not narrow.
    for (const rules::Direction d : rules::kDirections) {
        const rules::Pos next{static_cast<std::int8_t>(at.x + rules::dx(d)), static_cast<std::int8_t>(at.y + rules::dy(d))};
        if (!aimed && attack_reaches(state.match, cannon, at, d, next).reaches) aimed = next;
    }
    ASSERT_TRUE(aimed);
    state.match.effects.push_back(rules::TileEffect{3, rules::EffectKind::Fire, rules::Pos{4, 4}, std::nullopt});
    state.match.effects.push_back(rules::TileEffect{7, rules::EffectKind::Smoke, rules::Pos{2, 5}, std::nullopt});
    app.insert_resource(std::move(state));
    // The hovered cell is set directly, so no mouse movement has to be simulated.
    app.insert_resource(Hover{aimed});
    app.init_resource<Plateaus>();
    app.init_resource<Streams>();
    app.init_resource<AreaShown>();
    app.add_systems(engine::Startup, engine::chain(setup, spawn_volcanic_field));
    // The loops are animated in this test too. The fixed step of run_and_read puts them at the
    // same moment in each run.
    app.add_systems(engine::Update, engine::chain(fit_board, refresh_board, paint_tiles, animate_loops));
    const testing::Picture shot = run_and_read(app, 20, "board_hover_png.png");
    ASSERT_EQ(shot.width, 1540u);
    testing::expect_golden(shot, 0, 0, shot.width, shot.height, "board_hover.png");
    SDL_Quit();
}

// A staged volley's rebuilt layer on the practice board: a cannon's shot half-way to its blow,
// a flag and a care package lying on the board, a fire with its pips.
TEST(BoardPicture, AStagedVolleysLayer) {
    fresh_data_root();
    engine::App app;
    app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{window_settings(), frame_pacing()}});
    State state = testing::showing(testing::deployed());
    const std::size_t cannon = testing::first_free(state.match);
    state.match.robots[cannon].kind = rules::Kind::Cannon;
    state.match.items.push_back(rules::Item{rules::ItemKind::flag(1), rules::Pos{3, 3}});
    state.match.items.push_back(rules::Item{rules::ItemKind::care_package(false, 2), rules::Pos{5, 2}});
    state.match.effects.push_back(rules::TileEffect{4, rules::EffectKind::Fire, rules::Pos{2, 4}, std::nullopt});
    // The match is put by hand where resolving begins: the phase, a single cannon shot as the list
    // of actions, and the index at its first entry. All of it must be in place before
    // resolve_next, which turns the action into the volley.
    state.match.phase = rules::Phase::Resolving;
    state.match.actions = {{rules::Unit::robot(cannon), rules::Ability::lane(rules::Direction::North), std::nullopt}};
    state.match.resolution = 0;
    state.resolve_next();
    ASSERT_TRUE(state.volley);
    // The volley knows when its blows land, so this has to follow resolve_next. Were that 0.8 s,
    // the timer would stand at 0.4 s, with the shot half-way along its path.
    state.step_timer.set_elapsed(engine::from_seconds(state.volley->blows_land() * 0.5f));
    app.insert_resource(std::move(state));
    // A default Hover, unlike the test above, so that no aimed cell is handed to the board.
    app.init_resource<Hover>();
    app.init_resource<Plateaus>();
    app.init_resource<Streams>();
    app.init_resource<AreaShown>();
    app.add_systems(engine::Startup, engine::chain(setup, spawn_volcanic_field));
    app.add_systems(engine::Update, engine::chain(fit_board, refresh_board, paint_tiles));
    const testing::Picture shot = run_and_read(app, 20, "board_layer_png.png");
    ASSERT_EQ(shot.width, 1540u);
    testing::expect_golden(shot, 0, 0, shot.width, shot.height, "board_layer.png");
    SDL_Quit();
}

}  // namespace
}  // namespace zorv_game::screen

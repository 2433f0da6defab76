// The game plugin without a window: which groups run on which page, the replay clock speed,
// the resources and messages it sets up, and the window the program asks for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "zorv_game/program.hpp"
#include "zorv_game/screen/core/device.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/plugin.hpp"

namespace zorv_game::screen {
namespace {

using rules::Phase;
using title::Screen;

constexpr Screen kPages[] = {Screen::Title,  Screen::SignIn,       Screen::CompleteProfile, Screen::Lobby,
                             Screen::JoinLobby, Screen::Matchmaking, Screen::Online,       Screen::Hangar,
                             Screen::MatchHistory, Screen::Replay,  Screen::Settings};
constexpr Phase kPhases[] = {Phase::Deploy, Phase::Command, Phase::AwaitAct, Phase::Resolving, Phase::Upgrade, Phase::Finished};

TEST(Conditions, EveryPageDemonstrationAndPhase) {
    for (const Screen page : kPages)
        for (const bool on : {false, true})
            for (const bool same_number : {false, true})
                for (const Phase phase : kPhases) {
                    State state;
                    state.number = 4;
                    state.match.phase = phase;
                    const demo::Demo demo{.match_number = same_number ? 4u : 3u, .switched_on = on};
                    const bool online_or_replay = page == Screen::Online || page == Screen::Replay;
                    const bool shows_demo = page == Screen::Title || page == Screen::SignIn ||
                                            page == Screen::JoinLobby || page == Screen::Settings;
                    EXPECT_EQ(when::match_screen(page), online_or_replay);
                    EXPECT_EQ(when::menus(page), !online_or_replay);
                    const bool demonstration = when::demonstration(demo, page, state);
                    EXPECT_EQ(demonstration, on && shows_demo && same_number);
                    EXPECT_FALSE(demonstration && when::match_screen(page));  // never both in one frame
                    const bool before_upgrade = phase < Phase::Upgrade;
                    EXPECT_EQ(when::demo_may_act(state, false), before_upgrade);
                    EXPECT_EQ(when::demo_may_act(state, true), phase != Phase::Finished);
                }
}

TEST(ReplaySpeed, ByTheSpeedIndexOnTheReplayPageOnly) {
    State state;
    EXPECT_EQ(replay::speed_for(Screen::Replay, state), 1.0f);  // no playback
    state.playback = zorv_game::screen::replay::Playback{};
    const float kWant[] = {1.0f, 2.0f, 4.0f};
    for (std::uint8_t speed = 0; speed < 3; ++speed) {
        state.playback->speed = speed;
        EXPECT_EQ(replay::speed_for(Screen::Replay, state), kWant[speed]);
        EXPECT_EQ(replay::speed_for(Screen::Online, state), 1.0f);
    }

    // The system writes the clock only when the speed differs.
    engine::World world;
    world.insert_resource(engine::Time{});
    world.insert_resource(Screen::Replay);
    world.insert_resource(std::move(state));
    const auto changed_at = [&] { return world.required_resource<engine::Time>().ticks.changed; };
    engine::run_once(world, replay::apply_speed);
    EXPECT_EQ(world.resource<engine::Time>().relative_speed(), 4.0f);
    const auto written = changed_at();
    engine::run_once(world, replay::apply_speed);
    EXPECT_EQ(changed_at(), written);  // already right: no write
    world.insert_resource(Screen::MatchHistory);
    engine::run_once(world, replay::apply_speed);
    EXPECT_EQ(world.resource<engine::Time>().relative_speed(), 1.0f);
    EXPECT_NE(changed_at(), written);
}

// A data root of its own, so the preferences the plugin reads are the defaults.
// ctest runs each test in its own process, side by side: each keeps its own data root.
void fresh_data_root() {
    const auto root = std::filesystem::path(::testing::TempDir()) / ("zorv-plugin-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    // No sound rendering or theme thread: the sound plugin's own tests load it.
    ::setenv("ZORV_MUTE", "1", 1);
}

TEST(GamePlugin, KeepsResourcesThatExistAndRegistersTheMessages) {
    fresh_data_root();
    engine::App app;
    State shown;
    shown.number = 77;
    app.insert_resource(std::move(shown));
    app.add_plugins(GamePlugin{});
    EXPECT_EQ(app.world().resource<State>().number, 77u);
    EXPECT_EQ(app.world().resource<Screen>(), Screen::Title);
    EXPECT_TRUE(app.world().resource<demo::Demo>().switched_on);
    EXPECT_FALSE(app.world().resource<device::BoardLabels>().shown);
    std::size_t read = 0;
    app.add_systems(engine::Update,
                    engine::chain(
                        [](engine::MessageWriter<hangar::Unlocked> a, engine::MessageWriter<ItemPickedUp> b,
                           engine::MessageWriter<FlagScored> c, engine::MessageWriter<RobotRedeployed> d,
                           engine::MessageWriter<RedeployCalled> e, engine::MessageWriter<BurnCaught> f,
                           engine::MessageWriter<BurnCleared> g, engine::MessageWriter<HoldCleared> h) {
                            a.write({}), b.write({}), c.write({}), d.write({}), e.write({}), f.write({}), g.write({}),
                                h.write({});
                        },
                        [&](engine::MessageReader<hangar::Unlocked> a, engine::MessageReader<HoldCleared> h) {
                            read += a.read().size() + h.read().size();
                        }));
    app.update();
    EXPECT_EQ(read, 2u);
}

TEST(GamePlugin, TheHangarTakesTheStoredSort) {
    fresh_data_root();
    const hangar::BotSort stored{hangar::SortKey::Damage, true};
    device::Device::update(stored);
    engine::App app;
    app.insert_resource(hangar::Hangar{.rating = 5});
    app.add_plugins(GamePlugin{});
    EXPECT_EQ(app.world().resource<hangar::Hangar>(), hangar::Hangar{.sort = stored});
}

TEST(GamePlugin, TheDemonstrationStartsOnTheFirstFrameOfTheTitlePage) {
    fresh_data_root();
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
    app.add_plugins(GamePlugin{});
    app.update();
    const State& state = app.world().resource<State>();
    EXPECT_EQ(state.number, 1u);
    EXPECT_EQ(app.world().resource<demo::Demo>().match_number, 1u);
    EXPECT_EQ(state.match.size, (rules::Size{8, 8}));
    // The computer places the six robots, one every 54 frames, and the match moves on.
    for (int i = 0; i < 7 * 54; ++i) app.update();
    EXPECT_EQ(app.world().resource<State>().match.phase, Phase::Command);
}

// The restarter (slot 8) builds the demonstration before the demonstration group (slot 10)
// runs in the same frame, so the computer's first wait starts on frame 1 and its first move
// lands on frame 54.
TEST(GamePlugin, LaterSlotsSeeEarlierOnesInTheSameFrame) {
    fresh_data_root();
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
    app.add_plugins(GamePlugin{});
    app.update();
    const rules::Match built = app.world().resource<State>().match;
    int frame = 1;
    while (app.world().resource<State>().match == built && frame < 200) {
        app.update();
        ++frame;
    }
    EXPECT_EQ(frame, 54);
}

// On the Online page the match group plays the State's computer seats; the demonstration
// restarter, a menu system, leaves the State alone.
TEST(GamePlugin, TheOnlinePageRunsTheMatchGroup) {
    fresh_data_root();
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
    app.insert_resource(Screen::Online);
    State shown = State::new_match(9, Seats{{true, true, false, false, false, false}});
    shown.default_kind();
    app.insert_resource(std::move(shown));
    // Signed in, so the session rule keeps the page.
    auto session = online::Online::for_tests();
    session.online.account_id = "a";
    session.online.profile = zorv_server_api::Profile{};
    app.insert_resource(std::move(session.online));
    app.add_plugins(GamePlugin{});
    const rules::Match start = app.world().resource<State>().match;
    for (int i = 0; i < 54; ++i) app.update();
    EXPECT_EQ(app.world().resource<State>().number, 9u);
    EXPECT_NE(app.world().resource<State>().match, start);
    EXPECT_FALSE(app.world().resource<demo::Demo>().match_number);
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game {
namespace {

TEST(Program, WindowAndPacing) {
    const auto w = window_settings();
    EXPECT_EQ(w.title, "Vantreth / ZORV");
    EXPECT_EQ(w.width, 1540u);
    EXPECT_EQ(w.height, 980u);
    EXPECT_EQ(w.scale_factor, 1.0f);
    EXPECT_FALSE(w.scale_factor_override);
    EXPECT_EQ(w.min_width, 1280u);
    EXPECT_EQ(w.min_height, 800u);
    EXPECT_FALSE(w.max_width || w.max_height);
    EXPECT_TRUE(w.resizable);
    const auto pacing = frame_pacing();
    EXPECT_EQ(pacing.wait(true), std::chrono::nanoseconds{16'666'667});
    EXPECT_EQ(pacing.wait(false), std::chrono::nanoseconds{33'333'333});
}

}  // namespace
}  // namespace zorv_game

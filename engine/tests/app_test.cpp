/*
 * Runs small apps whose systems append lines to a shared log, then compares the whole list with
 * the expected one, so a system that runs too often, out of order or not at all fails the same
 * check. Most tests build a fresh App, register systems, call update and read the log back as a
 * resource. The plugin and resource tests write to a vector outside the app instead, so lines
 * recorded while the app is being destroyed can still be read. Misuse and stop signals end the
 * process, so those cases run in a child process as death tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/stop_signals.hpp"

namespace {

using namespace engine;

using Lines = std::vector<std::string>;

struct Log {
    Lines lines;
};
void note(ResMut<Log>& log, std::string line) { log->lines.push_back(std::move(line)); }

enum class Page : std::uint8_t { Title, Online, Replay };
struct Demo {
    bool on = false;
};
struct Marker {};
struct NextPage {
    std::optional<Page> page;
};
// The exchange takes the request and leaves it empty, so one request switches the page on one
// frame and not again on the next.
void switch_page(ResMut<NextPage> next, ResMut<Page> page) {
    if (next->page) page.set_if_neq(*std::exchange(next->page, std::nullopt));
}

bool match_page(Res<Page> page) { return *page == Page::Online || *page == Page::Replay; }
// Calls the other condition as a plain function, so exactly one of the two holds for a page: Title
// gives menus, Online and Replay give match_page.
bool menus(Res<Page> page) { return !match_page(page); }
bool demo_on(Res<Demo> demo) { return demo->on; }

void keys(ResMut<Log> log) { note(log, "keys"); }
void pointer(ResMut<Log> log) { note(log, "pointer"); }
void menu_a(ResMut<Log> log) { note(log, "menu_a"); }
void menu_b(ResMut<Log> log) { note(log, "menu_b"); }
void board(ResMut<Log> log) { note(log, "board"); }
void bot(ResMut<Log> log) { note(log, "bot"); }
void hover(ResMut<Log> log) { note(log, "hover"); }
void tooltip(ResMut<Log> log) { note(log, "tooltip"); }

// A recording app laid out like the game's frame: conditions on a single system, on a whole
// group and on one member of a set.
void lay_out(App& app, Page page, bool demo) {
    app.insert_resource(Page{page}).insert_resource(Demo{demo}).init_resource<Log>().init_resource<NextPage>();
    // switch_page has to stay in the first slot, since the conditions after it read the page it
    // wrote. The tooltip carries two conditions and needs both to hold.
    app.add_systems(Update, chain(switch_page,
                                  system(keys).run_if(match_page),
                                  pointer,
                                  chain(menu_a, menu_b).run_if(menus),
                                  chain(board, system(bot).run_if(demo_on)).run_if(match_page),
                                  unordered(hover, system(tooltip).run_if(demo_on).run_if(menus))));
}

struct GatingCase {
    Page page;
    bool demo;
    Lines expected;
};

TEST(App, ChainOrderFollowsRunConditions) {
    // Replay with the demo on, traced: match_page lets keys and board run and demo_on lets bot in,
    // while menus fails, which skips menu_a and menu_b as a group and keeps the tooltip out
    // although the demo is on.
    const GatingCase cases[] = {
        {Page::Title, false, {"pointer", "menu_a", "menu_b", "hover"}},
        {Page::Title, true, {"pointer", "menu_a", "menu_b", "hover", "tooltip"}},
        {Page::Online, false, {"keys", "pointer", "board", "hover"}},
        {Page::Replay, true, {"keys", "pointer", "board", "bot", "hover"}},
    };
    for (const auto& c : cases) {
        App app;
        lay_out(app, c.page, c.demo);
        app.update();
        EXPECT_EQ(app.world().resource<Log>().lines, c.expected)
            << static_cast<int>(c.page) << " demo " << c.demo;
    }
}

TEST(App, ConditionsAreEvaluatedWhenTheSlotIsReached) {
    // The page switch in the first slot decides the later groups in the same frame.
    App app;
    lay_out(app, Page::Title, false);
    // Requested before the update, so the app still starts the frame on Title. Conditions
    // evaluated up front would give pointer, menu_a, menu_b, hover instead.
    app.world().resource_mut<NextPage>()->page = Page::Online;
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines, (Lines{"keys", "pointer", "board", "hover"}));
}

TEST(App, LaterSlotsSeeCommandsOfEarlierOnes) {
    App app;
    app.init_resource<Log>();
    auto count = [](ResMut<Log> log, Query<Entity, With<Marker>> marked) {
        note(log, fmt::format("count {}", marked.count()));
    };
    // The first count sees one spawn. The count inside the unordered group already reads 2, so it
    // also sees the spawn listed before it in the same group. The last one reads 0, after the
    // despawns.
    app.add_systems(
        Update,
        chain([](Commands commands) { commands.spawn(Marker{}); },
              count,
              unordered([](Commands commands) { commands.spawn(Marker{}); }, count),
              [](Commands commands, Query<Entity, With<Marker>> marked) {
                  for (const Entity e : marked) commands.entity(e).despawn();
              },
              count));
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines, (Lines{"count 1", "count 2", "count 0"}));
}

// A plugin that records its build and each run of its systems. The vector behind the pointer must
// outlive the app.
struct Recorder {
    Lines* lines;
    std::string name;
    void build(App& app) const {
        lines->push_back("build " + name);
        // The captures copy the pointer and the name, so the systems do not depend on how long the
        // plugin object lives.
        app.add_systems(Startup, [lines = lines, name = name] { lines->push_back("startup " + name); });
        app.add_systems(Update, [lines = lines, name = name] { lines->push_back("update " + name); });
    }
};
// A distinct type with the same behaviour: adding Recorder itself twice stops the program, as the
// death test below checks.
struct Second : Recorder {};

TEST(App, PluginsBuildOnceThenStartupRunsOnceBeforeTheFirstFrame) {
    Lines lines;
    App app;
    app.add_plugins(Recorder{&lines, "a"}, Second{{&lines, "b"}});
    EXPECT_TRUE(app.has_plugin<Recorder>());
    app.update();
    app.update();
    // Both builds happen in add_plugins, before any update. The first update runs the startup pair
    // and then the update pair, the second only the update pair.
    EXPECT_EQ(lines, (Lines{"build a", "build b", "startup a", "startup b", "update a", "update b",
                            "update a", "update b"}));
}

void track(ResMut<Log> log) { note(log, "track"); }
void refresh(ResMut<Log> log) { note(log, "refresh"); }

TEST(App, SlotsOrderAfterNamedSystemsOfOtherPlugins) {
    App app;
    app.init_resource<Log>();
    // Added first, but placed after the systems it names, wherever they sit.
    app.add_systems(Update, system([](ResMut<Log> log) { note(log, "cue"); }).after(track));
    // Names a system by string before it is registered, so the order can only be settled once the
    // later registrations are in.
    app.add_systems(Update, system([](ResMut<Log> log) { note(log, "late"); }).after("panels"));
    app.add_systems(Update, chain(refresh, track));
    app.add_systems(Update, system([](ResMut<Log> log) { note(log, "panels"); }).named("panels"));
    // No system has this name. The constraint is no error and holds nothing back: the system still
    // runs, here last.
    app.add_systems(Update, system([](ResMut<Log> log) { note(log, "free"); }).after("nobody"));
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines,
              (Lines{"refresh", "track", "cue", "panels", "late", "free"}));
}

TEST(App, LocalStateBelongsToEachRegistration) {
    App app;
    app.init_resource<Log>();
    auto counter = [](ResMut<Log> log, Local<int> runs) { note(log, fmt::format("{}", ++*runs)); };
    // Both registrations share one lambda but not its counter, and the condition counts for
    // itself. It passes on frames 2 and 4, so the frames add "1", then "2" and "1", then "3", then
    // "4" and "2".
    app.add_systems(Update, chain(counter, system(counter).run_if([](Local<int> n) { return ++*n % 2 == 0; })));
    for (int i = 0; i < 4; ++i) app.update();
    EXPECT_EQ(app.world().resource<Log>().lines, (Lines{"1", "2", "1", "3", "4", "2"}));
}

// A system parameter made of other parameters. Params lists the same three types as the members,
// in the same order; keep the two in step when a member is added.
struct Panels {
    using Params = engine::Params<Res<Page>, Query<Entity, With<Marker>>, Local<int>>;
    Res<Page> page;
    Query<Entity, With<Marker>> marked;
    Local<int> rebuilds;
};

TEST(App, ParameterBundlesResolveTheirMembers) {
    App app;
    app.insert_resource(Page::Replay).init_resource<Log>();
    app.world().spawn(Marker{});
    app.add_systems(Update, [](ResMut<Log> log, Panels panels) {
        note(log, fmt::format("{} {} {}", static_cast<int>(*panels.page), panels.marked.count(),
                              ++*panels.rebuilds));
    });
    app.update();
    app.update();
    // Replay is the third enumerator, hence 2, and one marker was spawned. The last number rises
    // from 1 to 2 because the bundled Local keeps its value between updates.
    EXPECT_EQ(app.world().resource<Log>().lines, (Lines{"2 1 1", "2 1 2"}));
}

struct Ordered {
    // Must point at a live vector before the first Ordered is made, since the constructor writes
    // through it unchecked.
    static inline Lines* made = nullptr;
    std::string name;
    explicit Ordered(std::string n) : name(std::move(n)) { made->push_back("make " + name); }
    Ordered(Ordered&&) = default;
    Ordered& operator=(Ordered&&) = default;
    ~Ordered() {
        // Moving a resource must not add a drop line; this counts on the move leaving the old name
        // empty.
        if (!name.empty()) made->push_back("drop " + name);
    }
};
// Each N is a type of its own, so Slot<1> and Slot<2> are separate resources.
template <int N>
struct Slot : Ordered {
    Slot() : Ordered(fmt::format("{}", N)) {}
};

TEST(App, ResourcesInitOnceInsertReplacesAndDropInReverse) {
    Lines lines;
    Ordered::made = &lines;
    {
        // Destroyed at the end of this block, while lines still lives, so the drops are part of
        // the list checked below.
        App app;
        app.init_resource<Slot<1>>().init_resource<Slot<2>>().init_resource<Slot<1>>();
        // The changed name shows that the init on the next line keeps the existing value: a fresh
        // one would be called "2" and add another make line.
        app.world().resource_mut<Slot<2>>()->name = "2 kept";
        app.init_resource<Slot<2>>();
        EXPECT_EQ(app.world().resource<Slot<2>>().name, "2 kept");
        app.insert_resource(Page::Online).insert_resource(Page::Replay);
        EXPECT_EQ(app.world().resource<Page>(), Page::Replay);
    }
    EXPECT_EQ(lines, (Lines{"make 1", "make 2", "drop 2 kept", "drop 1"}));
    Ordered::made = nullptr;
}

TEST(App, RunStopsAtTheFirstExitWithItsStatus) {
    struct Cases {
        std::vector<AppExit> sent;
        AppExit expected;
    };
    // The second case writes success and then error 3 in the same frame and expects 3, so an
    // earlier success does not hide an error.
    const Cases cases[] = {
        {{AppExit::success()}, AppExit::success()},
        {{AppExit::success(), AppExit::error(3)}, AppExit{3}},
    };
    for (const auto& c : cases) {
        App app;
        app.add_systems(Update, [sent = c.sent](MessageWriter<AppExit> exit, Local<int> frame) {
            if (++*frame == 3) {
                for (const auto& e : sent) exit.write(e);
            }
        });
        int frames = 0;
        // Counting in Last shows that the frame which asks for the exit is still finished, and
        // that no fourth one starts.
        app.add_systems(Last, [&frames] { ++frames; });
        EXPECT_EQ(app.run(), c.expected);
        EXPECT_EQ(frames, 3);
    }
}

TEST(App, RunHandsTheLoopToTheRunner) {
    App app;
    int frames = 0;
    app.add_systems(Update, [&frames] { ++frames; });
    // The runner alone decides how many updates happen, and run returns its status unchanged.
    app.set_runner([](App& a) {
        a.update();
        a.update();
        return AppExit{7};
    });
    EXPECT_EQ(app.run().status, 7);
    EXPECT_EQ(frames, 2);
}

}  // namespace

namespace {

using namespace engine;

void a_system() {}
void b_system() {}

TEST(AppDeathTest, MisuseStopsTheProgramWithItsReason) {
    struct Case {
        const char* reason;
        void (*misuse)();
    };
    // The lambdas capture nothing, so they convert to the plain function pointers stored here. The
    // last case never calls update: the chain must be refused when it is added.
    const Case cases[] = {
        {"must exist before it is read", [] {
             App app;
             app.add_systems(Update, [](Res<Log>) {});
             app.update();
         }},
        {"was added twice", [] {
             Lines lines;
             App app;
             app.add_plugins(Recorder{&lines, "a"}, Recorder{&lines, "a"});
         }},
        {"in a cycle", [] {
             App app;
             app.add_systems(Update, system(a_system).after(b_system));
             app.add_systems(Update, system(b_system).after(a_system));
             app.update();
         }},
        {"added on its own", [] {
             App app;
             app.add_systems(Update, chain(system(a_system).after(b_system)));
         }},
    };
    // Each misuse runs in a child process, and the reason is matched as a pattern against what the
    // child prints to stderr.
    for (const auto& c : cases) EXPECT_DEATH(c.misuse(), c.reason) << c.reason;
}

// The frame that sees the signal still runs, as after a window's close, then the run succeeds.
[[noreturn]] void signal_on_the_second_frame(int signal) {
#ifndef _WIN32
    ::alarm(60);  // a runner that never ends is killed, which fails the test
#endif
    // Has to come before the raise: with the default action the signal would kill the child, and
    // it would not exit with code 0.
    catch_stop_signals();
    App app;
    int frames = 0;
    app.add_systems(Update, [&frames, signal] {
        if (++frames == 2) ::raise(signal);
    });
    const AppExit exit = app.run();
    // The signal is raised in frame 2 and frame 3 still runs in full, hence 3. The exit code is
    // all the parent checks.
    std::exit(exit.is_success() && frames == 3 ? 0 : 1);
}

TEST(AppDeathTest, AStopSignalEndsTheDefaultRunnerWithSuccess) {
    // This style starts the test binary afresh for the child instead of carrying on from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT})
        EXPECT_EXIT(signal_on_the_second_frame(signal), ::testing::ExitedWithCode(0), "") << signal;
}

}  // namespace

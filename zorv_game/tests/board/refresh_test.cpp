// The board refresh: what it rewrites and respawns frame by frame, the snapshot's equality,
// and the eligibility pulse.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets.hpp"
#include "placeholder_bank.hpp"
#include "engine/app.hpp"
#include "board/open_board.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Pos;

// A match screen's field without a window, built for `field` cells, showing `state`; counts
// face colour writes per frame. A marker child under each layer tells whether it was respawned.
struct Refreshing {
    engine::App app;
    engine::Entity field{};
    // Reset and recounted by the counting system in each update, so it holds the last frame's
    // writes, not a total.
    std::size_t face_writes = 0;

    struct Sentinel {};

    // Resources come first, because the startup system and the refresh read them. Both systems
    // capture `this`, so the object must stay where it was built for as long as `app` runs.
    explicit Refreshing(State state, rules::Size size = {8, 8}) {
        app.insert_resource(std::move(state));
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<engine::Assets<engine::Font>>();
        app.init_resource<Streams>();
        app.init_resource<Hover>();
        app.init_resource<AreaShown>();
        auto& world = app.world();
        // The placeholder images are written into the image assets, so that resource has to exist
        // before this line.
        world.insert_resource(placeholder_sprites(world.resource_mut<engine::Assets<engine::Image>>().write()));
        field = world.spawn(ui::Node{}, Battlefield{});
        app.add_systems(engine::Startup, [this, size](engine::Commands commands, engine::Res<Sprites> sprites) {
            engine::ChildSpawner spawner(commands, field);
            board_field(spawner, {}, *sprites, BoardShape{size, 0}, FieldVariant::MatchScreen, false);
        });
        // Chaining puts the counter after `refresh_board`, so it sees the writes of the same
        // frame.
        app.add_systems(engine::Update,
                        engine::chain(refresh_board, [this](engine::Query<engine::Entity, engine::Changed<ui::ImageNode>,
                                                                          engine::With<TileFace>> written) {
                            face_writes = 0;
                            for (auto e : written) (void)e, ++face_writes;
                        }));
        // Runs startup and the first refresh, so a test begins with a built board and its layers
        // in place.
        app.update();
    }

    engine::World& world() { return app.world(); }
    // Asking for write access marks the state changed even when the caller assigns nothing; some
    // tests call it for that alone.
    State& state() { return world().resource_mut<State>().write(); }
    void hover(std::optional<Pos> cell) { world().resource_mut<Hover>().write().cell = cell; }

    // The first entity holding `Layer`. One must exist, which the update in the constructor sees
    // to.
    template <class Layer>
    engine::Entity layer() {
        const auto& e = world().storage<Layer>().entities();
        return e.front();
    }
    // Puts a marker child under both layers.
    void mark() {
        for (const engine::Entity layer : {this->layer<BoardDynamic>(), this->layer<HoverDynamic>()})
            world().add_child(layer, world().spawn(Sentinel{}));
    }
    // True when no marker is left under the layer, so it means something only after `mark()`. A
    // rebuild replaces the layer's children and the marker goes with them.
    template <class Layer>
    bool respawned() {
        for (const engine::Entity c : world().children(layer<Layer>()))
            if (world().has<Sentinel>(c)) return false;
        return true;
    }
};

TEST(RefreshBoard, RespawnsOnlyWhatChanged) {
    // The hover is set and one frame run before marking, so the first change measured is the
    // pointer's move and not its arrival.
    Refreshing r(testing::showing(testing::deployed()));
    r.hover(Pos{1, 1});
    r.app.update();

    // The pointer moves: only the hover layer is rebuilt, the colours are rewritten.
    r.mark();
    r.hover(Pos{2, 1});
    r.app.update();
    EXPECT_TRUE(r.respawned<HoverDynamic>());
    EXPECT_FALSE(r.respawned<BoardDynamic>());
    // One write for each face of the 8 x 8 field.
    EXPECT_EQ(r.face_writes, 64u);

    // Nothing changed: nothing is touched.
    r.mark();
    r.app.update();
    EXPECT_FALSE(r.respawned<HoverDynamic>());
    EXPECT_FALSE(r.respawned<BoardDynamic>());
    EXPECT_EQ(r.face_writes, 0u);

    // A changed state with an equal snapshot and the same hover rewrites nothing either.
    r.state();
    // The state was taken for writing just above without a new value, so the refresh must compare
    // snapshots and not rely on the change mark.
    r.app.update();
    EXPECT_EQ(r.face_writes, 0u);

    // A different snapshot respawns both layers.
    r.mark();
    // An open menu is part of the snapshot, so this one flag is enough to make it differ.
    r.state().menu_open = true;
    r.app.update();
    EXPECT_TRUE(r.respawned<BoardDynamic>());
    EXPECT_TRUE(r.respawned<HoverDynamic>());
}

TEST(RefreshBoard, ANewScreenForcesAFullRebuild) {
    Refreshing r(testing::showing(testing::deployed()));
    r.app.update();
    r.mark();
    // The snapshot stays equal here; the newly spawned screen root is what must force the rebuild.
    r.world().spawn(title::ScreenRoot{});
    r.state();  // the same state, marked changed
    r.app.update();
    EXPECT_TRUE(r.respawned<BoardDynamic>());
}

TEST(RefreshBoard, AStagedVolleyRecoloursEveryFrameAndRebuildsAtItsMoments) {
    // Robot 0 fires north at robot 3 on an open 6 x 6 board.
    State s = testing::showing(testing::open_board(rules::Kind::Cannon, {1, 4}, Pos{1, 1}));
    s.match.phase = rules::Phase::Resolving;
    s.match.actions = {{rules::Unit::robot(0), rules::Ability::lane(rules::Direction::North), std::nullopt}};
    // The field has to be 6 x 6 like the open board, which gives the 36 writes expected per frame.
    Refreshing r(std::move(s), {6, 6});
    // Resolving the queued shot is what stages the volley and sets the step timer that the loop
    // below walks through.
    r.state().resolve_next();
    ASSERT_TRUE(r.state().volley);
    r.app.update();
    // Read after a refresh, so the first comparison in the loop starts from the moments already on
    // screen.
    std::uint32_t moments = combat::moments_passed(r.world().resource<State>());
    // The duration counts nanoseconds; 1e-9 turns it into seconds.
    const float end = r.world().resource<State>().step_timer.duration().count() * 1e-9f;
    int rebuilt = 0, advanced = 0;
    for (float t = 0.02f; t < end; t += 0.02f) {
        // Marked again on each pass, since a rebuild in the previous one would have removed the
        // markers.
        r.mark();
        // The timer is set directly, so the sampled times don't depend on how long a frame takes.
        r.state().step_timer.set_elapsed(engine::from_seconds(t));
        r.app.update();
        EXPECT_EQ(r.face_writes, 36u) << t;
        const std::uint32_t now = combat::moments_passed(r.world().resource<State>());
        // The layer is rebuilt exactly in the frames where the number of passed moments changed;
        // in the others just the colours are rewritten.
        EXPECT_EQ(r.respawned<BoardDynamic>(), now != moments) << t;
        rebuilt += r.respawned<BoardDynamic>();
        advanced += now != moments;
        moments = now;
    }
    // Without one moment inside the sampled time, the equality below would hold as 0 = 0.
    EXPECT_GT(advanced, 0);
    EXPECT_EQ(rebuilt, advanced);
}

TEST(RefreshBoard, ASmallerMatchOnALargerFieldColoursOnlyItsCells) {
    State s = testing::showing(testing::deployed());  // 8 x 8
    // 100 faces for a match of 64 cells: the 36 with x or y of 8 or 9 belong to no cell of the
    // match.
    Refreshing r(std::move(s), {10, 10});
    std::size_t inside = 0, outside = 0;
    const ui::Color unset{0.25f, 0.5f, 0.75f, 1.0f};
    const auto faces = r.world().storage<TileFace>().entities();
    // Painting each face first makes an untouched one recognisable: it still has this colour after
    // the refresh.
    for (const auto e : faces) r.world().get_mut<ui::ImageNode>(e).write().tint = unset;
    // A hover change is needed, because an equal snapshot with the same hover writes no colours.
    r.hover(Pos{0, 0});
    r.app.update();
    for (const auto e : faces) {
        const TileFace cell = *r.world().get<TileFace>(e);
        const ui::ImageNode& image = *r.world().get<ui::ImageNode>(e);
        const bool on = cell.x < 8 && cell.y < 8;
        (on ? inside : outside) += 1;
        // The hovered {0, 0} is held to the default face too, so hovering must not alter the face
        // colour.
        if (on)
            EXPECT_EQ(image.tint, TileStyle{}.face) << int(cell.x) << "," << int(cell.y);
        else
            EXPECT_EQ(image.tint, unset) << int(cell.x) << "," << int(cell.y);
    }
    EXPECT_EQ(inside, 64u);
    EXPECT_EQ(outside, 36u);
}

TEST(RefreshBoard, AimingClearsTheMoveReach) {
    State s = testing::showing(testing::deployed());
    s.select(testing::first_free(s.match));
    const auto moving = selected_reach(s);
    EXPECT_TRUE(std::find(moving.begin(), moving.end(), true) != moving.end());
    s.attack_mode = true;
    const auto aiming = selected_reach(s);
    // The grid keeps its 64 entries, all false, so a reader indexing by cell needs no special
    // case.
    EXPECT_EQ(aiming, std::vector<bool>(64, false));
}

TEST(UiSnapshot, OnlineFlagsByTurnByteAndUnsentCommands) {
    using online::MatchJob;
    struct Case {
        // The command already sent. Pass makes the player busy, ready makes them ready, and
        // watched does neither.
        std::optional<MatchJob> sent;
        // Commands not yet sent count like the sent one, and the whole list is looked at: watched
        // alone leaves the player free, but watched followed by undo makes them busy.
        std::vector<MatchJob> pending;
        // Puts the player's own id, "p1", in the match's ready list, which must give
        // `online_ready` with no command at all.
        bool me_ready;
        bool busy, ready;
    };
    const Case kCases[] = {
        {std::nullopt, {}, false, false, false},
        {MatchJob::pass(), {}, false, true, false},                 // turn byte 2
        {MatchJob::ready(std::nullopt), {}, false, false, true},    // turn byte 6
        {MatchJob::watched(), {}, false, false, false},             // turn byte 7
        {std::nullopt, {MatchJob::ready(std::nullopt)}, false, false, true},
        {std::nullopt, {MatchJob::watched()}, false, false, false},
        {std::nullopt, {MatchJob::watched(), MatchJob::undo()}, false, true, false},
        {std::nullopt, {}, true, false, true},
    };
    for (const Case& c : kCases) {
        State s;
        s.online = online::OnlineMatch{};
        s.online->sent = c.sent;
        s.online->pending = c.pending;
        s.online->me = "p1";
        if (c.me_ready) s.online->ready = {"p0", "p1"};
        const UiSnapshot u = UiSnapshot::from_state(s);
        EXPECT_EQ(u.online_busy, c.busy) << c.pending.size();
        EXPECT_EQ(u.online_ready, c.ready) << c.pending.size();
    }
    const State offline;
    EXPECT_FALSE(UiSnapshot::from_state(offline).online_busy);
    EXPECT_EQ(UiSnapshot::from_state(offline), UiSnapshot::from_state(State{}));  // absent fields compare equal
    State coins = offline;
    coins.online = online::OnlineMatch{};
    coins.online->coins = 40;
    EXPECT_NE(UiSnapshot::from_state(coins), UiSnapshot::from_state(offline));
}

// The pulse over one frame at clock t.
struct Pulse {
    engine::App app;
    engine::Entity figure{};

    // Builds a bare board of one face and one outline per cell with no field builder, then runs
    // the pulse once.
    explicit Pulse(State state, float t) {
        app.insert_resource(std::move(state));
        // A zero time step keeps the update from moving the clock, so the pulse is computed at
        // exactly `t`.
        app.insert_resource(engine::TimeStep{engine::Duration{0}});
        app.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(t));
        const auto& s = app.world().resource<State>();
        for (std::int8_t y = 0; y < s.match.size.height; ++y)
            for (std::int8_t x = 0; x < s.match.size.width; ++x) {
                app.world().spawn(TileFace{{x, y}}, ui::ImageNode{});
                app.world().spawn(TileOutline{{x, y}}, ui::ImageNode{});
            }
        figure = app.world().spawn(Eligible{}, ui::UiTransform{});
        app.add_systems(engine::Update, engine::chain(animate_eligible));
        app.update();
    }
    template <class C>
    std::size_t tinted() {
        // An image counts as tinted when it differs from a fresh node's tint, so all of them must
        // start with the default one.
        std::size_t n = 0;
        for (const auto e : app.world().storage<C>().entities()) n += app.world().get<ui::ImageNode>(e)->tint != ui::ImageNode{}.tint;
        return n;
    }
    // Upwards is negative, so a hop is zero or less.
    float hop() { return app.world().get<ui::UiTransform>(figure)->translation.y; }
};

TEST(AnimateEligible, PulsesTheCommandableRobots) {
    State s = testing::showing(testing::deployed());
    std::size_t commandable = 0;
    // A commandable robot that isn't on the board has no tile to pulse, so it is left out of the
    // count.
    for (std::size_t i = 0; i < s.match.robots.size(); ++i) commandable += s.match.can_command(i) && s.match.robots[i].position;
    ASSERT_GT(commandable, 0u);

    Pulse free(s, 0.3f);
    EXPECT_EQ(free.tinted<TileOutline>(), commandable);
    EXPECT_EQ(free.tinted<TileFace>(), commandable);
    // At 0.3 s the angle is 0.96, its sine about 0.82, and the figure stands about 4.1 above its
    // rest position.
    EXPECT_FLOAT_EQ(free.hop(), -5.0f * std::abs(std::sin(3.2f * 0.3f)));

    State selected = s;
    selected.select(testing::first_free(selected.match));
    Pulse chosen(selected, 0.3f);
    EXPECT_EQ(chosen.tinted<TileOutline>(), commandable - 1);  // not the selected one
    // Once a robot is selected the others keep just their outline pulse; no face is tinted.
    EXPECT_EQ(chosen.tinted<TileFace>(), 0u);

    // The times cover rest at 0, about the peak at 0.49 (angle 1.57), nearly rest again at 0.98
    // (3.14) and a point in the second hop. The absolute sine keeps the figure from dipping below
    // its rest position.
    for (const float t : {0.0f, 0.49f, 0.98f, 1.5f}) {
        Pulse at(s, t);
        EXPECT_LE(at.hop(), 0.0f);
        EXPECT_GE(at.hop(), -5.0f);
    }
}

// Off the player's turn (here the computer's) no tile pulses, and none is even taken for
// writing: a board at rest leaves its images alone.
TEST(AnimateEligible, OffThePlayersTurnNoTileIsTouched) {
    State s = testing::showing(testing::deployed());
    // Handing the active team to the computer is enough to end the player's turn; the assertion
    // below confirms it.
    s.autoplay.flags[s.match.active_team()] = true;
    ASSERT_FALSE(s.player_turn());
    Pulse p(s, 0.3f);
    // Write access to the images would raise this counter even if the same tint were written back,
    // so equality after another frame shows that none was taken.
    const std::uint64_t lent = p.app.world().storage<ui::ImageNode>().generation();
    p.app.update();
    EXPECT_EQ(p.tinted<TileOutline>(), 0u);
    EXPECT_EQ(p.tinted<TileFace>(), 0u);
    EXPECT_EQ(p.app.world().storage<ui::ImageNode>().generation(), lent);
}

TEST(AnimateEligible, NothingPulsesWhileAQueuedActionIsInspected) {
    State s = testing::showing(testing::deployed());
    const std::size_t robot = testing::first_free(s.match);
    // The robot's order is queued and the robot then focused, which together make it an inspected
    // action.
    s.match.actions.push_back({rules::Unit::robot(robot), rules::Ability::lane(rules::Direction::North), std::nullopt});
    s.focused = rules::Unit::robot(robot);
    Pulse p(s, 0.3f);
    EXPECT_EQ(p.tinted<TileOutline>(), 0u);
    EXPECT_EQ(p.tinted<TileFace>(), 0u);
    EXPECT_EQ(p.hop(), 0.0f);
}

}  // namespace
}  // namespace zorv_game::screen

// Board trackers over frames: the match key, the messages they raise and the nodes they spawn;
// flare playback and expiry; the queue slide and the raised bob.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "placeholder_bank.hpp"
#include "board/open_board.hpp"
#include "match_fixture.hpp"
#include "engine/app.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/hud/queue.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/trackers.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Pos;

// The trackers of the match group over one state, frame by frame, on a stopped clock.
struct Tracking {
    engine::App app;
    engine::Entity layer{}, viewport{};
    // Running totals over every frame of the fixture, never reset. A second update that raises
    // nothing leaves them as they were, which is how the redeploy test shows that a slot counts
    // once.
    std::size_t holds = 0, caught = 0, cleared = 0, picked = 0, flags = 0, redeployed = 0;

    // State is taken by value, so one prepared state can serve several fixtures. The counting
    // system captures this, so a Tracking must stay where it was built; after a copy or move the
    // system would still write to the old object.
    explicit Tracking(State state, bool with_layer = true) {
        app.insert_resource(engine::TimeStep{engine::Duration{0}});
        app.insert_resource(std::move(state));
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<engine::Assets<engine::Font>>();
        auto& w = app.world();
        w.insert_resource(placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write()));
        app.add_message<HoldCleared>().add_message<BurnCaught>().add_message<BurnCleared>();
        app.add_message<ItemPickedUp>().add_message<RobotRedeployed>().add_message<FlagScored>();
        if (with_layer) layer = w.spawn(ui::Node{}, PickupLayer{});
        viewport = w.spawn(ui::Node{}, BoardViewport{});
        // The chain runs the reader after all five trackers, so a message raised in a frame is
        // counted in the same update. The trackers themselves are unordered: none may rely on
        // another having run first.
        app.add_systems(engine::Update,
                        engine::chain(engine::unordered(track_holds, track_burns, track_pickups, track_redeploys, track_scores),
                                      [this](engine::MessageReader<HoldCleared> h, engine::MessageReader<BurnCaught> c,
                                             engine::MessageReader<BurnCleared> d, engine::MessageReader<ItemPickedUp> p,
                                             engine::MessageReader<FlagScored> f, engine::MessageReader<RobotRedeployed> r) {
                                          holds += h.read().size(), caught += c.read().size(), cleared += d.read().size();
                                          picked += p.read().size(), flags += f.read().size(), redeployed += r.read().size();
                                      }));
        // This frame lets the trackers see the starting state. A test then edits state() and
        // updates once more, and whatever is raised comes from the difference between the two
        // frames.
        app.update();
    }
    State& state() { return app.world().resource_mut<State>().write(); }
    std::vector<engine::Entity> under(engine::Entity e) {
        const auto c = app.world().children(e);
        return {c.begin(), c.end()};
    }
};

// Robot 0 stands on (1, 1) and robot 3 on (4, 4). The flare, volley and redeploy tests below use
// these cells as plain numbers, so moving a robot here means changing them too.
State two_robots(rules::Mode mode = rules::Mode::Elimination) {
    State s = testing::showing(testing::open_board(rules::Kind::Cannon, {1, 1}, Pos{4, 4}));
    s.match.mode = mode;
    s.match.scores.assign(s.match.turns.size(), 0);
    return s;
}

// Each pass alters one part of the match key (number, takes or jumps) together with three changes
// that would otherwise raise a message: a hold ends, an item vanishes and a score goes from 0 to
// 2. With a new key the trackers must take the new state as a fresh start and stay silent.
TEST(Trackers, ANewMatchAResyncOrAReplayJumpRaisesNothing) {
    for (int change = 0; change < 3; ++change) {
        State s = two_robots(rules::Mode::CaptureTheFlag);
        s.match.robots[0].debuff = rules::Debuff::Frozen;
        s.match.items.push_back(rules::Item{rules::ItemKind{}, Pos{2, 2}});
        if (change == 1) s.online = online::OnlineMatch{};
        if (change == 2) s.playback = replay::Playback{.states = {s.match}};
        Tracking t(s);
        State& next = t.state();
        next.match.robots[0].debuff.reset();
        next.match.items.clear();
        next.match.scores[0] = 2;
        if (change == 0) next.number += 1;
        if (change == 1) next.online->takes += 1;
        if (change == 2) next.playback->jumps += 1;
        t.app.update();
        EXPECT_EQ(t.holds + t.picked + t.flags, 0u) << change;
        EXPECT_TRUE(t.under(t.layer).empty()) << change;
    }
}

TEST(Trackers, ScoresRaiseAPopUpPerRisenSquad) {
    Tracking t(two_robots(rules::Mode::CaptureTheFlag));
    t.state().names = {"Ada", ""};
    t.state().match.settings.score_to_win = 5;
    // Both squads rise from 0. The second gains three points at once and still gets one message
    // and one pop-up, so flags is 2 rather than 4.
    t.state().match.scores = {1, 3};
    t.app.update();
    EXPECT_EQ(t.flags, 2u);
    const auto popups = t.under(t.viewport);
    ASSERT_EQ(popups.size(), 2u);
    // Pop-ups of the same frame stack downwards 52 pixels apart: 18 for the first, 18 + 52 = 70
    // for the second.
    EXPECT_EQ(t.app.world().get<ui::Node>(popups[0])->inset.top, engine::layout::px(18.0f));
    EXPECT_EQ(t.app.world().get<ui::Node>(popups[1])->inset.top, engine::layout::px(70.0f));
    const auto panel = t.under(popups[1]).at(0);
    const auto texts = t.under(panel);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(t.app.world().get<ui::Text>(texts[0])->spans.at(0).text, "SQUAD 2 SCORES");
    EXPECT_EQ(t.app.world().get<ui::Text>(texts[1])->spans.at(0).text, "3 / 5");
    EXPECT_EQ(t.app.world().get<ui::Text>(t.under(t.under(popups[0]).at(0)).at(0))->spans.at(0).text, "Ada SCORES");

    // Without a score to win the score stands alone; an elimination match raises nothing.
    Tracking plain(two_robots());
    plain.state().match.settings.score_to_win.reset();
    plain.state().match.scores = {0, 3};
    plain.app.update();
    EXPECT_EQ(plain.flags, 0u);
    const auto popup = plain.under(plain.viewport).at(0);
    EXPECT_EQ(plain.app.world().get<ui::Text>(plain.under(plain.under(popup).at(0)).at(1))->spans.at(0).text, "3");
}

TEST(Trackers, HoldsEndWithAFlareAboveTheCell) {
    for (const rules::Debuff held : {rules::Debuff::Frozen, rules::Debuff::Paralyzed}) {
        State s = two_robots();
        s.match.robots[0].debuff = held;
        Tracking t(s);
        t.state().match.robots[0].debuff.reset();
        t.app.update();
        EXPECT_EQ(t.holds, 1u);
        const auto flares = t.under(t.layer);
        ASSERT_EQ(flares.size(), 1u);
        const auto& effects = t.app.world().resource<Sprites>().effects;
        const auto& book = held == rules::Debuff::Frozen ? effects.thaw : effects.discharge;
        EXPECT_EQ(t.app.world().get<Flare>(flares[0])->frames, book.frames);
        const ui::Node& node = *t.app.world().get<ui::Node>(flares[0]);
        const ui::Vec2 c = cell_centre(1, 1);
        // The flare is centred 5 pixels above the middle of the cell, and top is its upper edge,
        // hence the further half of its size. A 40-pixel book would sit at c.y - 25.
        EXPECT_EQ(node.inset.top, engine::layout::px(c.y - 5.0f - book.size / 2.0f));
        EXPECT_EQ(t.app.world().get<Expires>(flares[0])->lifetime, 0.5f);
    }
}

TEST(Trackers, WithoutALayerHoldsRaiseNothingAndPickupsStillDo) {
    State s = two_robots();
    s.match.robots[0].debuff = rules::Debuff::Frozen;
    s.match.items.push_back(rules::Item{rules::ItemKind::care_package(false, 2), Pos{2, 2}});
    Tracking t(s, false);
    t.state().match.robots[0].debuff.reset();
    t.state().match.items.clear();
    t.app.update();
    EXPECT_EQ(t.holds, 0u);
    EXPECT_EQ(t.picked, 1u);

    // The fixture above worked on its own copy, so s still holds the item and the frozen robot.
    // The debuff is left on this time, so no thaw flare adds to the count of nodes.
    Tracking shown(s);
    shown.state().match.items.clear();
    shown.app.update();
    EXPECT_EQ(shown.under(shown.layer).size(), 2u);  // the sparkle and the repair flare
}

// Moves the stopped clock on from `at` to t seconds and runs one frame there.
void run_to(engine::App& app, float& at, float t) {
    // The fixed time step is zero, so this is the only thing that moves the clock. Only the
    // difference is added, which is why at must hold the present time and the calls must go
    // forward: from 0.1 to 0.13 adds 0.03 seconds.
    app.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(t - at));
    at = t;
    app.update();
}

// A staged volley of robot 3 that strikes robot 0 and lays fire on the given cell.
combat::Volley volley_on_robot_0(Pos fire, bool shatters) {
    rules::AttackEvent e;
    e.attacker = rules::Unit::robot(3);
    e.attacker_team = 1;
    e.origin = {4, 4};
    e.target = {1, 1};
    e.struck = rules::Piece::robot(0);
    e.damage = 1;
    e.ice_broken = shatters;
    e.laid = rules::LaidEffect{rules::EffectKind::Fire, {fire}};
    combat::Volley v;
    v.attacker = rules::Unit::robot(3);
    v.kind = rules::UnitKind::of(rules::Kind::Torch);
    v.team = 1;
    v.origin = {4, 4};
    v.strikes = {e};
    return v;
}

// The frames of every flare under the layer, in spawn order.
std::vector<std::vector<ImageHandle>> flares_of(Tracking& t) {
    std::vector<std::vector<ImageHandle>> out;
    for (const auto e : t.under(t.layer))
        if (const auto* flare = t.app.world().get<Flare>(e)) out.push_back(flare->frames);
    return out;
}

// Book is a pointer to a member of EffectArt, so the table can name a flipbook before any sprite
// bank exists; the frames are looked up in each fixture's own bank afterwards. Every case starts a
// new fixture, so no count carries over.
TEST(Trackers, BurnsCaughtAndCleared) {
    using Book = combat::Flipbook combat::EffectArt::*;
    struct Case {
        const char* name;
        bool burning_before;
        std::function<void(State&)> change;
        std::size_t caught, cleared;
        std::vector<Book> flares;
    };
    const Case kCases[] = {
        {"catches fire on a cell the attack sets alight", false,
         [](State& s) {
             s.match.robots[0].debuff = rules::Debuff::Burn;
             // The fire is laid on (1, 1), the very cell robot 0 stands on, so the burn that comes
             // with it raises no message and no flare.
             s.volley = volley_on_robot_0({1, 1}, false);
         },
         0, 0, {}},
        {"catches fire elsewhere", false,
         [](State& s) {
             s.match.robots[0].debuff = rules::Debuff::Burn;
             // The fire lies on (2, 2) while the robot stays on (1, 1), so its own cell does not
             // account for the burn and it counts as caught.
             s.volley = volley_on_robot_0({2, 2}, false);
         },
         1, 0, {&combat::EffectArt::ignite}},
        {"stops burning on its cell", true, [](State& s) { s.match.robots[0].debuff.reset(); }, 0, 1,
         {&combat::EffectArt::douse, &combat::EffectArt::steam}},
        {"dies while burning", true, [](State& s) { s.match.robots[0].hp = 0; }, 0, 0, {}},
        {"leaves the board while burning", true, [](State& s) { s.match.robots[0].position.reset(); }, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        State s = two_robots();
        if (c.burning_before) s.match.robots[0].debuff = rules::Debuff::Burn;
        Tracking t(s);
        c.change(t.state());
        t.app.update();
        EXPECT_EQ(t.caught, c.caught) << c.name;
        EXPECT_EQ(t.cleared, c.cleared) << c.name;
        std::vector<std::vector<ImageHandle>> expected;
        for (const Book book : c.flares) expected.push_back((t.app.world().resource<Sprites>().effects.*book).frames);
        EXPECT_EQ(flares_of(t), expected) << c.name;
    }
}

// The same hold ends in both passes; only ice_broken in the staged strike differs. The fire is
// laid on (5, 5), away from both robots, so it has no part in the result.
TEST(Trackers, IceThatShattersInTheStagedAttackRaisesNoThaw) {
    for (const bool shatters : {true, false}) {
        State s = two_robots();
        s.match.robots[0].debuff = rules::Debuff::Frozen;
        Tracking t(s);
        t.state().match.robots[0].debuff.reset();
        t.state().volley = volley_on_robot_0({5, 5}, shatters);
        t.app.update();
        EXPECT_EQ(t.holds, shatters ? 0u : 1u) << shatters;
        EXPECT_EQ(t.under(t.layer).size(), shatters ? 0u : 1u) << shatters;
    }
}

TEST(Trackers, ARedeploySparklesAboveTheRobotsLiveCell) {
    Tracking t(two_robots());
    t.state().match.commands = {rules::CommandSlot{.robot = 3, .redeploy = true}};
    t.app.update();
    EXPECT_EQ(t.redeployed, 1u);
    const auto nodes = t.under(t.layer);
    ASSERT_EQ(nodes.size(), 1u);
    const auto& w = t.app.world();
    EXPECT_TRUE(w.has<PickupSparkle>(nodes[0]));
    const float side = w.resource<Sprites>().effects.pickup.size;
    const ui::Vec2 c = cell_centre(4, 4);
    EXPECT_EQ(w.get<ui::Node>(nodes[0])->inset.left, engine::layout::px(c.x - side / 2.0f));
    // Half the side turns the centre into the node's corner, and the sparkle is raised 24 pixels
    // over the centre of (4, 4), the cell robot 3 stands on.
    EXPECT_EQ(w.get<ui::Node>(nodes[0])->inset.top, engine::layout::px(c.y - 24.0f - side / 2.0f));

    // The same slot the next frame is no new redeploy; without a layer the message still comes.
    t.app.update();
    EXPECT_EQ(t.redeployed, 1u);
    Tracking bare(two_robots(), false);
    bare.state().match.commands = {rules::CommandSlot{.robot = 3, .redeploy = true}};
    bare.app.update();
    EXPECT_EQ(bare.redeployed, 1u);
}

TEST(Sparkles, PlayTheirFramesOnceOverHalfASecond) {
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{0}});
    app.init_resource<engine::Assets<engine::Image>>();
    auto& w = app.world();
    w.insert_resource(placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write()));
    const auto frames = w.resource<Sprites>().effects.pickup.frames;
    // The frame numbers in kSteps assume four frames of 0.125 seconds each, so a bank with another
    // count stops the test here.
    ASSERT_EQ(frames.size(), 4u);
    const auto layer = w.spawn(ui::Node{});
    {
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        spawn_sparkle(commands, layer, 0.0f, w.resource<Sprites>().effects.pickup, 2, 1, 10.0f);
        spawn_sparkle(commands, layer, 0.0f, w.resource<Sprites>().effects.pickup, 2, 1, 10.0f);
        // The spawns are only recorded until apply runs, so the children of the layer can be read
        // only after it.
        queue.apply(w);
    }
    const auto sparkle = w.children(layer)[0];
    const auto lingering = w.children(layer)[1];
    w.get_mut<Expires>(lingering).write().lifetime = 1.0f;  // plays over 0.5 s whatever it lives for
    app.add_systems(engine::Update, engine::chain(animate_pickups, expire));
    struct Step { float t; std::optional<std::size_t> frame; std::size_t lingering; };
    // At 0.125 seconds a frame, 0.13 falls in frame 1, 0.3 / 0.125 = 2.4 in frame 2 and 0.49 /
    // 0.125 = 3.92 in frame 3. The lingering sparkle holds frame 3 after 0.5 instead of starting
    // again or running past the end.
    const Step kSteps[] = {{0.1f, 0, 0}, {0.13f, 1, 1}, {0.3f, 2, 2}, {0.49f, 3, 3}, {0.5f, std::nullopt, 3}, {0.9f, std::nullopt, 3}};
    float at = 0.0f;
    for (const Step step : kSteps) {
        run_to(app, at, step.t);
        if (step.frame) {
            ASSERT_TRUE(w.contains(sparkle)) << step.t;
            EXPECT_EQ(w.get<ui::ImageNode>(sparkle)->image, frames[*step.frame]) << step.t;
        } else {
            EXPECT_FALSE(w.contains(sparkle)) << step.t;
        }
        ASSERT_TRUE(w.contains(lingering)) << step.t;
        EXPECT_EQ(w.get<ui::ImageNode>(lingering)->image, frames[step.lingering]) << step.t;
    }
}

TEST(Flares, PlayOnceOverTheirLifetimeAndExpire) {
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{0}});
    app.init_resource<engine::Assets<engine::Image>>();
    app.init_resource<engine::Assets<engine::Font>>();
    auto& w = app.world();
    w.insert_resource(placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write()));
    combat::Flipbook book;
    // Handles are numbered from 1, so the frame at index 0 is ImageHandle{1} and kSteps names each
    // picture by that number.
    for (std::uint32_t i = 1; i <= 6; ++i) book.frames.push_back(ImageHandle{i});
    book.size = 40.0f;
    const auto layer = w.spawn(ui::Node{});
    {
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        spawn_flare(commands, layer, 0.0f, book, 0.0f, 0.0f, 0.6f);
        queue.apply(w);
    }
    const auto flare = w.children(layer).front();
    const auto child = w.spawn(ui::Node{});
    w.add_child(flare, child);
    app.add_systems(engine::Update, engine::chain(animate_flares, expire));
    struct Step { float t; std::optional<std::uint32_t> frame; };
    // Six frames over 0.6 seconds give 0.1 each: 0.099 is still the first, 0.5 starts the sixth,
    // and at 0.6 the lifetime is reached and the flare is gone.
    const Step kSteps[] = {{0.05f, 1}, {0.099f, 1}, {0.5f, 6}, {0.59f, 6}, {0.6f, std::nullopt}};
    float at = 0.0f;
    for (const Step step : kSteps) {
        run_to(app, at, step.t);
        if (step.frame) {
            ASSERT_TRUE(w.contains(flare)) << step.t;
            EXPECT_EQ(w.get<ui::ImageNode>(flare)->image, ImageHandle{*step.frame}) << step.t;
        } else {
            EXPECT_FALSE(w.contains(flare));
            EXPECT_FALSE(w.contains(child));  // gone with its children
        }
    }
}

TEST(QueueSlide, CardsEaseInFromOnePitchLeft) {
    State s = two_robots();
    s.match.order.assign(4, 0);
    s.match.actions.assign(4, rules::QueuedAction{});
    EXPECT_EQ(hud::queue_geometry(s.match, 0.0f, std::nullopt), (hud::CardGeometry{193.0f, 6.0f, 100.0f, 0}));
    // No system here ticks this timer; the test moves it by hand from its start to its end, which
    // are the two ends of the slide.
    s.order_timer = engine::Timer::from_seconds(0.28f, engine::TimerMode::Once);
    engine::App app;
    app.insert_resource(std::move(s));
    app.insert_resource(hud::StripWidth{0.0f});
    const auto card = app.world().spawn(ui::Node{}, ActionCard{});
    app.add_systems(engine::Update, engine::chain(slide_action_queue));
    app.update();
    // One pitch is 193 + 6 = 199, from the first two numbers of the geometry checked above, so a
    // card at the start of its slide stands 199 pixels left of its place.
    EXPECT_EQ(app.world().get<ui::Node>(card)->inset.left, engine::layout::px(-199.0f));
    app.world().resource_mut<State>().write().order_timer->set_elapsed(engine::from_seconds(0.28f));
    app.update();
    EXPECT_EQ(app.world().get<ui::Node>(card)->inset.left, engine::layout::px(0.0f));
}

TEST(RaisedBob, FloatsBetweenTwelveAndSixteenPixels) {
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{0}});
    const auto node = app.world().spawn(ui::UiTransform{}, Raised{});
    app.add_systems(engine::Update, engine::chain(bob_raised));
    float low = 0.0f, high = -100.0f;
    // Sixty steps of 0.05 make three seconds of samples. The peaks may fall between two samples,
    // so the last checks ask only for coming within half a pixel of -16 and -12.
    for (int i = 0; i < 60; ++i) {
        app.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(0.05));
        app.update();
        const float y = app.world().get<ui::UiTransform>(node)->translation.y;
        low = std::min(low, y), high = std::max(high, y);
    }
    EXPECT_GE(low, -16.0f);
    EXPECT_LE(high, -12.0f);
    EXPECT_LT(low, -15.5f);
    EXPECT_GT(high, -12.5f);
}

}  // namespace
}  // namespace zorv_game::screen

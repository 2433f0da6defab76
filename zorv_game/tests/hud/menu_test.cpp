// The match bar and the in-match menu for each origin of a match, laid out without a window.

#include "zorv_game/screen/hud/menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_fixture.hpp"
#include "match_fixture.hpp"
#include "navigation_resources.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using testing::UiHarness;

// A button as the tests compare it: its label and the kind of its action, without any value the
// action carries. The defaulted equality lets whole lists be compared at once, order included.
struct Item {
    std::string label;
    ActionVariant action;
    friend bool operator==(const Item&, const Item&) = default;
};

// Builds the menu for one State and reads it back. The origin flags are passed beside the State
// because match_menu takes them as arguments of their own, so a test has to keep the two in
// agreement.
struct Menu {
    UiHarness h;
    Menu(const State& s, bool lobby, bool matchmaking, audio::Mixer mixer = {}) {
        h.build([&](engine::ChildSpawner& p) { match_menu(p, s, lobby, matchmaking, mixer); });
    }
    // The texts directly under the box: headings and explanations.
    std::vector<std::string> headings() {
        std::vector<std::string> out;
        // Looks at direct children only, so button labels and the texts inside the volume rows are
        // not mistaken for headings.
        for (const engine::Entity e : h.children(h.root))
            if (const auto* t = h.world().get<ui::Text>(e)) out.push_back(t->spans.front().text);
        return out;
    }
    std::vector<Item> items() {
        std::vector<Item> out;
        // Again only direct children, in the order shown. The label is taken from the button's
        // first child, so a button that began with an icon would need another way to find its
        // text.
        for (const engine::Entity e : h.children(h.root))
            if (h.world().has<Button>(e)) out.push_back({h.span(h.children(e).front()).text, h.get<Action>(e).variant});
        return out;
    }
    std::size_t sliders() { return h.with<slider::SliderTrack>(h.root).size(); }
};

// An online match in the given phase. With both flags false it is neither from a lobby nor from
// matchmaking, and the confirmation then speaks of the tutorial.
State online_match(bool lobby, bool matchmaking, rules::Phase phase = rules::Phase::Command) {
    State s = testing::showing(testing::deployed());
    s.online = online::OnlineMatch{};
    s.online->lobby_match = lobby;
    s.online->matchmaking = matchmaking;
    s.match.phase = phase;
    return s;
}

TEST(MatchMenu, ByOrigin) {
    using V = ActionVariant;
    struct Case {
        const char* name;
        State state;
        bool lobby, matchmaking;
        std::vector<Item> items;
    };
    State replay = testing::showing(testing::deployed());
    replay.playback = replay::Playback{};
    // The same label can hide different actions. EXIT TO MAIN MENU surrenders a running
    // matchmaking game, leaves a finished lobby match by way of ExitLobby, and is a plain exit in
    // the other rows. Comparing labels alone would miss a mix-up.
    const Case cases[] = {
        {"replay", replay, false, false, {{"EXIT REPLAY", V::ExitToMenu}}},
        {"lobby", online_match(true, false), true, false, {{"SURRENDER", V::Surrender}, {"EXIT TO MAIN MENU", V::ExitToMenu}}},
        {"finished lobby", online_match(true, false, rules::Phase::Finished), true, false,
         {{"EXIT TO MAIN MENU", V::ExitLobby}}},
        {"matchmaking", online_match(false, true), false, true, {{"EXIT TO MAIN MENU", V::Surrender}}},
        {"finished matchmaking", online_match(false, true, rules::Phase::Finished), false, true,
         {{"EXIT TO MAIN MENU", V::ExitToMenu}}},
        {"deploy", online_match(true, false, rules::Phase::Deploy), true, false,
         {{"SURRENDER", V::Surrender}, {"EXIT TO MAIN MENU", V::ExitToMenu}}},
    };
    for (const Case& c : cases) {
        Menu m(c.state, c.lobby, c.matchmaking);
        EXPECT_EQ(m.headings(), std::vector<std::string>{"MENU"}) << c.name;
        EXPECT_EQ(m.sliders(), 2u) << c.name;
        EXPECT_EQ(m.items(), c.items) << c.name;
    }
    Menu lobby(online_match(true, false), true, false);
    EXPECT_EQ(lobby.h.span(lobby.h.text_node("SURRENDER")).color, SALMON);
}

TEST(MatchMenu, ConfirmationByOrigin) {
    struct Case {
        bool lobby, matchmaking;
        const char* title;
    };
    // Only the title depends on the origin. The two buttons are the same in all three rows, and
    // the volume sliders of the normal menu are gone while the question is open.
    const Case cases[] = {{true, false, "SURRENDER?"}, {false, true, "LEAVE THE MATCH?"}, {false, false, "LEAVE THE TUTORIAL?"}};
    for (const Case& c : cases) {
        State s = online_match(c.lobby, c.matchmaking);
        s.surrender_asked = true;
        Menu m(s, c.lobby, c.matchmaking);
        // The title and one explanation below it. The assertion comes first because the next line
        // indexes the list.
        ASSERT_EQ(m.headings().size(), 2u) << c.title;
        EXPECT_EQ(m.headings()[0], c.title);
        EXPECT_EQ(m.sliders(), 0u);
        EXPECT_EQ(m.items(), (std::vector<Item>{{"SURRENDER", ActionVariant::ConfirmSurrender},
                                               {"KEEP PLAYING", ActionVariant::KeepPlaying}}));
    }
}

// The in-match menu on the HUD, clicked through the pointer input: SURRENDER asks, and the
// confirmation's SURRENDER sends the surrender of the online match and closes the menu.
TEST(MatchMenu, TheConfirmationClickReachesTheSurrenderJob) {
    State match = online_match(true, false);
    match.online->id = "m-7";
    match.menu_open = true;
    testing::HudScreen h(std::move(match));
    // The session is split: its online part moves into the app, and its jobs stay here, so the
    // test can read what the app would send.
    auto session = online::Online::for_tests();
    testing::insert_pointer_input_resources(h.app, std::move(session.online));
    h.app.insert_resource(title::Screen::Online);
    engine::PrimaryWindow window;
    // The events written below carry the same id, 3, so that they belong to this window.
    window.state.id = 3;
    h.app.insert_resource(window);
    h.app.add_message<engine::input::WindowEvent>();
    h.app.add_systems(engine::Update, pointer_input);
    // Finds the button by its action and sends a real pointer event at its laid-out position, so
    // layout, hit testing and action handling are covered together. A missing button reports its
    // action and returns false, which the callers turn into a stop.
    const auto click = [&](const Action& action) {
        for (const engine::Entity e : h.with<Button>(h.screen)) {
            if (h.get<Action>(e) != action) continue;
            const auto& at = h.get<ui::UiGlobalTransform>(e).value;
            const ui::Vec2 p{at.tx, at.ty};
            auto events = h.world().resource_mut<engine::Messages<engine::input::WindowEvent>>();
            // The move goes before the press, so the pointer is already over the button when the
            // press is handled.
            events.write().write(engine::input::CursorMoved{3, p, p});
            events.write().write(
                engine::input::MouseButtonInput{3, engine::input::MouseButton::Left, engine::input::ButtonState::Pressed});
            h.app.update();
            h.app.update();  // the menu rebuilds and lays out
            // Returns at once, since the rebuild may have despawned the buttons still left in the
            // list being walked.
            return true;
        }
        ADD_FAILURE() << "no button carries action " << int(action.discriminant());
        return false;
    };
    ASSERT_TRUE(click(Action::Surrender()));
    EXPECT_TRUE(h.world().resource<State>().surrender_asked);
    // Draining also empties the queue, so the single job found later can only come from the
    // confirmation.
    EXPECT_TRUE(session.jobs.drain().empty()) << "asking sends nothing";
    ASSERT_TRUE(click(Action::ConfirmSurrender()));
    const auto jobs = session.jobs.drain();
    ASSERT_EQ(jobs.size(), 1u);
    // get_if gives a null pointer when the job is of another kind, so the check after it must come
    // before match_id is read.
    const auto* surrender = std::get_if<online::Job::Surrender>(&jobs[0].value);
    ASSERT_NE(surrender, nullptr);
    EXPECT_EQ(surrender->match_id, "m-7");
    EXPECT_FALSE(h.world().resource<State>().menu_open);
    EXPECT_TRUE(h.content<MenuPanel>().empty()) << "the menu is gone";
}

TEST(MatchMenu, VolumeRows) {
    State s = online_match(false, false);
    // The two levels differ, so swapped rows would be noticed, and the zero covers the muted case
    // as well. A level of 7 is shown as 70%.
    Menu m(s, false, false, audio::Mixer{.music = 7, .effects = 0});
    const auto tracks = m.h.with<slider::SliderTrack>(m.h.root);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(m.h.get<slider::SliderTrack>(tracks[0]).key, ActionVariant::SetMusic);
    EXPECT_EQ(m.h.get<slider::SliderTrack>(tracks[1]).key, ActionVariant::SetEffects);
    std::vector<std::string> values;
    for (const engine::Entity e : m.h.with<slider::SliderPart>(m.h.root))
        if (m.h.get<slider::SliderPart>(e).kind == slider::SliderPart::Value) values.push_back(m.h.span(e).text);
    EXPECT_EQ(values, (std::vector<std::string>{"70%", "0%"}));
    // Music at 7: segments 1 to 7 lit; effects at 0: the OFF cell lit.
    std::vector<Color> music;
    for (const engine::Entity e : m.h.descendants(tracks[0]))
        if (m.h.world().has<ui::BackgroundColor>(e)) music.push_back(m.h.get<ui::BackgroundColor>(e).color);
    // An exact count catches a segment too many as well as one too few.
    EXPECT_EQ(std::count(music.begin(), music.end(), GOLD_INK), 7);
    EXPECT_EQ(m.h.get<ui::BackgroundColor>(m.h.children(tracks[1]).front()).color, SALMON);
}

TEST(MatchBar, RoundModeAndScoreRows) {
    struct Case {
        std::uint32_t round;
        std::optional<std::uint32_t> limit, score;
        bool respawns;
        std::optional<std::uint8_t> area;
        std::vector<std::string> texts;  // after the menu button
    };
    // Round 0 shows a heading in place of a number. Later rounds are padded to two digits, so 7
    // reads "07", while 123 is not cut, and a limit is added as "07 / 20". Without a score to win
    // there is one line saying so; with one it splits into "FIRST TO" and the number. Area and
    // respawns add a text only when they are set.
    const Case cases[] = {
        {0, {}, {}, false, {}, {"PRE-BATTLE", "ELIMINATION", "NO SCORE TO WIN"}},
        {7, {}, {}, false, {}, {"ROUND", "07", "ELIMINATION", "NO SCORE TO WIN"}},
        {7, 20, {}, false, {}, {"ROUND", "07 / 20", "ELIMINATION", "NO SCORE TO WIN"}},
        {123, {}, 5, true, 3, {"ROUND", "123", "ELIMINATION", "3\u00d73", "FIRST TO", "5", "RESPAWNS ON"}},
    };
    for (const Case& c : cases) {
        rules::Match m = testing::deployed();
        m.round = c.round;
        m.settings.round_limit = c.limit;
        m.settings.score_to_win = c.score;
        m.settings.respawns = c.respawns;
        m.area = c.area ? std::optional(rules::Area{.size = *c.area}) : std::nullopt;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { match_bar(p, m); });
        std::vector<std::string> texts;
        for (const engine::Entity e : h.with<ui::Text>(h.root)) texts.push_back(h.span(e).text);
        EXPECT_EQ(texts, c.texts) << c.round;
        // The menu button is the first child. Its three parts hold no text, or the lists above
        // would have to begin with it.
        const engine::Entity button = h.children(h.root).front();
        EXPECT_EQ(h.get<Action>(button), Action::ToggleMenu());
        EXPECT_EQ(h.children(button).size(), 3u);
    }
}

}  // namespace
}  // namespace zorv_game::screen::hud

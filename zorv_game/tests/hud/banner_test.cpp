// The turn banner, the score display, the end panel and the reason line.

#include "zorv_game/screen/hud/banner.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Phase;
using testing::UiHarness;

// Changes the phase alone and leaves the robots, scores and queued actions as the deployed fixture
// has them. A case that needs the rest of the match to agree with the phase must set it itself.
State in_phase(Phase phase) {
    State s = testing::showing(testing::deployed());
    s.match.phase = phase;
    return s;
}

// An online match in which this client plays squad 0 and every robot of it is gone.
void knock_out_squad_zero(State& s) {
    s.online.emplace();
    // One flag per squad: squad 0 is played here, squad 1 elsewhere.
    s.online->remote = {false, true};
    for (auto& bot : s.match.robots)
        if (bot.team == 0) {
            bot.hp = 0;
            bot.position.reset();
            // Without a respawn round the robot isn't due back, which is what makes the squad out.
            // The "redeploy first" case below does the opposite and sets the round, and there the
            // squad still gets its turn.
            bot.respawn_round.reset();
        }
}

TEST(TurnBanner, FaceByPhase) {
    // The colour comes from a default State. For the Deploy and Command rows it is a placeholder
    // that the loop replaces with the acting squad's colour; the "named winner" row uses it as it
    // stands.
    const Color first = squad_colour(State{}, 0);
    struct Case {
        const char* name;
        Phase phase;
        std::function<void(State&)> set;
        BannerFace face;
    };
    const auto none = [](State&) {};
    // The first value of a face is the index of the lit tab: 0 deploy, 1 command, 2 act, 3
    // upgrade. AwaitAct and Resolving share tab 2, and a finished match lights none.
    const Case cases[] = {
        {"deploy", Phase::Deploy, [](State& s) { s.match = rules::Match::make(); }, {0, "SQUAD 1 DEPLOYS", "", first}},
        {"command", Phase::Command, none, {1, "SQUAD 1 COMMANDS", "", first}},
        {"redeploy first", Phase::Command,
         [](State& s) {
             // A robot with no hp, no position and a respawn round equal to the current round is
             // due back now, and that is what brings up the REDEPLOY FIRST subtitle.
             const std::size_t i = testing::first_free(s.match);
             s.match.robots[i].hp = 0;
             s.match.robots[i].position.reset();
             s.match.robots[i].respawn_round = s.match.round;
         },
         {1, "SQUAD 1 COMMANDS", "REDEPLOY FIRST", first}},
        {"await, out", Phase::AwaitAct, knock_out_squad_zero, {2, "OUT OF THE MATCH", "THE MATCH PLAYS ON", SAGE_INK}},
        {"await", Phase::AwaitAct, none, {2, "ORDERS LOCKED", "READY TO ACT", GOLD_INK}},
        {"before the first action", Phase::Resolving, [](State& s) { s.match.actions.resize(4); },
         {2, "ACTING", "ACTION 1 OF 4", GOLD_INK}},
        {"after all four", Phase::Resolving,
         [](State& s) {
             // The banner counts from one while resolution counts finished actions, so 0 of 4
             // reads ACTION 1 OF 4. With all four finished the number is held at 4 and doesn't run
             // on to 5.
             s.match.actions.resize(4);
             s.match.resolution = 4;
         },
         {2, "ACTING", "ACTION 4 OF 4", GOLD_INK}},
        {"nothing queued", Phase::Resolving, [](State& s) { s.match.actions.clear(); }, {2, "ACTING", "NO ACTIONS QUEUED", GOLD_INK}},
        {"replaying", Phase::Resolving,
         [](State& s) {
             // A filled restore slot marks the resolution as a replay. It changes the title alone;
             // the subtitle still follows the action list, which is empty here.
             s.match.actions.clear();
             s.restore = s.match;
         },
         {2, "REPLAYING LAST ROUND", "NO ACTIONS QUEUED", GOLD_INK}},
        {"upgrade", Phase::Upgrade, none, {3, "UPGRADES", "+1 ENERGY EACH", GOLD_INK}},
        {"upgrade, out", Phase::Upgrade, knock_out_squad_zero, {3, "OUT OF THE MATCH", "THE MATCH PLAYS ON", SAGE_INK}},
        {"won", Phase::Finished, [](State& s) { s.match.winner = 1; },
         {std::nullopt, "SQUAD 2 WINS", "", squad_colour(State{}, 1)}},
        {"named winner", Phase::Finished,
         [](State& s) {
             s.match.winner = 0;
             s.names = {"RUST"};
         },
         {std::nullopt, "RUST WINS", "", first}},
        {"draw", Phase::Finished, none, {std::nullopt, "DRAW", "", READY_GREEN}},
    };
    for (const Case& c : cases) {
        State s = in_phase(c.phase);
        c.set(s);
        // Set a second time because a case may replace the whole match, as the deploy row does,
        // and lose the phase chosen by in_phase.
        s.match.phase = c.phase;
        BannerFace expected = c.face;
        // The acting squad of the fixture's slot: "SQUAD 1" in the table stands for it.
        if (c.phase == Phase::Deploy || c.phase == Phase::Command) {
            const rules::Team acting = s.match.active_team();
            // Index 6 is the digit after "SQUAD ", so an acting team of 1 turns SQUAD 1 COMMANDS
            // into SQUAD 2 COMMANDS. The team is read after the case has changed the match, since
            // that can change whose turn it is.
            expected.title.replace(6, 1, std::to_string(acting + 1));
            expected.colour = squad_colour(s, acting);
        }
        EXPECT_EQ(banner_face(s), expected) << c.name;
    }
}

TEST(TurnBanner, TabsPillAndClock) {
    struct Case {
        std::optional<std::uint8_t> lit;
        Phase phase;
        bool online;
        std::string_view subtitle;
        bool clock;
    };
    // The clock needs both an online match and the Command phase. The third and fourth rows differ
    // just in being online, and the last shows that an online match in another phase gets none.
    const Case cases[] = {{std::nullopt, Phase::Finished, false, "", false}, {2, Phase::Resolving, false, "X", false},
                          {1, Phase::Command, true, "", true},               {1, Phase::Command, false, "", false},
                          {2, Phase::AwaitAct, true, "", false}};
    for (const Case& c : cases) {
        UiHarness h;
        State s = in_phase(c.phase);
        if (c.online) s.online.emplace();
        h.build([&](engine::ChildSpawner& p) { turn_banner(p, c.lit, GOLD_INK, "ACTING", c.subtitle, s.match, s); });
        // The banner has two parts in a fixed order, the row of tabs and then the pill, and the
        // checks below index them by position.
        const auto parts = h.children(h.root);
        ASSERT_EQ(parts.size(), 2u);
        const auto tabs = h.children(parts[0]);
        ASSERT_EQ(tabs.size(), 4u);
        const char* labels[] = {"DEPLOY", "COMMAND", "ACT", "UPGRADE"};
        for (std::size_t i = 0; i < 4; ++i) {
            // An empty lit value must match no tab, so it is tested before it is read.
            const bool lit = c.lit && *c.lit == i;
            const auto& label = h.span(h.children(tabs[i])[0]);
            EXPECT_EQ(label.text, labels[i]);
            EXPECT_EQ(label.color, lit ? GOLD_INK : SAGE_INK.with_alpha(0.6f));
            EXPECT_EQ(label.size, 12.0f);
            EXPECT_EQ(h.get<ui::BorderColor>(tabs[i]).bottom, lit ? GOLD_INK : ui::kTransparent);
            // Lit and unlit tabs have the same border width and differ in its colour, so the
            // labels don't shift when the lit tab moves on.
            EXPECT_EQ(h.get<ui::Node>(tabs[i]).border.bottom, px(2));
        }
        const auto pill = h.children(parts[1]);
        // Two children are always there, the second being the title. A subtitle and a clock add
        // one each: the online Command row has 2 + 0 + 1 = 3.
        EXPECT_EQ(pill.size(), 2u + (c.subtitle.empty() ? 0 : 1) + (c.clock ? 1 : 0));
        EXPECT_EQ(h.span(pill[1]).size, 18.0f);
        EXPECT_EQ(h.get<ui::BackgroundColor>(parts[1]).color, GOLD_INK.with_alpha(0.16f));
        const auto clocks = h.with<TurnClock>(h.root);
        ASSERT_EQ(clocks.size(), c.clock ? 1u : 0u);
        if (c.clock) {
            // The clock is built hidden. It is up to tick_turn_clock to show it, and that system
            // doesn't run in this harness.
            EXPECT_EQ(h.get<ui::Node>(clocks[0]).display, engine::layout::Display::None);
            EXPECT_EQ(h.span(clocks[0]).font, MONO_FONT);
        }
    }
}

TEST(EndPanel, VictoryReasons) {
    struct Case {
        std::optional<rules::Ending> ending;
        std::optional<rules::Team> winner;
        std::optional<std::uint32_t> score_to_win;
        std::uint32_t round;
        const char* line;
    };
    // The wording depends on the ending, then on whether there is a winner and a score to win. One
    // point takes the singular. A stalemate with no score to win falls back to a general phrase, a
    // surrender reads the same with or without a winner, and a match with no recorded ending reads
    // as last squad standing.
    const Case cases[] = {
        {rules::Ending::Points, 0, 5, 7, "FIRST TO 5 POINTS, IN ROUND 7"},
        {rules::Ending::Points, 0, 1, 3, "FIRST TO 1 POINT, IN ROUND 3"},
        {rules::Ending::Points, std::nullopt, 4, 6, "TIED AT 4 POINTS, IN ROUND 6"},
        {rules::Ending::Stalemate, std::nullopt, std::nullopt, 9, "NO SQUAD COULD STILL REACH THE SCORE TO WIN; TIED IN ROUND 9"},
        {rules::Ending::Stalemate, 1, 3, 9, "NO SQUAD COULD STILL REACH 3 POINTS; MOST POINTS IN ROUND 9"},
        {rules::Ending::RoundLimit, 1, std::nullopt, 10, "MOST POINTS AFTER ROUND 10"},
        {rules::Ending::RoundLimit, std::nullopt, std::nullopt, 10, "TIED ON POINTS AFTER ROUND 10"},
        {rules::Ending::Surrender, 1, std::nullopt, 4, "THE LAST PLAYER SURRENDERED IN ROUND 4"},
        {rules::Ending::Surrender, std::nullopt, std::nullopt, 4, "THE LAST PLAYER SURRENDERED IN ROUND 4"},
        {rules::Ending::NoneStanding, std::nullopt, std::nullopt, 2, "NO SQUAD LEFT STANDING IN ROUND 2"},
        {rules::Ending::LastStanding, 0, std::nullopt, 5, "LAST SQUAD STANDING IN ROUND 5"},
        {std::nullopt, std::nullopt, std::nullopt, 5, "LAST SQUAD STANDING IN ROUND 5"},
    };
    for (const Case& c : cases) {
        // A default match is enough, as the reason is built from the ending, winner, score to win
        // and round.
        rules::Match m;
        m.ending = c.ending;
        m.winner = c.winner;
        m.settings.score_to_win = c.score_to_win;
        m.round = c.round;
        EXPECT_EQ(victory_reason(m), c.line);
    }
}

struct EndPanelFixture {
    // Must stay declared above the sprites: members are initialised in order of declaration, and
    // the sprite bank is made from the harness.
    UiHarness h;
    Sprites sprites = h.placeholder_bank();
    void build(const State& s) {
        // Title and colour are fixed here because they are passed in by the caller; what the tests
        // vary is the state, which decides the buttons and the rewards.
        h.build([&](engine::ChildSpawner& p) { end_panel(p, "DRAW", READY_GREEN, s.match, s, sprites); });
    }
};

TEST(EndPanel, ButtonsByTheFirstMatchingRow) {
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        const char *first, *second;
        Action first_action, second_action;
    };
    // Sets the matchmaking flag too, so that the case proves the lobby row is tried before the
    // matchmaking row.
    const auto lobby = [](State& s) {
        s.online.emplace();
        s.online->lobby_match = true;
        s.online->matchmaking = true;
    };
    const auto matchmaking = [](State& s) {
        s.online.emplace();
        s.online->matchmaking = true;
    };
    // The rows overlap on purpose. The replay case is online as well, yet playback wins. Leaving
    // from a lobby match sends ExitLobby, while the other cases send ExitToMenu under a button
    // that reads the same or EXIT REPLAY.
    const Case cases[] = {
        {"replay", [](State& s) { s.playback.emplace(); s.online.emplace(); }, "WATCH AGAIN", "EXIT REPLAY",
         Action::ReplayPlay(), Action::ExitToMenu()},
        {"local", [](State&) {}, "NEW MATCH", "EXIT TO MAIN MENU", Action::Restart(), Action::ExitToMenu()},
        {"lobby before matchmaking", lobby, "RETURN TO LOBBY", "EXIT TO MAIN MENU", Action::ReturnToLobby(),
         Action::ExitLobby()},
        {"matchmaking", matchmaking, "RETURN TO MATCHMAKING", "EXIT TO MAIN MENU", Action::Matchmaking(),
         Action::ExitToMenu()},
        {"other online", [](State& s) { s.online.emplace(); }, "NEW MATCH", "EXIT TO MAIN MENU", Action::Restart(),
         Action::ExitToMenu()},
    };
    for (const Case& c : cases) {
        EndPanelFixture f;
        State s = in_phase(Phase::Finished);
        c.set(s);
        f.build(s);
        // The order matters: the first button is the main choice in the first tone, the second is
        // the way out in the second tone.
        const auto buttons = f.h.with<Button>(f.h.root);
        ASSERT_EQ(buttons.size(), 2u) << c.name;
        EXPECT_EQ(f.h.get<Action>(buttons[0]), c.first_action) << c.name;
        EXPECT_EQ(f.h.get<Action>(buttons[1]), c.second_action) << c.name;
        EXPECT_EQ(f.h.get<ui::BackgroundColor>(buttons[0]).color, TONES[0].fill);
        EXPECT_EQ(f.h.get<ui::BackgroundColor>(buttons[1]).color, TONES[1].fill);
        EXPECT_EQ(f.h.size(buttons[0]).y, 44.0f);
        f.h.text_node(c.first);
        f.h.text_node(c.second);
    }
}

TEST(EndPanel, RewardsRow) {
    struct Case {
        std::optional<std::int32_t> coins, rating;
        std::vector<std::string> texts;  // of the row, in order; empty: no row
        Color rating_colour;
    };
    // Zero coins are left out, while a zero rating change is shown. With 0 and 0 the single +0 is
    // therefore the rating, in green like a gain. With zero coins and no rating there is nothing
    // to show and the whole row goes, not just its texts.
    const Case cases[] = {
        {0, std::nullopt, {}, {}},
        {0, 0, {"+0", "RATING"}, READY_GREEN},
        {12, std::nullopt, {"+12"}, {}},
        {5, -12, {"+5", "-12", "RATING"}, SALMON},
        {std::nullopt, 7, {"+7", "RATING"}, READY_GREEN},
    };
    for (const Case& c : cases) {
        EndPanelFixture f;
        State s = in_phase(Phase::Finished);
        s.online.emplace();
        s.online->coins = c.coins;
        s.online->rating_change = c.rating;
        f.build(s);
        // The root holds the panel as its first child, and the panel's children are the parts
        // counted below.
        const auto parts = f.h.children(f.h.children(f.h.root)[0]);
        // MATCH OVER, title, reason, scores, [rewards], spacer, buttons.
        ASSERT_EQ(parts.size(), c.texts.empty() ? 6u : 7u);
        if (c.texts.empty()) continue;
        std::vector<std::string> texts;
        // Index 4 is the place right after the scores. Without rewards the spacer sits there,
        // which is why the empty case leaves the loop first.
        for (const auto e : f.h.with<ui::Text>(parts[4])) texts.push_back(f.h.span(e).text);
        EXPECT_EQ(texts, c.texts);
        for (const auto e : f.h.with<ui::Text>(parts[4])) {
            const auto& span = f.h.span(e);
            // The word RATING shares the colour of the number before it. The coin text is known by
            // being first while coins are positive: for 5 and -12, +5 is gold and both -12 and
            // RATING are salmon. With no coins the first text is the rating itself and takes its
            // colour.
            if (span.text == "RATING") EXPECT_EQ(span.color, c.rating_colour);
            else if (span.text != texts.front() || !c.coins || *c.coins <= 0) EXPECT_EQ(span.color, c.rating_colour);
            else EXPECT_EQ(span.color, GOLD_INK);
        }
    }
}

TEST(ScoreDisplay, ObjectiveSizeByMode) {
    struct Case {
        rules::Mode mode;
        ui::Vec2 size;
    };
    // The objective scales with the size passed in, by its own factors for each mode. From 24,
    // tower defense gets 1.04 by 1.3, area capture 0.75 by 1.36, and elimination stays at 24 by
    // 24.
    const Case cases[] = {{rules::Mode::TowerDefense, {24.96f, 31.2f}}, {rules::Mode::CaptureTheFlag, {31.2f, 31.2f}},
                          {rules::Mode::Payload, {31.2f, 31.2f}},       {rules::Mode::AreaCapture, {18.0f, 32.64f}},
                          {rules::Mode::Elimination, {24.0f, 24.0f}}};
    for (const Case& c : cases) {
        EndPanelFixture f;
        State s = testing::showing(testing::deployed());
        s.match.mode = c.mode;
        // The two scores differ, so showing the wrong squad's score would fail the text check.
        s.match.scores = {3, 1};
        f.h.build([&](engine::ChildSpawner& p) { score_display(p, s, f.sprites, 1, 24.0f); });
        const auto parts = f.h.children(f.h.root);
        ASSERT_EQ(parts.size(), 2u);
        const auto& node = f.h.get<ui::Node>(parts[0]);
        // Compared with a float tolerance because the sizes come out of a multiplication that
        // needn't give the exact literal.
        EXPECT_FLOAT_EQ(node.width.value, c.size.x) << int(c.mode);
        EXPECT_FLOAT_EQ(node.height.value, c.size.y) << int(c.mode);
        const auto& score = f.h.span(parts[1]);
        EXPECT_EQ(score.text, "1");
        EXPECT_EQ(score.size, 25.0f);
        EXPECT_EQ(score.font, MONO_FONT);
        EXPECT_EQ(score.color, squad_colour(s, 1));
    }
}

TEST(SquadLooks, BeyondTheListsFallBack) {
    State s;
    // An empty name counts as no name, so squad 1 gets its numbered title just as squad 4, past
    // the end of the list, does.
    s.names = {"RUST", ""};
    EXPECT_EQ(s.player(1), "SQUAD 2");
    EXPECT_EQ(s.player(4), "SQUAD 5");
    // Index 5 lies beyond the default schemes, so the colour and the scheme must come from the
    // fallbacks and not from a read past the end.
    EXPECT_EQ(squad_colour(s, 5), FALLBACK_PRIMARY);
    EXPECT_EQ(squad_scheme(s, 5), default_schemes(1).front());
    EXPECT_EQ(squad_colour(s, 1), Color::srgb(s.schemes[1].primary.rgb[0], s.schemes[1].primary.rgb[1],
                                              s.schemes[1].primary.rgb[2], 1.0f));
}

}  // namespace
}  // namespace zorv_game::screen::hud

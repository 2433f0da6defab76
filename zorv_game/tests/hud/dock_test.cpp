// The dock: its subject and columns, the phase control it chooses, the prompts and the two
// offer rules.

#include "zorv_game/screen/hud/dock.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Phase;
using testing::UiHarness;

// Spawns the dock inside a plain row node and reads it back as entities, so tests can check column
// order, widths and texts. The row of the latest build is kept in panel, so texts() only has
// something to read after build() or columns() has run.
struct DockFixture {
    UiHarness h{{1600, 400}};
    // Must stay declared after h: members are initialised in declaration order, and this one calls
    // into h.
    Sprites sprites = h.placeholder_bank();
    engine::Entity panel{};

    // Returns the children of the row, which are the dock's columns from left to right with the
    // dividers between them counted as entries too.
    std::vector<engine::Entity> build(const State& s, DockRoom room, float width = 1500.0f) {
        panel = h.build([&](engine::ChildSpawner& p) {
            ui::Node n;
            n.width = px(width);
            n.height = px(146);
            n.column_gap = px(14);
            n.align_items = engine::layout::Align::Center;
            auto made = p.spawn(n);
            made.with_children([&](engine::ChildSpawner& inside) { dock(inside, s, sprites, room); });
            return made.id();
        });
        return h.children(panel);
    }
    // Each column by what it is: card, |, tree, text, energy, controls.
    std::string columns(const State& s, DockRoom room) {
        // The result is a line such as "card | tree | controls", so a whole layout can be compared
        // as one string. It builds the dock itself, which also replaces panel.
        std::string out;
        for (const engine::Entity c : build(s, room)) {
            const auto& n = h.get<ui::Node>(c);
            if (!out.empty()) out += ' ';
            // Columns carry no marker, so they are told apart by style values: a 2 px width is a
            // divider, 300, 340 and 320 are the card in its three rooms, and so on down the chain.
            // Whatever matches nothing reads as controls, so changing one of these values in the
            // dock without changing it here makes that column show up as "controls".
            if (n.width == px(2)) out += '|';
            else if (n.width == px(300) || n.width == px(340) || n.width == px(320)) out += "card";
            else if (n.width == px(128) || n.grow == 1.4f) out += "tree";
            else if (n.width == engine::layout::percent(34)) out += "energy";
            else if (n.row_gap == px(5)) out += "text";
            else out += "controls";
        }
        return out;
    }
    std::vector<std::string> texts() { return h.texts(panel); }
};

// The starting State of the tests below. It is returned by value, so a test can change its copy
// without touching another's. UndoOffered asserts that its phase is Command.
State command() { return testing::showing(testing::deployed()); }

// Each row changes a copy of the same base State and names the columns that must result.
// Neighbouring rows differ in little, so a failure points at the subject or the room that caused
// it.
TEST(Dock, SubjectAndColumns) {
    const State base = command();
    const std::size_t free = testing::first_free(base.match);
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        DockRoom room;
        const char* columns;
    };
    // Focus alone, without a selection. In the Narrow row this still gives the text column, while
    // selecting and focusing the same robot in the Regular row drops it, so the room is not the
    // only thing that decides on the text.
    const auto inspect_robot = [&](State& s) { s.focused = rules::Unit::robot(free); };
    const Case cases[] = {
        {"nothing", [](State&) {}, DockRoom::Regular, "controls"},
        {"selected and inspected",
         [&](State& s) {
             // Selection and focus point at the same robot, and the dock must show it once, with
             // one card and one tree.
             s.select(free);
             s.focused = rules::Unit::robot(free);
         },
         DockRoom::Regular, "card | tree | controls"},
        {"selected, wide", [&](State& s) { s.select(free); }, DockRoom::Wide, "card | tree | text | controls"},
        {"inspected creature",
         [](State& s) {
             // The list is replaced by a single creature so that index 0 below is valid. A
             // creature brings a card and a text but no tree.
             s.match.creatures = {rules::Creature{.hp = 2, .kind = rules::CreatureKind::Puffcap, .position = rules::Pos{0, 0}}};
             s.focused = rules::Unit::creature(0);
         },
         DockRoom::Regular,
         "card | text | controls"},
        {"inspected robot, narrow", inspect_robot, DockRoom::Narrow, "card | tree | text | controls"},
        {"deploy", [](State& s) { s.match = rules::Match::make(); }, DockRoom::Regular, "card | controls"},
        {"deploy, wide", [](State& s) { s.match = rules::Match::make(); }, DockRoom::Wide, "card | text | controls"},
        {"deploy, kind all placed",
         [](State& s) {
             // Gives a position to every robot of the acting squad that has the chosen kind, so
             // none of that kind is left to place. They may share cell 0,0 because only having a
             // position matters here. The card then goes away even in the Wide room, where the row
             // above still has card and text.
             s.match = rules::Match::make();
             for (auto& bot : s.match.robots)
                 if (bot.team == s.match.active_team() && bot.kind == *s.deploy_kind) bot.position = rules::Pos{0, 0};
         },
         DockRoom::Wide, "controls"},
        {"upgrade", [](State& s) { s.match.phase = Phase::Upgrade; }, DockRoom::Regular, "energy | controls"},
        {"upgrade, no squad to upgrade",
         [](State& s) {
             // With both squads played by the computer nobody is left to buy upgrades, so the
             // energy column of the row above disappears and the controls stand alone.
             s.match.phase = Phase::Upgrade;
             s.autoplay.flags = {true, true};
         },
         DockRoom::Regular, "controls"},
    };
    for (const Case& c : cases) {
        // A fresh State and a fresh fixture per row, so neither changes nor entities carry over to
        // the next one.
        State s = base;
        c.set(s);
        DockFixture f;
        EXPECT_EQ(f.columns(s, c.room), c.columns) << c.name;
    }
}

// Card width does not grow steadily with the room: Narrow gives 300, Regular 340 and Wide 320. The
// controls are compact in the first two rooms and take the remaining width in the third.
TEST(Dock, CardWidthsAndTheCompactControls) {
    State s = command();
    const std::size_t free = testing::first_free(s.match);
    struct Case {
        DockRoom room;
        float card;
        bool compact;
    };
    for (const Case c : {Case{DockRoom::Narrow, 300, true}, Case{DockRoom::Regular, 340, true}, Case{DockRoom::Wide, 320, false}}) {
        s.focused = rules::Unit::robot(free);
        DockFixture f;
        const auto columns = f.build(s, c.room);
        EXPECT_EQ(f.h.size(columns.front()).x, c.card);
        const auto& controls = f.h.get<ui::Node>(columns.back());
        // Compact controls have a fixed width of 190 and do not grow; the wide ones have no such
        // width and grow by 1. Comparing with c.compact checks both directions in one line.
        EXPECT_EQ(controls.width == px(190), c.compact) << int(c.room);
        EXPECT_EQ(controls.grow, c.compact ? 0.0f : 1.0f);
        // The laid-out width is checked only for the fixed column, since that of a growing one
        // depends on what the other columns leave over.
        if (c.compact) {
            EXPECT_EQ(f.h.size(columns.back()).x, 190.0f);
        }
    }
    // The banner comes first in the text column.
    DockFixture f;
    // s still focuses the robot from the last pass of the loop, so this dock shows an inspection,
    // which the CLOSE lookup below depends on.
    const auto columns = f.build(s, DockRoom::Regular);
    // Counted from the end because the number of columns before the text can vary: the controls
    // are last, a divider precedes them, and the text is third from the end. In "card | tree |
    // text | controls" there are 7 entries, and 7 - 3 = 4 is the text.
    const auto text_column = columns[columns.size() - 3];
    const auto banner = f.h.children(text_column).at(0);
    EXPECT_EQ(f.h.get<ui::Node>(banner).border.left, px(3));
    // The lookup is the check: its result is dropped, and only a fatal failure raised while
    // searching for the button counts.
    EXPECT_NO_FATAL_FAILURE(f.h.button_with(Action::CloseInspection()));
}

// Several rows set up more than one condition at once, so they test which rule comes first and not
// just that each rule works. Reordering the rules in the dock should make some of these rows fail.
TEST(Dock, ControlsByTheFirstRule) {
    using Job = online::MatchJob;
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        std::vector<std::string> texts;  // of the controls column; no button labels
    };
    const auto sending = [](Job job) {
        // The job is captured by value because the returned function runs later, when the
        // parameter of the outer lambda is gone.
        return [job](State& s) {
            s.online.emplace();
            s.online->sent = job;
        };
    };
    // Shared by the jobs that hold the controls back, whether they are already sent or still
    // queued. Ready and watched jobs are not among them: with those, the usual prompt stays.
    const std::vector<std::string> sent{"SENDING ORDERS..."};
    const Case cases[] = {
        {"replay",
         [](State& s) {
             // A pass is also in flight here, so the row shows that the replay controls win over
             // the sending line. With one recorded state there is nothing to step to, and the
             // counter reads "0 / 0".
             s.playback.emplace();
             s.playback->states = {s.match};
             s.online.emplace();
             s.online->sent = Job::pass();
         },
         {"REPLAY", "THE MATCH BEGINS", "STEP", "0 / 0"}},
        {"upgrade with an order in flight", [](State& s) { s.match.phase = Phase::Upgrade; s.online.emplace(); s.online->sent = Job::pass(); }, {"BUY UPGRADES"}},
        {"place in flight", sending(Job::place(0, 1, 1)), sent},
        {"order in flight", sending(Job::order(0, 1, 1, std::nullopt, std::nullopt)), sent},
        {"pass in flight", sending(Job::pass()), sent},
        {"undo in flight", sending(Job::undo()), sent},
        {"upgrade in flight", sending(Job::upgrade_node(0, "a")), sent},
        {"undo upgrade queued", [](State& s) { s.online.emplace(); s.online->pending = {Job::undo_team(0)}; }, sent},
        {"ready in flight", sending(Job::ready(1)), {"? : PICK A READY BOT"}},
        {"watched queued", [](State& s) { s.online.emplace(); s.online->pending = {Job::watched()}; }, {"? : PICK A READY BOT"}},
        {"another squad plans",
         [](State& s) {
             s.autoplay.flags[s.match.active_team()] = true;
         },
         {"? IS PLANNING..."}},
        {"redeploy first",
         [](State& s) {
             // A robot with no health, no position and a respawn round equal to the current one is
             // due back now. Placing it comes before commanding another, so the prompt changes
             // from picking a robot to redeploying.
             const std::size_t i = testing::first_free(s.match);
             s.match.robots[i].hp = 0;
             s.match.robots[i].position.reset();
             s.match.robots[i].respawn_round = s.match.round;
         },
         {"? : REDEPLOY FIRST"}},
        {"await, all computer seats",
         [](State& s) {
             // Two different ways to have nobody act by hand, this one and online autoplay in the
             // next row, must end in the same line.
             s.match.phase = Phase::AwaitAct;
             s.autoplay.flags = {true, true};
         },
         {"EVERY SLOT IS SET"}},
        {"await, online autoplay",
         [](State& s) {
             s.match.phase = Phase::AwaitAct;
             s.online.emplace();
             s.online->autoplay = true;
         },
         {"EVERY SLOT IS SET"}},
        {"finished", [](State& s) { s.match.phase = Phase::Finished; }, {}},
    };
    for (const Case& c : cases) {
        State s = command();
        c.set(s);
        DockFixture f;
        const auto columns = f.build(s, DockRoom::Regular);
        // Gathers the texts of the controls column that do not lie under a button, so the expected
        // lists stay free of button labels. A text is dropped as soon as one button has it among
        // its descendants.
        std::vector<std::string> texts;
        for (const auto e : f.h.with<ui::Text>(columns.back()))
            if (f.h.with<Button>(columns.back()).empty() || !std::ranges::any_of(f.h.with<Button>(columns.back()), [&](auto b) {
                    const auto inside = f.h.descendants(b);
                    return std::ranges::find(inside, e) != inside.end();
                }))
                texts.push_back(f.h.span(e).text);
        // "?" stands for the acting squad's name.
        const std::string who = s.player(s.match.active_team());
        std::vector<std::string> expected = c.texts;
        // Both patterns begin with "? " so one test finds them. "? IS PLANNING..." loses one
        // character and keeps its space after the name, while "? : REDEPLOY FIRST" loses two, so
        // that the colon follows the name directly.
        for (auto& t : expected)
            if (t.starts_with("? ")) t = who + t.substr(t[2] == ':' ? 2 : 1);
        EXPECT_EQ(texts, expected) << c.name;
    }
}

TEST(Dock, UnnamedSquadsAndSmallerSendingLine) {
    State s = command();
    s.match.turns = {0, 1, 2};
    // Keeps the length of the order but hands every slot to squad 2, so that squad acts whatever
    // slot the match is at. Having no name, it is shown by its number counted from one, as SQUAD
    // 3.
    s.match.order.assign(s.match.order.size(), 2);
    s.autoplay.flags[2] = true;
    DockFixture f;
    f.build(s, DockRoom::Regular);
    EXPECT_EQ(f.texts().at(0), "SQUAD 3 IS PLANNING...");
    EXPECT_EQ(f.h.span(f.h.with<ui::Text>(f.panel)[0]).size, 16.0f);

    State sending = command();
    sending.online.emplace();
    sending.online->sent = online::MatchJob::pass();
    sending.focused = rules::Unit::robot(0);  // viewing: compact at room 1
    DockFixture g;
    g.build(sending, DockRoom::Regular);
    // The compact dock writes its line at 14 where the planning line above has 16.
    EXPECT_EQ(g.h.span(g.h.text_node("SENDING ORDERS...")).size, 14.0f);

    State upgrading = command();
    upgrading.match.phase = Phase::Upgrade;
    // Squad 0 is the computer's, so the energy shown is that of squad 1. The names list covers
    // only squad 0, and the missing entry must fall back to "SQUAD 2" instead of being read past
    // the end.
    upgrading.autoplay.flags = {true, false};
    upgrading.names = {"RUST"};
    DockFixture u;
    u.build(upgrading, DockRoom::Regular);
    EXPECT_NO_FATAL_FAILURE(u.h.text_node("SQUAD 2 ENERGY"));
}

TEST(DockRules, ReplayOffered) {
    struct Case {
        const char* name;
        Phase phase;
        std::uint32_t round;
        std::size_t slot;
        bool start_copy, replaying, offered;
    };
    // In the command phase the offer needs slot 0 and a round after the first: the rows for round
    // 1 and for slot 1 each differ in one value from the offered one. In the upgrade phase the
    // slot does not matter, but the copy of the round's start does.
    const Case cases[] = {
        {"round 1", Phase::Command, 1, 0, true, false, false},
        {"round 2, slot 0", Phase::Command, 2, 0, true, false, true},
        {"round 2, slot 1", Phase::Command, 2, 1, true, false, false},
        {"upgrade with the copy", Phase::Upgrade, 3, 4, true, false, true},
        {"upgrade without the copy", Phase::Upgrade, 3, 4, false, false, false},
        {"while the round replays", Phase::Upgrade, 3, 4, true, true, false},
        {"deploy", Phase::Deploy, 2, 0, true, false, false},
    };
    for (const Case& c : cases) {
        State s = command();
        s.match.phase = c.phase;
        s.match.round = c.round;
        s.match.slot = c.slot;
        // Copied after phase, round and slot are set, so the copy agrees with the live match. A
        // filled restore is what marks a replay as running.
        if (c.start_copy) s.round_start = s.match;
        if (c.replaying) s.restore = s.match;
        EXPECT_EQ(replay_offered(s), c.offered) << c.name;
    }
}

TEST(DockRules, UndoOffered) {
    struct Case {
        const char* name;
        std::vector<rules::Team> order;
        std::size_t slot;
        bool online, history, offered;
    };
    // The slot before the current one must belong to the same squad. With order 0,1,0,1 at slot 1,
    // squad 1 follows squad 0 and gets no offer; with 0,0,1,1 at slot 1 both slots are squad 0's
    // and it does. A counter of 3 on an order of two entries must still give an answer.
    const Case cases[] = {
        {"slot 0", {0, 0, 1}, 0, false, true, false},
        {"previous slot of another squad", {0, 1, 0, 1}, 1, false, true, false},
        {"previous slot of the same squad", {0, 0, 1, 1}, 1, false, true, true},
        {"slot counter past the order", {0, 0}, 3, false, true, true},
        {"local, empty history", {0, 0, 1}, 1, false, false, false},
        {"online, slot rule alone", {0, 0, 1}, 1, true, false, true},
    };
    for (const Case& c : cases) {
        State s = command();
        s.match.order = c.order;
        s.match.slot = c.slot;
        if (c.online) {
            // The history stays empty in this row and undo is still offered: online, the slot rule
            // decides alone, while a local match also needs an entry to go back to.
            s.online.emplace();
            s.online->remote = {};
        }
        if (c.history) s.undo_history.push_back(s.match);
        s.autoplay = {};
        ASSERT_EQ(s.match.phase, Phase::Command);
        // Guards the rows that expect no offer: if it were not a player's turn, they could pass
        // for a reason that has nothing to do with the slot rule. Clearing autoplay above serves
        // the same end.
        ASSERT_TRUE(s.player_turn()) << c.name;
        EXPECT_EQ(undo_offered(s), c.offered) << c.name;
    }
}

TEST(DockPrompts, LabelAndSentence) {
    struct Case {
        bool compact;
        std::string_view sentence;
        std::vector<std::string> texts;
        float label_size;
    };
    // A compact prompt drops the sentence and shrinks the label from 16 to 14. An empty sentence
    // must leave no empty text node behind, which is why the third row expects the label alone.
    const Case cases[] = {{true, "It moves.", {"L"}, 14}, {false, "It moves.", {"L", "It moves."}, 16},
                          {false, "", {"L"}, 16},          {true, "", {"L"}, 14}};
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { Fit{c.compact, DockRoom::Regular}.prompt(p, "L", c.sentence); });
        std::vector<std::string> texts;
        for (const auto e : h.with<ui::Text>(h.root)) texts.push_back(h.span(e).text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(h.span(h.text_node("L")).size, c.label_size);
    }
}

TEST(DockPrompts, CommandRowButtonsAndLayouts) {
    State s = command();
    // The copy of the round's start together with round 2 and slot 0 meets the replay rule, so the
    // row is expected to begin with the replay button.
    s.round_start = s.match;
    s.match.round = 2;
    s.match.slot = 0;
    for (const bool must : {false, true})
        for (const bool compact : {false, true}) {
            UiHarness h;
            h.build([&](engine::ChildSpawner& p) { Fit{compact, DockRoom::Regular}.prompt_row(p, "P", s, must); });
            const auto buttons = h.with<Button>(h.root);
            std::vector<Action> actions;
            for (const auto b : buttons) actions.push_back(h.get<Action>(b));
            std::vector<Action> expected{Action::Replay(), Action::NextBot()};
            // When the squad must act, skipping is left out and the other two buttons keep their
            // order.
            if (!must) expected.push_back(Action::Skip());
            EXPECT_EQ(actions, expected);
            const auto top = h.children(h.root);
            if (compact) {
                // The prompt, then a wrapping row of the buttons under it.
                ASSERT_EQ(top.size(), 2u);
                EXPECT_EQ(h.get<ui::Node>(top[1]).wrap, engine::layout::FlexWrap::Wrap);
                EXPECT_EQ(h.children(top[1]).size(), expected.size());
            } else {
                // One row: the prompt, a growing spacer, the buttons at the right end.
                ASSERT_EQ(top.size(), 1u);
                const auto line = h.children(top[0]);
                // Prompt and spacer make two, then come the buttons: five children with the skip
                // button, four without it.
                ASSERT_EQ(line.size(), 2 + expected.size());
                EXPECT_EQ(h.get<ui::Node>(line[1]).grow, 1.0f);
                EXPECT_EQ(h.right(line.back()), 1540.0f);
            }
            // NEXT BOT carries its key cap.
            EXPECT_NO_FATAL_FAILURE(h.text_node("TAB"));
        }
}

TEST(DockPrompts, PassButtonCross) {
    UiHarness h;
    h.build([](engine::ChildSpawner& p) { pass_button(p, "PASS", Action::Skip()); });
    const engine::Entity button = h.only();
    EXPECT_EQ(h.get<Action>(button), Action::Skip());
    EXPECT_EQ(h.size(button).y, 24.0f);
    const auto parts = h.children(button);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(h.size(parts[0]), (ui::Vec2{9, 9}));
    const auto bars = h.children(parts[0]);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(h.get<ui::Node>(bars[0]).width, px(11));
    EXPECT_EQ(h.get<ui::Node>(bars[0]).height, px(2));
    // The cross is drawn from two equal bars turned by opposite angles. At 11 wide they are longer
    // than the 9 by 9 box that holds them, and the box keeps its size all the same.
    EXPECT_FLOAT_EQ(h.get<ui::UiTransform>(bars[0]).rotation, -h.get<ui::UiTransform>(bars[1]).rotation);
    EXPECT_EQ(h.span(parts[1]).color, SALMON);
}

}  // namespace
}  // namespace zorv_game::screen::dock

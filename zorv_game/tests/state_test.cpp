// The match-screen state: its default, the seats the computer plays, the autoplay switch read
// once per process, and the queries the controls ask.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {
namespace {

using rules::Phase;

// Builds a server seat from the two fields these tests vary and leaves the rest at their defaults.
// The id is taken by value and moved in, so callers can pass literals.
zorv_server_api::MatchSeat seat(bool ai, std::string controller) {
    zorv_server_api::MatchSeat s;
    s.ai = ai;
    s.controllerProfileId = std::move(controller);
    return s;
}

// A default state must be ready to draw and play: two colour schemes, a fresh match, no seat on
// autoplay and nothing selected or under way.
TEST(State, Default) {
    const State s;
    ASSERT_EQ(s.schemes.size(), 2u);
    EXPECT_EQ(s.schemes[0].primary.id, "coral");
    EXPECT_EQ(s.schemes[0].secondary.id, "mint");
    EXPECT_EQ(s.schemes[1].primary.id, "ice");
    EXPECT_EQ(s.schemes[1].secondary.id, "lemon");
    // Reviewed once: the colours farthest from both schemes and from the grounds.
    EXPECT_EQ(s.creature_color, engine::ui::Color::srgb(129 / 255.0f, 149 / 255.0f, 254 / 255.0f));
    EXPECT_EQ(s.second_creature_color, engine::ui::Color::srgb(171 / 255.0f, 250 / 255.0f, 5 / 255.0f));
    EXPECT_EQ(s.deploy_kind, rules::Kind::Punch);
    // The step timer starts at half a second and runs once instead of repeating.
    EXPECT_EQ(s.step_timer, engine::Timer::from_seconds(0.5f, engine::TimerMode::Once));
    EXPECT_EQ(s.match, rules::Match::make());
    EXPECT_EQ(s.number, 0u);
    EXPECT_EQ(s.autoplay, Seats{});
    EXPECT_FALSE(s.tutorial);
    // Flags and optionals are joined into one condition, so a failure says that something was set
    // but not which member. A new optional member belongs in this list too.
    EXPECT_FALSE(s.step_start || s.round_start || s.restore || s.volley || s.gale || s.round_end || s.repair ||
                 s.order_timer || s.playback || s.online || s.selected || s.destination || s.aim_direction ||
                 s.aimed_diagonal || s.lob_distance || s.target_step || s.first_ability || s.placement_tile ||
                 s.notice || s.focused || s.upgrade_bot || s.confirmed_purchase || s.upgrade_seat);
    EXPECT_TRUE(s.undo_history.empty() && s.names.empty());

    // new_match puts the given number and seats into an otherwise default state; the schemes
    // compared below show that the colours are not touched.
    const State fresh = State::new_match(7, Seats{{true, false, false, false, false, false}});
    EXPECT_EQ(fresh.number, 7u);
    EXPECT_TRUE(fresh.autoplay[0]);
    EXPECT_EQ(fresh.schemes, s.schemes);
}

// A seat is flagged when autoplay is on, the seat is human and its controller id equals the given
// id exactly. Autoplay is passed as an argument here, so the environment plays no part.
TEST(Seats, OfTheServerSeats) {
    using Flags = std::array<bool, 6>;
    struct Case {
        const char* what;
        std::vector<zorv_server_api::MatchSeat> seats;
        bool autoplay;
        Flags want;
    };
    // An empty `want` means six false flags. In the first case seats 0 and 2 carry "p1" and seat 1
    // does not, giving true, false, true. In the last case the one matching seat has index 6, past
    // the six flags, so nothing is set.
    const Case kCases[] = {
        {"own human seats", {seat(false, "p1"), seat(false, "p2"), seat(false, "p1")}, true,
         {true, false, true, false, false, false}},
        {"autoplay off", {seat(false, "p1")}, false, {}},
        {"a computer seat controlled by me", {seat(true, "p1"), seat(false, "p1")}, true,
         {false, true, false, false, false, false}},
        {"an id one byte off", {seat(false, "p2"), seat(false, "P1"), seat(false, "p1 ")}, true, {}},
        {"a seventh seat is ignored",
         {seat(false, "x"), seat(false, "x"), seat(false, "x"), seat(false, "x"), seat(false, "x"), seat(false, "x"),
          seat(false, "p1")},
         true, {}},
    };
    for (const Case& c : kCases) EXPECT_EQ(Seats::of(c.seats, "p1", c.autoplay).flags, c.want) << c.what;
}

// The text must match "1" in full: no trimming, no number parsing, no other word for yes. A null
// pointer, which is what getenv returns for an unset variable, counts as off.
TEST(Autoplay, OnlyTheSingleDigitOne) {
    EXPECT_TRUE(online::autoplay::switched_on("1"));
    for (const char* off : {"1 ", "true", "0", "", " 1", "11"}) EXPECT_FALSE(online::autoplay::switched_on(off)) << off;
    EXPECT_FALSE(online::autoplay::switched_on(nullptr));
}

// In the child: whether the switch gave `want` for the local player's seat, before and after
// the variable changes.
int autoplay_child(bool want) {
    // Seat 0 is the local player's and seat 1 somebody else's, so seat 1 must stay off whatever
    // the switch says.
    const std::vector<zorv_server_api::MatchSeat> seats{seat(false, "me"), seat(false, "them")};
    // This first call without an explicit autoplay argument makes the process read the variable,
    // so it has to come before the setenv below.
    const bool first = Seats::of(seats, "me")[0];
    ::setenv("ZORV_AUTOPLAY", want ? "0" : "1", 1);  // a later change is not seen
    const bool again = Seats::of(seats, "me")[0];
    // The result becomes the exit status: 0 when both readings match `want` and the other player's
    // seat is off, 1 otherwise.
    return first == want && again == want && !Seats::of(seats, "me")[1] ? 0 : 1;
}

// The switch is read once per process, so each case runs in a fresh child of this binary.
void expect_autoplay_in_child(const char* value, bool want) {
    // The threadsafe style runs the binary again for the child instead of only forking. A plain
    // fork would inherit a switch value that an earlier test had already caused to be read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("ZORV_AUTOPLAY", value, 1);
    // std::exit turns the helper's return value into the status checked here, so a wrong reading
    // in the child fails the test in the parent.
    EXPECT_EXIT(std::exit(autoplay_child(want)), ::testing::ExitedWithCode(0), "");
    ::unsetenv("ZORV_AUTOPLAY");
}

TEST(Autoplay, OnWithOneForTheWholeRun) { expect_autoplay_in_child("1", true); }
// The trailing space is enough to keep the switch off, because the value is compared as it stands.
TEST(Autoplay, OffWithOneAndASpace) { expect_autoplay_in_child("1 ", false); }
TEST(Autoplay, OffWithTrue) { expect_autoplay_in_child("true", false); }

// A seat with no entry in `names` gets a label counted from one, so index 2 reads "SQUAD 3".
TEST(State, PlayerNames) {
    State s;
    s.names = {"ANA", "BO"};
    EXPECT_EQ(s.player(0), "ANA");
    EXPECT_EQ(s.player(2), "SQUAD 3");
    s.names.push_back("");
    EXPECT_EQ(s.player(2), "SQUAD 3");
}

// Three squads; squad 1 is the computer's, so squads 0 and 2 are the player's.
State three_squads_with_squad_zero_out() {
    State s;
    // The last argument asks for three squads, which makes seat indices 0 to 2 meaningful in the
    // tests that use this state.
    s.match = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 3);
    s.autoplay.flags[1] = true;
    // Every robot outside squad 0 gets a position, and squad 0 gets none, which is what puts it
    // out of the match. The remainder keeps the first coordinate between 0 and 7 however many
    // robots there are.
    for (std::size_t i = 0; i < s.match.robots.size(); ++i)
        if (s.match.robots[i].team != 0) s.match.robots[i].position = rules::Pos{static_cast<std::int8_t>(i % 8), 0};
    return s;
}

// upgrade_team uses the chosen seat if it belongs to the player and is still in the match;
// otherwise it falls back to the first player seat that is.
TEST(State, UpgradeTeamSkipsSeatsOutOfTheMatch) {
    State s = three_squads_with_squad_zero_out();
    ASSERT_FALSE(s.match.in_match(0));
    // Being out of the match does not remove a seat from this list, so upgrade_team has to do its
    // own check to get past squad 0.
    EXPECT_EQ(s.collect_player_seats(), (std::vector<rules::Team>{0, 2}));
    EXPECT_EQ(s.upgrade_team(), 2);
    s.upgrade_seat = 0;
    EXPECT_EQ(s.upgrade_team(), 2);
    s.upgrade_seat = 1;  // not the player's
    EXPECT_EQ(s.upgrade_team(), 2);
    // One robot with a position brings squad 0 back into the match, so the same choice of seat 0
    // is now honoured.
    s.match.robots[0].position = rules::Pos{0, 5};
    s.upgrade_seat = 0;
    EXPECT_EQ(s.upgrade_team(), 0);
    // With no seat chosen the search runs from the front, and squad 0 now comes before squad 2.
    s.upgrade_seat.reset();
    EXPECT_EQ(s.upgrade_team(), 0);
}

// Both queries are false until an online match exists. After that they depend on the seats played
// on this machine, on whether those squads are still in, and on the phase.
TEST(State, OnlineQueries) {
    State s = three_squads_with_squad_zero_out();
    EXPECT_FALSE(s.out_of_match());
    EXPECT_FALSE(s.can_surrender());
    s.online = online::OnlineMatch{};
    // Squad 1 is both remote and on autoplay, and squad 2 is remote, so squad 0 is the one seat
    // left. It has no robot on the board, hence out_of_match becomes true.
    s.online->remote = {false, true, true, false, false, false};  // only squad 0 is played here
    EXPECT_EQ(s.collect_player_seats(), (std::vector<rules::Team>{0}));
    EXPECT_TRUE(s.out_of_match());
    s.match.phase = Phase::Command;
    // In Command a squad must still be in the match to surrender, and squad 0 is not.
    EXPECT_FALSE(s.can_surrender());
    s.match.phase = Phase::Deploy;
    EXPECT_TRUE(s.can_surrender());  // in Deploy having a seat is enough
    s.match.phase = Phase::Finished;
    EXPECT_FALSE(s.can_surrender());
    // A playback leaves no seat to the player, even though squad 0 was one a moment ago.
    s.playback = replay::Playback{};
    EXPECT_TRUE(s.collect_player_seats().empty());
}

// In Command the turn belongs to the squad at order[slot], and it is the player's unless that
// squad is on autoplay, is remote, or has a blocking online job. The steps build on each other, so
// their order matters.
TEST(State, PlayerTurn) {
    State s;
    s.match.phase = Phase::Command;
    s.match.order = {0, 1};
    // Slot 1 selects squad 1, the squad put on autoplay two lines further on.
    s.match.slot = 1;
    EXPECT_TRUE(s.player_turn());
    s.autoplay.flags[1] = true;
    EXPECT_FALSE(s.player_turn());
    s.match.slot = 2;  // past the order: the first squad of the turn list
    EXPECT_TRUE(s.player_turn());

    s.online = online::OnlineMatch{};
    // A ready job waiting and a watched job already sent do not take the turn away. A pass waiting
    // or an undo sent does, as the next steps show one at a time.
    s.online->pending.push_back(online::MatchJob::ready(std::nullopt));
    s.online->sent = online::MatchJob::watched();
    EXPECT_TRUE(s.player_turn());
    s.online->pending.push_back(online::MatchJob::pass());
    EXPECT_FALSE(s.player_turn());
    s.online->pending.clear();
    s.online->sent = online::MatchJob::undo();
    EXPECT_FALSE(s.player_turn());
    s.online->sent.reset();
    // The slot is still past the order, so the active squad is 0, and marking that seat remote
    // ends the player's turn.
    s.online->remote[0] = true;
    EXPECT_FALSE(s.player_turn());

    // Seat 0 is still remote here, yet the answer is true: in these phases the active squad's
    // owner is not what decides.
    for (const Phase p : {Phase::AwaitAct, Phase::Resolving, Phase::Upgrade, Phase::Finished}) {
        s.match.phase = p;
        EXPECT_TRUE(s.player_turn()) << rules::debug_name(p);
    }
    // The phase is still Finished, which gave true just above, so the playback alone turns the
    // answer to false.
    s.playback = replay::Playback{};
    EXPECT_FALSE(s.player_turn());
}

// Selecting a robot copies its position into `destination`, and a move is pending when the two
// differ. The selection and the order built on it are cleared separately.
TEST(State, SelectionAndTheOrderBeingBuilt) {
    State s;
    s.match.robots[0].position = rules::Pos{2, 3};
    s.select(0);
    EXPECT_EQ(s.destination, (rules::Pos{2, 3}));
    EXPECT_FALSE(s.has_pending_move());
    s.destination = rules::Pos{2, 4};
    EXPECT_TRUE(s.has_pending_move());
    // Being held depends on the selected robot's debuff: Paralyzed holds it, Burn does not.
    s.match.robots[0].debuff = rules::Debuff::Paralyzed;
    EXPECT_TRUE(s.held());
    s.match.robots[0].debuff = rules::Debuff::Burn;
    EXPECT_FALSE(s.held());

    s.attack_mode = true;
    s.placement_tile = rules::Pos{1, 1};
    // clear_order drops the destination, attack mode and placement tile but keeps the robot
    // selected, so another order can be started for it.
    s.clear_order();
    EXPECT_EQ(s.selected, 0u);
    EXPECT_FALSE(s.destination || s.attack_mode || s.placement_tile);
    s.clear_selection();
    EXPECT_FALSE(s.selected);
    EXPECT_FALSE(s.has_pending_move());

    s.select(1);  // off the board: no destination, and one side missing counts as a move
    EXPECT_FALSE(s.destination);
    EXPECT_FALSE(s.has_pending_move());
    s.destination = rules::Pos{0, 0};
    EXPECT_TRUE(s.has_pending_move());
}

TEST(State, DefaultKindIsTheFirstKindLeftToPlace) {
    State s;
    s.default_kind();
    ASSERT_TRUE(s.deploy_kind);
    // The kind picked must still have an undeployed robot in the current match; any such kind
    // would satisfy this line.
    EXPECT_EQ(s.match.undeployed(*s.deploy_kind).has_value(), true);
    // Putting the active team's robots on the board uses up all its kinds. They share one tile
    // because having a position is what counts here.
    for (std::size_t i = 0; i < s.match.robots.size(); ++i)
        if (s.match.robots[i].team == s.match.active_team()) s.match.robots[i].position = rules::Pos{0, 0};
    s.notice = "x";
    // With nothing left to place, the call clears the kind chosen earlier and also drops the
    // notice.
    s.default_kind();
    EXPECT_FALSE(s.deploy_kind);
    EXPECT_FALSE(s.notice);
}

// A bad index must end the process with a message instead of reading past the list. EXPECT_DEATH
// runs each statement in a child and looks for the given text in its error output.
TEST(StateDeath, ARobotIndexOutsideTheListStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    State s;
    s.selected = 99;
    EXPECT_DEATH((void)s.held(), "selected robot");
    // The valid seat indices are 0 to 5, so 6 is the first one that must stop.
    EXPECT_DEATH((void)s.autoplay[6], "seat index");
}

}  // namespace
}  // namespace zorv_game::screen

// The players card, the join card, the switch prompt and the waiting card, built headless and
// read back from the node tree.

#include <gtest/gtest.h>

#include <algorithm>

#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace ui = engine::ui;
using screen::testing::UiHarness;
using testing::carries;
using testing::labels;
using testing::shows;
namespace fx = testing;

// Builds the lobby's cards from a made-up online session and checks which labels they show and
// which actions their buttons carry. A test shapes an api::Lobby record, wraps it in a session for
// one viewer, and builds a card into a harness; the players card and seat rows also need a View of
// that session. A label and its action are checked apart, since a refused button keeps its text
// but carries no action. count tells how often a label appears, for badges that must not repeat.
std::size_t count(UiHarness& h, std::string_view label) { return std::ranges::count(labels(h), std::string(label)); }

// Keeps the harness alive after players returns, so a test can query the tree. Each Built is used
// for one card.
struct Built {
    UiHarness h;
    // Returns void because ASSERT_TRUE leaves the function with a bare return. A failure there
    // ends only this helper, and the test goes on with an empty harness. The view is empty when
    // the session has no lobby, so it is checked before use.
    void players(const online::Online& online, const Lobby& lobby = {}) {
        const auto view = View::of(online);
        ASSERT_TRUE(view.has_value());
        const Sprites sprites;
        h.build([&](engine::ChildSpawner& p) { return players_card(p, *view, lobby, online, sprites); });
    }
};

TEST(PlayersCard, OneSeatHostGetsTheOpenRowAndNoStart) {
    auto s = fx::session("host", fx::hosted(1));
    Built b;
    b.players(s.online);
    EXPECT_TRUE(shows(b.h, "SEAT 1"));
    // With one seat taken, the open row carries the next number, 2. Only one open row is shown
    // however many places are left, hence no SEAT 3.
    EXPECT_TRUE(shows(b.h, "SEAT 2"));
    EXPECT_TRUE(shows(b.h, "OPEN SEAT"));
    EXPECT_FALSE(shows(b.h, "SEAT 3"));
    EXPECT_TRUE(shows(b.h, "PLAYERS 1 / 6"));
    // The code A7KQ2M is shown with a space between its characters, so a search for the plain code
    // would not match this label.
    EXPECT_TRUE(shows(b.h, "A 7 K Q 2 M"));
    EXPECT_TRUE(shows(b.h, "START GAME"));
    // The label is there but the action isn't: a lone host sees the button and can't use it.
    EXPECT_FALSE(carries(b.h, Action::StartGame()));
    EXPECT_TRUE(shows(b.h, "CLOSE LOBBY"));
    EXPECT_TRUE(carries(b.h, Action::AddGuest()));
    EXPECT_TRUE(carries(b.h, Action::AddAi()));
}

TEST(PlayersCard, SixSeatsLeaveNoRoom) {
    // Six is the limit, so the open row goes and both add buttons with it. Watching doesn't stop
    // the host from starting.
    api::Lobby record = fx::hosted(6);
    // The host watches: its own seat goes to another player.
    record.seats[0] = fx::player_seat("ann", "Ann");
    auto s = fx::session("host", record);
    Built b;
    b.players(s.online);
    EXPECT_TRUE(shows(b.h, "SEAT 6"));
    EXPECT_FALSE(shows(b.h, "OPEN SEAT"));
    EXPECT_FALSE(shows(b.h, "ADD GUEST"));
    EXPECT_FALSE(shows(b.h, "ADD AI"));
    EXPECT_TRUE(shows(b.h, "WATCHING"));
    EXPECT_TRUE(shows(b.h, "NO OPEN SEAT"));
    EXPECT_FALSE(carries(b.h, Action::AddHost()));
    EXPECT_TRUE(carries(b.h, Action::StartGame()));
}

TEST(PlayersCard, AWatchingHostWithRoomMayJoinAsPlayer) {
    api::Lobby record = fx::hosted(2);
    record.seats[0] = fx::player_seat("ann", "Ann");
    auto s = fx::session("host", record);
    Built b;
    b.players(s.online);
    EXPECT_TRUE(carries(b.h, Action::AddHost()));
    EXPECT_TRUE(shows(b.h, "ROOK"));  // the handle in capitals
    // Not seated: no guests of its own to add.
    EXPECT_FALSE(carries(b.h, Action::AddGuest()));
    // Computer seats belong to the host whether or not it plays, so this action stays when adding
    // a guest doesn't.
    EXPECT_TRUE(carries(b.h, Action::AddAi()));
}

TEST(PlayersCard, EditAndRemoveFollowControlAndHosting) {
    api::Lobby record = fx::hosted(1);
    record.seats.push_back(fx::player_seat("wren", "Wren"));
    record.seats.push_back(fx::guest_seat("wren", "Wren's pal"));
    record.seats.push_back(fx::ai_seat("host", "Bot", "novice"));
    // The actions below name a seat by its position in the vector, so the stored indexes are
    // brought in line with it after the pushes.
    for (std::size_t i = 0; i < record.seats.size(); ++i) record.seats[i].index = static_cast<std::int32_t>(i);

    auto guest = fx::session("wren", record);
    Lobby editing;
    // The open picker is remembered by seat id, while the buttons use the position.
    editing.editing = record.seats[2].id;
    Built g;
    g.players(guest.online, editing);
    // Wren controls her own seat and her guest's, so she may edit and remove both. Seats 0 and 3
    // are the host's and its computer player's.
    for (std::size_t seat : {1, 2}) {
        EXPECT_TRUE(carries(g.h, Action::EditSquad(seat))) << seat;
        EXPECT_TRUE(carries(g.h, Action::RemoveSeat(seat))) << seat;
    }
    for (std::size_t seat : {0, 3}) {
        EXPECT_FALSE(carries(g.h, Action::EditSquad(seat))) << seat;
        EXPECT_FALSE(carries(g.h, Action::RemoveSeat(seat))) << seat;
    }
    // The open picker's EDIT is green, the other teal.
    const auto tone = [&](std::size_t seat) {
        return g.h.get<ui::BackgroundColor>(g.h.button_with(Action::EditSquad(seat))).color;
    };
    EXPECT_EQ(tone(2), hud::TONES[0].fill);
    EXPECT_EQ(tone(1), hud::TONES[1].fill);
    EXPECT_TRUE(shows(g.h, "WAITING FOR HOST"));
    EXPECT_TRUE(shows(g.h, "LEAVE LOBBY"));
    EXPECT_TRUE(shows(g.h, "WREN'S PAL"));
    EXPECT_TRUE(shows(g.h, "NOVICE"));

    auto host = fx::session("host", record);
    Built h;
    h.players(host.online);
    // Hosting gives the right to remove any seat, but not to edit it: the host edits its own seat
    // 0 and computer seat 3, and not Wren's seat 1.
    for (std::size_t seat = 0; seat < 4; ++seat) EXPECT_TRUE(carries(h.h, Action::RemoveSeat(seat))) << seat;
    EXPECT_TRUE(carries(h.h, Action::EditSquad(0)));
    EXPECT_TRUE(carries(h.h, Action::EditSquad(3)));
    EXPECT_FALSE(carries(h.h, Action::EditSquad(1)));
    // The host also controls seat 3, yet the badges mark its own seat alone.
    EXPECT_EQ(count(h.h, "HOST"), 1u);
    EXPECT_EQ(count(h.h, "YOU"), 1u);
}

TEST(PlayersCard, RefusedStartAndExplanationFollowTheirPrecedence) {
    // change is a plain function pointer, which works because none of the lambdas captures
    // anything. refusal is the text on the start button and line the explanation, empty when none
    // is due.
    struct Case {
        const char* name;
        std::string viewer;
        void (*change)(api::Lobby&);
        std::optional<std::string> notice;
        std::string_view refusal;
        std::optional<std::string_view> line;
    };
    constexpr std::string_view away_host =
        "Grayed-out players have not returned from the last match. Wait for them, or remove them to start.";
    constexpr std::string_view away_other = "Grayed-out players have not returned from the last match.";
    constexpr std::string_view bounds =
        "Squads marked OUT OF BOUNDS fall outside the Bot Settings. Each must change before the match can start.";
    // Sets both problems at once, so a case using it shows which one wins.
    const auto away_and_out = [](api::Lobby& l) {
        l.seats[1].away = true;
        l.seats[2].squadWithinBounds = false;
    };
    // The button reports players who are away first, then squads out of bounds, then the wait for
    // the host. The explanation follows the same order, but a notice takes its place while the
    // button text stays. During a match an away seat is expected, so it is neither greyed nor
    // named as the reason.
    const Case cases[] = {
        {"away beats bounds", "host", away_and_out, std::nullopt, "WAITING FOR PLAYERS", away_host},
        {"away, guest", "guest", away_and_out, std::nullopt, "WAITING FOR PLAYERS", away_other},
        {"bounds beat host", "guest", [](api::Lobby& l) { l.seats[2].squadWithinBounds = false; }, std::nullopt,
         "SQUADS OUT OF BOUNDS", bounds},
        {"guest waits", "guest", [](api::Lobby&) {}, std::nullopt, "WAITING FOR HOST", std::nullopt},
        {"notice hides the rest", "host", away_and_out, "Can't reach the game server.", "WAITING FOR PLAYERS",
         "Can't reach the game server."},
        {"in match: nobody greyed", "host",
         [](api::Lobby& l) {
             l.status = "match_in_progress";
             l.seats[1].away = true;
         },
         std::nullopt, "START GAME", std::nullopt},
    };
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(3);
        record.seats[2] = fx::player_seat("guest", "Gil");
        c.change(record);
        auto s = fx::session(c.viewer, record);
        s.online.notice = c.notice;
        Built b;
        b.players(s.online);
        EXPECT_TRUE(shows(b.h, c.refusal)) << c.name;
        EXPECT_FALSE(carries(b.h, Action::StartGame())) << c.name;
        // Each of the three sentences must be shown exactly when it is the expected one.
        // away_other is the opening of away_host, so this relies on shows comparing whole labels.
        // In the notice case none of the three matches, so all must be absent.
        for (std::string_view line : {away_host, away_other, bounds})
            EXPECT_EQ(shows(b.h, line), c.line == line) << c.name << ": " << line;
        if (c.notice) {
            EXPECT_TRUE(shows(b.h, *c.notice)) << c.name;
        }
        EXPECT_EQ(shows(b.h, "NOT BACK YET"), record.seats[1].away && !record.in_match()) << c.name;
    }
}

TEST(PlayersCard, CopiedShowsOnlyForTheShownCode) {
    auto s = fx::session("host", fx::hosted(2));
    // The copied code is compared with the lobby's own, A7KQ2M. A code copied from another lobby
    // leaves the button at COPY, and the action stays in every state. Only the first element
    // spells out its type; the bare braces after it convert to that.
    for (const auto& [copied, label] : {std::pair<std::optional<std::string>, std::string_view>{"A7KQ2M", "COPIED"},
                                        {"ZZZZZZ", "COPY"},
                                        {std::nullopt, "COPY"}}) {
        Lobby lobby;
        lobby.copied = copied;
        Built b;
        b.players(s.online, lobby);
        EXPECT_TRUE(shows(b.h, label)) << label;
        EXPECT_TRUE(carries(b.h, Action::CopyCode()));
    }
}

TEST(SeatRow, BadColoursAndSquadsShowWithoutFigures) {
    struct Case {
        const char* name;
        std::optional<std::string> primary, secondary;
        std::vector<std::string> squad;
        std::size_t figures;
        ui::Color accent;
    };
    // The same numbers as FALLBACK_PRIMARY, which an unknown colour name ends up with.
    const ui::Color coral{1.0f, 0.49f, 0.46f, 1.0f};
    const ui::Color sky{0.48f, 0.79f, 1.0f, 1.0f};
    // Unknown kinds are skipped before counting, and figures appear only when three known ones
    // remain: two and a stranger show none, three and a stranger show three. A missing colour
    // differs from an unknown one: without a secondary there are no figures and the border turns
    // SAGE_INK, while unknown names fall back and keep the figures.
    const Case cases[] = {
        {"pair and three kinds", "sky", "lemon", {"punch", "cannon", "air"}, 3, sky},
        {"unknown names fall back", "#ff0000", "nope", {"punch", "cannon", "air"}, 3, coral},
        {"only a primary", "sky", std::nullopt, {"punch", "cannon", "air"}, 0, SAGE_INK},
        {"two kinds and a stranger", "sky", "lemon", {"punch", "cannon", "laser_cat"}, 0, sky},
        {"a stranger skipped", "sky", "lemon", {"punch", "laser_cat", "cannon", "air"}, 3, sky},
    };
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(2);
        api::Seat& seat = record.seats[1];
        seat.primaryColor = c.primary;
        seat.secondaryColor = c.secondary;
        seat.squad = api::SeatSquad{c.squad, "sq", "Squad"};
        auto s = fx::session("host", record);
        const View view = *View::of(s.online);
        const Sprites sprites;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { seat_row(p, view, Lobby{}, sprites, 1); });
        const engine::Entity row = h.only();
        EXPECT_EQ(h.get<ui::BorderColor>(row).left, c.accent) << c.name;
        EXPECT_EQ(h.with<ui::ImageNode>(row).size(), c.figures * 2) << c.name;  // body and accent layers
    }
}

TEST(SeatRow, UnknownDifficultyReadsExpertAndOutOfBoundsIsMarked) {
    api::Lobby record = fx::hosted(2);
    // No such difficulty exists, so the row has to read EXPERT instead of the raw word.
    record.seats[1] = fx::ai_seat("host", "Bot", "grandmaster");
    record.seats[1].squadWithinBounds = false;
    auto s = fx::session("host", record);
    const View view = *View::of(s.online);
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { seat_row(p, view, Lobby{}, Sprites{}, 1); });
    EXPECT_TRUE(shows(h, "EXPERT"));
    EXPECT_TRUE(shows(h, "OUT OF BOUNDS"));
    const engine::Entity row = h.only();
    // The mark is carried by the row node itself, as a faint SALMON fill and a 2 px outline, with
    // the height at 52.
    EXPECT_EQ(h.get<ui::BackgroundColor>(row).color, SALMON.with_alpha(0.14f));
    EXPECT_EQ(h.get<ui::Outline>(row).width, 2.0f);
    EXPECT_EQ(h.size(row).y, 52.0f);
}

TEST(JoinCard, BoxesAndTheJoinButton) {
    // gold is the index of the highlighted box, or empty when none is; live says whether the
    // button carries the join action.
    struct Case {
        std::string code;
        std::uint64_t in_flight;
        std::optional<std::size_t> gold;
        std::string_view button;
        bool live;
    };
    // The gold box is the next one to fill, so its index equals the code's length: 4 for A7KQ and
    // none for a full code. Joining needs all six characters and no request in flight. Any count
    // above zero changes the label and removes the action, even when the code is short.
    const Case cases[] = {
        {"", 0, 0, "JOIN", false},
        {"A7KQ", 0, 4, "JOIN", false},
        {"A7KQ2M", 0, std::nullopt, "JOIN", true},
        {"A7KQ2M", 1, std::nullopt, "JOINING...", false},
        {"A7", 2, 2, "JOINING...", false},
    };
    for (const Case& c : cases) {
        auto s = fx::session("host", std::nullopt);
        s.online.in_flight = c.in_flight;
        Lobby lobby;
        lobby.code = c.code;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { join_card(p, lobby, s.online); });
        std::vector<engine::Entity> boxes;
        // The boxes have no label or action to find them by, so they are picked out by their exact
        // size. A change to the card's box size has to be made here too.
        for (const engine::Entity e : h.descendants(h.only()))
            if (h.size(e).x == 48.0f && h.size(e).y == 58.0f) boxes.push_back(e);
        ASSERT_EQ(boxes.size(), 6u) << c.code;
        for (std::size_t i = 0; i < 6; ++i) {
            // An empty optional equals no index, so a full code expects no gold box at all.
            const bool gold = c.gold == i;
            EXPECT_EQ(h.get<ui::BorderColor>(boxes[i]).top, gold ? GOLD_INK : SAGE_INK.with_alpha(0.5f)) << c.code << i;
            // A typed character is a child text node, so boxes past the end of the code must have
            // no children.
            EXPECT_EQ(h.children(boxes[i]).size(), i < c.code.size() ? 1u : 0u) << c.code << i;
        }
        EXPECT_TRUE(shows(h, c.button)) << c.code;
        EXPECT_EQ(carries(h, Action::Join()), c.live) << c.code;
        // Leaving must stay possible while a join is in flight.
        EXPECT_TRUE(carries(h, Action::ExitToMenu()));
    }
    auto s = fx::session("host", std::nullopt);
    s.online.notice = "No open lobby uses A7KQ2M.";
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { join_card(p, Lobby{}, s.online); });
    EXPECT_EQ(h.span(h.text_node("No open lobby uses A7KQ2M.")).color, SALMON);
}

TEST(SwitchCard, SentencesByWhereThePlayerStands) {
    struct Case {
        const char* name;
        std::string viewer;
        std::string status;
        bool has_lobby;
        Switch prompt;
        std::string sentence;
        std::string confirm;
    };
    // The sentence is put together from two parts. The viewer's place gives the first: a host
    // closes the lobby or, during a match, leaves it to those still playing; a seated guest leaves
    // the lobby of a host named as stored, not in capitals; anyone without a lobby or a seat gets
    // the general wording, even during a match. The kind of switch gives the ending and the second
    // verb on the button, after CLOSE for a host and LEAVE for the others.
    const Case cases[] = {
        {"host, open", "host", "open", true, Switch{Switch::Join{"ABCDEF"}},
         "You will close your lobby for everyone if you join this one.", "CLOSE AND JOIN"},
        {"host, closed", "host", "closed", true, Switch{Switch::Create{}},
         "You will close your lobby for everyone if you create a new one.", "CLOSE AND CREATE"},
        {"host, in match", "host", "match_in_progress", true, Switch{Switch::Search{"p", std::nullopt}},
         "You will surrender the match in progress and leave your lobby, which stays with any player still in the "
         "match if you search for a match.",
         "CLOSE AND SEARCH"},
        {"seated, in match", "guest", "match_in_progress", true, Switch{Switch::Search{"p", std::nullopt}},
         "You will surrender the match in progress and leave Rook's lobby if you search for a match.",
         "LEAVE AND SEARCH"},
        {"seated, open", "guest", "open", true, Switch{Switch::Join{"ABCDEF"}},
         "You will leave Rook's lobby if you join this one.", "LEAVE AND JOIN"},
        {"no lobby", "guest", "open", false, Switch{Switch::Create{}},
         "You will leave your current lobby if you create a new one.", "LEAVE AND CREATE"},
        {"a lobby of strangers", "stranger", "match_in_progress", true, Switch{Switch::Create{}},
         "You will leave your current lobby if you create a new one.", "LEAVE AND CREATE"},
    };
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(2);
        record.seats[1] = fx::player_seat("guest", "Gil");
        record.status = c.status;
        // Wrapping the record in std::optional gives both branches a common type, since a plain
        // Lobby and std::nullopt have none.
        auto s = fx::session(c.viewer, c.has_lobby ? std::optional(record) : std::nullopt);
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { switch_card(p, c.prompt, s.online); });
        EXPECT_TRUE(shows(h, "ONE LOBBY AT A TIME")) << c.name;
        EXPECT_TRUE(shows(h, c.sentence)) << c.name;
        EXPECT_TRUE(shows(h, c.confirm)) << c.name;
        EXPECT_EQ(h.get<ui::BackgroundColor>(h.button_with(Action::ConfirmSwitch())).color, hud::TONES[2].fill);
        EXPECT_TRUE(carries(h, Action::CancelSwitch())) << c.name;
    }
}

TEST(WaitingCard, NoticeReplacesTheOpeningLine) {
    auto s = fx::session("host", std::nullopt);
    UiHarness quiet;
    quiet.build([&](engine::ChildSpawner& p) { waiting_card(p, s.online); });
    EXPECT_TRUE(shows(quiet, "OPENING LOBBY..."));
    EXPECT_TRUE(carries(quiet, Action::ExitToMenu()));

    s.online.notice = "Can't reach the game server.";
    // A second harness, because the first still holds the nodes of the quiet card and the opening
    // line would be found there.
    UiHarness failed;
    failed.build([&](engine::ChildSpawner& p) { waiting_card(p, s.online); });
    EXPECT_FALSE(shows(failed, "OPENING LOBBY..."));
    // The notice takes the opening line's place in SALMON, the colour the join card uses for its
    // notice.
    EXPECT_EQ(failed.span(failed.text_node("Can't reach the game server.")).color, SALMON);
}

}  // namespace
}  // namespace zorv_game::screen::lobby

// The lobby pages' state: typing a code, sections, the start rule, switches through the
// session, and the clipboard's retries.

#include <gtest/gtest.h>

#include "lobby/lobby_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

using online::Job;
using title::Screen;
namespace fx = testing;

// Drives the lobby page's state directly, with no interface built: a bare Lobby for typing,
// sections and prompts, a View over a lobby record for the start rule, and a test session for
// switches. A Switch passes through two stages: ask_to_switch stores it as a prompt, and enter
// later changes the page and queues a job on the session. The session's job receiver is held by
// the test, so a test drains it to see what was sent, and drains again before checking the next
// switch.
TEST(LobbyCode, TypingKeepsOnlyJoinCharacters) {
    struct Case {
        std::string before;
        std::string typed;
        std::string after;
    };
    // Typed text is upper-cased, filtered and cut at six characters. I, O, 0 and 1 are refused, so
    // "io01" leaves nothing. Filtering drops bytes one by one instead of rejecting the whole
    // input: the two bytes of é vanish from "a\xC3\xA9z" and "AZ" remains. A full code ignores
    // further keys, as "ABCDEF" plus "G" shows.
    const Case cases[] = {
        {"", "abc", "ABC"},
        {"", "io01", ""},
        {"", "ABCDEFGH", "ABCDEF"},
        {"", "\xC3\xA9", ""},            // é
        {"", "\xC3\x9F", ""},            // ß
        {"", "\xEF\xBC\xA1", ""},        // full-width A
        {"", "ab-cd ef", "ABCDEF"},      // a paste, trimmed by the keys
        {"AB2", "x", "AB2X"},
        {"ABCDEF", "G", "ABCDEF"},
        {"", "a\xC3\xA9z", "AZ"},
    };
    for (const Case& c : cases) {
        Lobby lobby;
        lobby.code = c.before;
        lobby.type_code(c.typed);
        EXPECT_EQ(lobby.code, c.after) << c.typed;
    }
}

TEST(LobbyCode, SpacedJoinsCharactersWithSingleSpaces) {
    EXPECT_EQ(spaced(""), "");
    EXPECT_EQ(spaced("AB2"), "A B 2");
    EXPECT_EQ(spaced("A7KQ2M"), "A 7 K Q 2 M");
}

TEST(LobbySections, DefaultsAndToggles) {
    Lobby lobby;
    // With nothing toggled, sections 0 to 4 and 6 are open and the others tried are closed,
    // including ids as large as 200.
    for (std::uint8_t id : {0, 1, 2, 3, 4, 6}) EXPECT_TRUE(section_open(lobby.sections, id)) << int(id);
    for (std::uint8_t id : {5, 7, 8, 9, 31, 32, 200}) EXPECT_FALSE(section_open(lobby.sections, id)) << int(id);

    // The list holds the ids that differ from their default, so being listed closes section 3 but
    // opens section 5. Toggling 3 twice must restore exactly {7}, with no leftover or duplicate
    // entry; toggling 5 appends it after 7.
    lobby.sections = {7};
    lobby.toggle(3);
    EXPECT_FALSE(section_open(lobby.sections, 3));
    lobby.toggle(3);
    EXPECT_EQ(lobby.sections, std::vector<std::uint8_t>{7});
    EXPECT_TRUE(section_open(lobby.sections, 3));

    lobby.toggle(5);
    EXPECT_TRUE(section_open(lobby.sections, 5));
    EXPECT_EQ(lobby.sections, (std::vector<std::uint8_t>{7, 5}));
}

TEST(LobbyStart, OnlyTheHostOfAFullyReadyOpenLobby) {
    struct Case {
        const char* name;
        std::size_t seats;
        std::string viewer;
        void (*change)(api::Lobby&);
        bool can;
    };
    // Two to six seats may start, so one and seven sit just outside the range. Each refused row
    // breaks one condition and keeps the rest valid, which ties the refusal to that condition. The
    // row that marks seats[2] away needs at least three seats.
    const Case cases[] = {
        {"one seat", 1, "host", [](api::Lobby&) {}, false},
        {"seven seats", 7, "host", [](api::Lobby&) {}, false},
        {"closed", 3, "host", [](api::Lobby& l) { l.status = "closed"; }, false},
        {"in match", 3, "host", [](api::Lobby& l) { l.status = "match_in_progress"; }, false},
        {"not the host", 3, "guest", [](api::Lobby&) {}, false},
        {"one away", 3, "host", [](api::Lobby& l) { l.seats[2].away = true; }, false},
        {"one out of bounds", 3, "host", [](api::Lobby& l) { l.seats[1].squadWithinBounds = false; }, false},
        {"two seats", 2, "host", [](api::Lobby&) {}, true},
        {"six seats", 6, "host", [](api::Lobby&) {}, true},
    };
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(c.seats);
        c.change(record);
        EXPECT_EQ((View{record, c.viewer}.can_start()), c.can) << c.name;
    }
}

TEST(LobbySwitch, EqualityComparesVariantAndTexts) {
    const Switch plain{Switch::Search{"ranked", std::nullopt}};
    EXPECT_NE(plain, (Switch{Switch::Search{"ranked", "squad-1"}}));
    EXPECT_EQ(plain, (Switch{Switch::Search{"ranked", std::nullopt}}));
    EXPECT_NE((Switch{Switch::Join{"ABCDEF"}}), (Switch{Switch::Join{"ABCDEG"}}));
    // Both sides carry no text to tell them apart, so only the kind of switch can make them
    // unequal.
    EXPECT_NE((Switch{Switch::Create{}}), (Switch{Switch::Join{""}}));
}

TEST(LobbySwitch, AskingMovesOffTheLobbyPageOnlyAndReplacesThePrompt) {
    Lobby lobby;
    Screen page = Screen::Lobby;
    lobby.ask_to_switch(Switch{Switch::Create{}}, page);
    EXPECT_EQ(page, Screen::Title);

    // From a page other than the lobby, the prompt is stored but the page stays put. The second
    // request overwrites the first, so a single pending switch is kept.
    page = Screen::Matchmaking;
    lobby.ask_to_switch(Switch{Switch::Join{"ABCDEF"}}, page);
    EXPECT_EQ(page, Screen::Matchmaking);
    EXPECT_EQ(lobby.switch_, (Switch{Switch::Join{"ABCDEF"}}));
}

TEST(LobbySwitch, EnteringQueuesItsJobThroughTheSession) {
    auto s = fx::session("host", std::nullopt);
    Screen page = Screen::Title;
    Switch{Switch::Create{}}.enter(s.online, page, true);
    // Create moves to the lobby page at once, before any reply, and lobby_pending marks the wait.
    EXPECT_EQ(page, Screen::Lobby);
    EXPECT_EQ(s.online.in_flight, 1u);
    EXPECT_TRUE(s.online.lobby_pending);
    auto jobs = s.jobs.drain();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(jobs[0].is<Job::CreateLobby>());
    EXPECT_TRUE(std::get<Job::CreateLobby>(jobs[0].value).leave_current_lobby);

    page = Screen::JoinLobby;
    Switch{Switch::Join{"ABCDEF"}}.enter(s.online, page, false);
    // Join leaves the player on the code page, unlike Create.
    EXPECT_EQ(page, Screen::JoinLobby);
    jobs = s.jobs.drain();
    ASSERT_EQ(jobs.size(), 1u);
    const auto& join = std::get<Job::JoinByCode>(jobs[0].value);
    EXPECT_EQ(join.code, "ABCDEF");
    EXPECT_FALSE(join.leave_current_lobby);

    page = Screen::Matchmaking;
    Switch{Switch::Search{"ranked", "squad-1"}}.enter(s.online, page, true);
    EXPECT_EQ(s.online.search_playlist, "ranked");
    jobs = s.jobs.drain();
    ASSERT_EQ(jobs.size(), 1u);
    const auto& search = std::get<Job::Search>(jobs[0].value);
    EXPECT_EQ(search.squad_id, "squad-1");
    EXPECT_TRUE(search.leave_current_lobby);
    // Draining the receiver takes the jobs out but does not finish them, so the count has grown by
    // one for each of the three switches.
    EXPECT_EQ(s.online.in_flight, 3u);
}

TEST(LobbySwitch, AStoppedWorkerCountsNothingButCreateStillShowsTheLobby) {
    // Moving the receiver into a local that ends at once destroys it, so the later sends have
    // nobody to reach. A failed send must leave in_flight and lobby_pending untouched, or the page
    // would wait for a reply that cannot come.
    auto s = fx::session("host", std::nullopt);
    { auto gone = std::move(s.jobs); }
    Screen page = Screen::Title;
    Switch{Switch::Create{}}.enter(s.online, page, false);
    EXPECT_EQ(page, Screen::Lobby);
    EXPECT_EQ(s.online.in_flight, 0u);
    EXPECT_FALSE(s.online.lobby_pending);
    Switch{Switch::Join{"ABCDEF"}}.enter(s.online, page, false);
    EXPECT_EQ(s.online.in_flight, 0u);
    EXPECT_FALSE(s.online.lobby_pending);
}

TEST(LobbyClipboard, TriesElevenTimesAtMost) {
    for (const auto& [refusals, copied] : {std::pair{0, true}, {10, true}, {11, false}}) {
        int calls = 0;
        const bool result = copy_to_clipboard("A7KQ2M", [&](std::string_view text) {
            EXPECT_EQ(text, "A7KQ2M");
            // The first `refusals` calls fail and the next one succeeds. With 10 refusals the
            // eleventh call copies the text; with 11 the limit is reached first, so the result is
            // false after 11 calls.
            return ++calls > refusals;
        });
        EXPECT_EQ(result, copied) << refusals;
        EXPECT_EQ(calls, std::min(refusals + 1, 11)) << refusals;
    }
}

TEST(LobbyView, NeedsAProfileAndACurrentLobby) {
    auto s = fx::session("host", fx::hosted(2));
    ASSERT_TRUE(View::of(s.online).has_value());
    EXPECT_TRUE(View::of(s.online)->host());
    EXPECT_FALSE(View::of(s.online, false)->footer);
    // A lobby in which the profile holds nothing is not the player's current lobby.
    auto stranger = fx::session("someone", fx::hosted(2));
    EXPECT_FALSE(View::of(stranger.online).has_value());
    // The lobby record is still in the session here, so the missing profile alone makes the view
    // empty.
    s.online.profile.reset();
    EXPECT_FALSE(View::of(s.online).has_value());
}

}  // namespace
}  // namespace zorv_game::screen::lobby

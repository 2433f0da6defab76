// The matchmaking page's state: the clock, the cancel on leaving, the snapshot and the squad
// the player's seat fields.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/app.hpp"
#include "lobby/lobby_fixture.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"
#include "zorv_game/screen/plugin.hpp"

namespace zorv_game::screen::matchmaking {
namespace {

namespace ui = engine::ui;
using online::Job;
using title::Screen;

// Covers the matchmaking state that sits behind the page: the search clock's text and its writes,
// the cancel sent on leaving, the view snapshot, and the lookups for the chosen playlist and
// squad. The pure lookups run on a test session alone. The clock and the cancel run as systems
// inside a small App, where each app.update() is one frame and results are read back from the
// world or the job receiver.
TEST(SearchClock, Text) {
    struct Case {
        double now;
        std::optional<double> start;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Elapsed time is cut to whole seconds and minutes do not roll into hours: 4725 - 1000 = 3725
    // seconds gives 62:05. A start that is missing, not a number or later than now reads 0:00. An
    // enormous span stops at the largest 64-bit unsigned count, 18446744073709551615 seconds,
    // which is 307445734561825860 minutes and 15 seconds, instead of overflowing.
    const Case cases[] = {
        {1000, 1000, "0:00"},  {1007, 1000, "0:07"},  {1059, 1000, "0:59"},  {1060, 1000, "1:00"},
        {1754, 1000, "12:34"}, {4600, 1000, "60:00"}, {4725, 1000, "62:05"}, {1000.9, 1000, "0:00"},
        {1000, 1500, "0:00"},  {1000, std::nullopt, "0:00"}, {1000, nan, "0:00"}, {0, 0.5, "0:00"},
        {1000, -1e30, "307445734561825860:15"},
    };
    for (const Case& c : cases) EXPECT_EQ(clock_text(c.now, c.start), c.text) << c.now;
}

// Counts the frames' text changes as seen by the change filter.
struct ClockWrites {
    std::size_t changed = 0;
};

TEST(SearchClock, AFrameWithinTheSameSecondWritesNothing) {
    engine::App app;
    auto made = online::Online::for_tests();
    made.online.search_playlist = "ranked";
    made.online.search_started = 993.0;
    app.insert_resource(std::move(made.online));
    app.init_resource<ClockWrites>();
    ui::TextSpan span;
    span.text = "0:00";
    ui::Text shown;
    shown.spans.push_back(span);
    const engine::Entity clock = app.world().spawn(std::move(shown), SearchClock{});
    // Static storage lets the system lambda read the time without a capture, while the test moves
    // it forward between frames.
    static double now = 1000.0;
    // Chaining runs the counter after the clock system, so a write is counted in the frame that
    // made it.
    app.add_systems(engine::Update,
                    engine::chain(
                        [](engine::Res<online::Online> online, engine::Query<ui::Text&, engine::With<SearchClock>> clocks) {
                            show_search_time(*online, now, clocks);
                        },
                        [](engine::ResMut<ClockWrites> writes,
                           engine::Query<engine::Entity, engine::With<SearchClock>, engine::Changed<ui::Text>> changed) {
                            for (auto e : changed) {
                                (void)e;
                                ++writes->changed;
                            }
                        }));
    app.update();
    // Seven seconds have passed since 993, so the initial "0:00" has to be rewritten as "0:07".
    EXPECT_EQ(app.world().resource<ClockWrites>().changed, 1u);
    // 7.5 seconds still reads "0:07". Writing the same text again would mark it changed and raise
    // the count.
    now = 1000.5;
    app.update();
    EXPECT_EQ(app.world().resource<ClockWrites>().changed, 1u);
    now = 1001.0;
    app.update();
    EXPECT_EQ(app.world().resource<ClockWrites>().changed, 2u);
    EXPECT_EQ(app.world().get<ui::Text>(clock)->spans.front().text, "0:08");
}

// Runs leave_matchmaking under its menus condition and keeps the receiving end of the session's
// jobs, so a test can change the page and count the cancels that follow.
struct Leaving : ::testing::Test {
    engine::App app;
    // Optional because the receiver only exists once SetUp has made the session.
    std::optional<engine::Receiver<Job>> jobs;

    void SetUp() override {
        auto made = online::Online::for_tests();
        jobs.emplace(std::move(made.jobs));
        app.insert_resource(std::move(made.online));
        app.insert_resource(Screen::Matchmaking);
        app.add_systems(engine::Update, engine::system(leave_matchmaking).run_if(menus));
        // One frame on the matchmaking page passes before the test body sets up its search.
        app.update();
    }
    online::Online& online() { return app.world().resource_mut<online::Online>().get(); }
    void show(Screen page) {
        app.world().resource_mut<Screen>().write() = page;
        app.update();
    }
    // Draining empties the queue, so each call counts only the cancels sent since the previous
    // one. Jobs of other kinds are discarded along the way.
    std::size_t cancels() {
        std::size_t n = 0;
        for (const Job& j : jobs->drain()) n += j.is<Job::CancelSearch>();
        return n;
    }
};

TEST_F(Leaving, TheFirstMenuPageAfterASearchCancelsItOnce) {
    online().search_playlist = "ranked";
    online().search_started = 5.0;
    // A frame spent on the matchmaking page itself must keep the search going.
    app.update();
    EXPECT_EQ(cancels(), 0u);
    show(Screen::Hangar);
    EXPECT_EQ(cancels(), 1u);
    // Clearing the search together with sending the cancel is what keeps the next menu page from
    // sending a second one.
    EXPECT_FALSE(online().search_playlist.has_value());
    EXPECT_FALSE(online().search_started.has_value());
    show(Screen::Title);
    EXPECT_EQ(cancels(), 0u);
}

TEST_F(Leaving, TheMatchScreenSendsNoCancel) {
    online().search_playlist = "ranked";
    show(Screen::Online);
    EXPECT_EQ(cancels(), 0u);
    // The search is left in the session as well, not just spared a cancel.
    EXPECT_TRUE(online().search_playlist.has_value());
}

TEST_F(Leaving, NothingWithoutASearch) {
    show(Screen::Title);
    EXPECT_EQ(cancels(), 0u);
    EXPECT_EQ(online().in_flight, 0u);
}

TEST(MatchmakingView, FollowsTheSearchAndTheComputerRequest) {
    auto made = online::Online::for_tests();
    Matchmaking page;
    const MatchmakingView before = page.view(made.online);
    // Two snapshots of unchanged state must compare equal, since the inequalities below would
    // otherwise prove nothing.
    EXPECT_EQ(before, page.view(made.online));
    made.online.search = api::MatchmakingSearch{std::nullopt, "ranked", 3, "2026-01-01T00:00:00Z"};
    const MatchmakingView searching = page.view(made.online);
    EXPECT_NE(searching, before);
    made.online.search->searching = 4;
    EXPECT_NE(page.view(made.online), searching);
    made.online.ai_requested = true;
    EXPECT_NE(page.view(made.online), searching);
}

TEST(MatchmakingPlaylist, TheFirstWithTheChosenId) {
    auto made = online::Online::for_tests();
    Matchmaking page;
    page.chosen_playlist = "b";
    EXPECT_EQ(page.playlist(made.online), nullptr);
    // Two playlists share the id "b". The lookup returns a pointer into the session's own list, so
    // comparing addresses tells the first match from the second.
    made.online.playlists = std::vector<api::Playlist>(3);
    (*made.online.playlists)[0].id = "a";
    (*made.online.playlists)[1].id = "b";
    (*made.online.playlists)[2].id = "b";
    EXPECT_EQ(page.playlist(made.online), &(*made.online.playlists)[1]);
    page.chosen_playlist = "gone";
    EXPECT_EQ(page.playlist(made.online), nullptr);
    page.chosen_playlist.reset();
    EXPECT_EQ(page.playlist(made.online), nullptr);
}

TEST(MatchmakingSeat, TheChosenSquadElseTheDefaultElseNone) {
    auto made = online::Online::for_tests();
    Matchmaking page;
    page.chosen_squad = "s2";
    EXPECT_EQ(seat_squad(page, made.online), nullptr);
    made.online.hangar = api::Hangar{};
    // A reference into the session's hangar: later edits reach seat_squad directly. The list is
    // sized once before any address is compared, because resizing could move the squads.
    auto& squads = made.online.hangar->squads;
    squads.resize(3);
    squads[0].id = "s1";
    squads[1].id = "s2";
    squads[2].id = "s3";
    EXPECT_EQ(seat_squad(page, made.online), &squads[1]);
    // An id that matches no squad gives null while no squad is the default. Once s3 is marked
    // default, the same unmatched id falls back to it.
    page.chosen_squad = "gone";
    EXPECT_EQ(seat_squad(page, made.online), nullptr);
    squads[2].default_ = true;
    EXPECT_EQ(seat_squad(page, made.online), &squads[2]);

    const api::Profile profile = lobby::testing::profile("p1", "Wren");
    squads[2].name = "Hammers";
    squads[2].botDefinitionIds = {"punch", "cannon", "air"};
    // The profile's id fills the seat, controller and profile ids alike, and the squad's bots, id
    // and name are carried into the seat. With a null squad the seat simply has none.
    const api::Seat seat = player_seat(profile, &squads[2]);
    EXPECT_EQ(seat.id, "p1");
    EXPECT_EQ(seat.controllerProfileId, "p1");
    EXPECT_EQ(seat.profileId, "p1");
    EXPECT_EQ(seat.kind, "player");
    EXPECT_EQ(seat.name, "Wren");
    EXPECT_EQ(seat.primaryColor, "sky");
    EXPECT_EQ(seat.secondaryColor, "lemon");
    EXPECT_EQ(seat.squad, (api::SeatSquad{{"punch", "cannon", "air"}, "s3", "Hammers"}));
    EXPECT_TRUE(seat.hangarMeetsBounds && seat.squadWithinBounds);
    EXPECT_FALSE(player_seat(profile, nullptr).squad.has_value());
}

}  // namespace
}  // namespace zorv_game::screen::matchmaking

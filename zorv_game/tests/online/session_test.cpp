// The online session resource: the worker's order and counting, its end, searches, lobby
// links, and the page and lobby rules.

#include "server_records/json.hpp"
#include "zorv_game/screen/online/session.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "net/net_fixture.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace fixtures = zorv_game::testing::fixtures;
using net::client::test::LoopbackServer;
using net::client::test::settings_for;
using net::client::test::TempFolder;
using Served = zorv_game::testing::Reply;
using Answer = online::Reply;
using namespace std::chrono_literals;
using net::client::test::eventually;

// Upper bound on the wait for the worker thread to finish. A passing run returns as soon as the
// thread ends, so only a hang spends the full time.
constexpr auto kGuard = 5s;
using net::client::test::kEmail;

// Reduces each queued job to its variant index, so a test can compare the order of job kinds
// without comparing payloads. Draining empties the queue: a second call sees only jobs sent since
// the first.
std::vector<std::size_t> kinds(engine::Receiver<Job>& jobs) {
    std::vector<std::size_t> out;
    for (const auto& j : jobs.drain()) out.push_back(j.value.index());
    return out;
}

struct WorkerTest : ::testing::Test {
    TempFolder folder;
    LoopbackServer server;
};

// The hangar request stalls at the server while a second job waits behind it. The replies must
// then come out in sending order, although the second request could have been answered at once.
TEST_F(WorkerTest, RepliesComeInJobOrderAndTheFrameNeverWaits) {
    server.always("GET", "/v1/app/hangar", Served::stall());
    server.always("GET", "/downloads/zorv/latest-windows.json", Served::blank(404));
    Online online = start_online_worker(settings_for(server.base_url(), folder.path, 10s));
    // The session is put into the client directly instead of through a login call, so the first
    // request waited for below is the hangar one.
    online.client->keep(*api::json::read<auth_api::AuthenticatedSession>(fixtures::authenticated_session("a", "r")));
    online.send(Job{Job::LoadHangar{}});
    // Without this wait the empty check below could pass merely because the worker had not yet
    // picked up the first job.
    ASSERT_TRUE(server.wait_for_requests(1));
    online.send(Job{Job::CheckUpdate{}});
    // The worker is held at the server; this frame finds nothing and goes on.
    EXPECT_TRUE(online.take_replies().empty());
    EXPECT_EQ(online.in_flight, 2u);
    server.release();
    std::vector<Answer> got;
    ASSERT_TRUE(eventually([&] {
        // The two replies may turn up in different polls, so they are gathered across calls until
        // both are there.
        for (auto& r : online.take_replies()) got.push_back(std::move(r));
        return got.size() >= 2;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].is<Answer::Failed>());
    EXPECT_EQ(got[0].get<Answer::Failed>()->label, "hangar");
    // The 404 for the build record still yields a LatestBuild reply, not a Failed one.
    EXPECT_TRUE(got[1].is<Answer::LatestBuild>());
    EXPECT_EQ(online.in_flight, 0u);
}

// One job is counted but three replies are queued. All three must be handed over, and the count
// goes from 1 to 0 instead of below zero or wrapping round.
TEST(OnlineCount, DrainingMoreThanCountedStopsAtZero) {
    auto t = Online::for_tests();
    t.online.send(Job{Job::LoadHangar{}});
    for (int i = 0; i < 3; ++i) t.replies.send(Answer{Answer::Done{}});
    EXPECT_EQ(t.online.take_replies().size(), 3u);
    EXPECT_EQ(t.online.in_flight, 0u);
}

TEST(OnlineWorker, EndsWhenItsRepliesHaveNoReader) {
    auto [job_tx, job_rx] = engine::channel<Job>();
    auto [reply_tx, reply_rx] = engine::channel<Answer>();
    auto client = std::make_shared<net::client::Client>(net::client::ClientSettings{});
    Online online(client, std::move(job_tx), std::move(reply_rx));
    // Both channel ends are moved through the closure into serve_jobs, so none stays open in the
    // test once the worker returns. The later send depends on that to find the job channel closed.
    auto worker = std::async(std::launch::async, [&, rx = std::move(job_rx), tx = std::move(reply_tx)]() mutable {
        serve_jobs(client, std::move(rx), std::move(tx));
    });
    online.replies.reset();
    online.send(Job{Job::LoadPlaylists{}});  // answered into nowhere: the worker ends
    ASSERT_EQ(worker.wait_for(kGuard), std::future_status::ready);
    // The first job was accepted and its reply can never be taken, so it stays counted.
    EXPECT_EQ(online.in_flight, 1u);
    online.send(Job{Job::CreateLobby{false}});
    // A job the ended worker cannot receive is neither counted nor marked as a pending lobby;
    // otherwise the player would wait for a reply that cannot come.
    EXPECT_EQ(online.in_flight, 1u);
    EXPECT_FALSE(online.lobby_pending);
}

// A request for a computer opponent goes out only during a search and once in each. Of the four
// calls, the one before any search and the repeat send nothing, which leaves search, ai, search,
// ai.
TEST(OnlineSearch, OneComputerMatchPerSearch) {
    auto t = Online::for_tests();
    auto& o = t.online;
    o.play_against_ai();  // no search
    o.start_search("duel", std::nullopt, false);
    EXPECT_GT(*o.search_started, 0.0);
    o.play_against_ai();
    o.play_against_ai();
    o.end_search();
    o.start_search("duel", "squad-1", true);
    o.play_against_ai();
    const auto search = Job{Job::Search{}}.value.index();
    const auto ai = Job{Job::PlayAgainstAi{}}.value.index();
    EXPECT_EQ(kinds(t.jobs), (std::vector<std::size_t>{search, ai, search, ai}));
    EXPECT_EQ(o.in_flight, 4u);
}

TEST(OnlineSearch, StoppingWithoutASearchClearsAndSendsNothing) {
    auto t = Online::for_tests();
    auto& o = t.online;
    // The search state is set by hand because start_search would queue a job of its own and spoil
    // the check for an empty queue.
    o.search_started = 5.0;
    o.ai_requested = true;
    o.search_link = net::live::LiveLink::matchmaking(o.client, {.backoff_step = 10s});
    o.stop_search();
    EXPECT_TRUE(t.jobs.drain().empty());
    EXPECT_EQ(o.search_started, std::nullopt);
    EXPECT_FALSE(o.ai_requested);
    EXPECT_FALSE(o.search_link);

    o.start_tutorial();  // no profile
    EXPECT_TRUE(t.jobs.drain().empty());
    EXPECT_FALSE(o.tutorial_requested);
    o.profile = api::Profile{};
    o.start_tutorial();
    EXPECT_EQ(t.jobs.drain().size(), 1u);
    EXPECT_TRUE(o.tutorial_requested);
}

TEST(OnlineSend, CountsAndMarksLobbyJobs) {
    auto t = Online::for_tests();
    t.online.send(Job{Job::LoadHangar{}});
    EXPECT_FALSE(t.online.lobby_pending);
    t.online.send(Job{Job::JoinByCode{"ABC234", false}});
    EXPECT_TRUE(t.online.lobby_pending);
    EXPECT_EQ(t.online.in_flight, 2u);
}

// Losing the lobby turns the Lobby page into Title even with a match link. The Online page goes to
// Title only without one, and Hangar stays. The notice is set and the lobby state cleared in every
// case.
TEST(OnlineLobby, DropLobbyByPage) {
    using title::Screen;
    struct Case {
        Screen page;
        bool match_link;
        Screen after;
    } cases[] = {
        {Screen::Lobby, false, Screen::Title},      {Screen::Online, false, Screen::Title},
        {Screen::Online, true, Screen::Online},     {Screen::Hangar, false, Screen::Hangar},
        {Screen::Lobby, true, Screen::Title},
    };
    for (const auto& c : cases) {
        auto t = Online::for_tests();
        t.online.lobby = api::Lobby{};
        t.online.lobby_pending = true;
        if (c.match_link) t.online.match_link = net::live::LiveLink::matchmaking(t.online.client, {.backoff_step = 10s});
        Screen page = c.page;
        t.online.drop_lobby(page, "The lobby closed.");
        EXPECT_EQ(page, c.after) << static_cast<int>(c.page) << " " << c.match_link;
        EXPECT_EQ(t.online.notice, "The lobby closed.");
        EXPECT_FALSE(t.online.lobby);
        EXPECT_FALSE(t.online.lobby_pending);
    }
}

TEST(OnlineLobby, CurrentLobbyNeedsTheHostOrASeat) {
    auto t = Online::for_tests();
    auto& o = t.online;
    api::Lobby lobby;
    lobby.hostProfileId = "host";
    // Seat 0 keeps no controller, so finding the guest means looking past the first seat.
    lobby.seats.resize(2);
    lobby.seats[1].controllerProfileId = "guest";
    o.lobby = lobby;
    EXPECT_EQ(o.current_lobby(), nullptr);  // signed out
    api::Profile me;
    for (const char* id : {"host", "guest"}) {
        me.id = id;
        o.profile = me;
        // The result must point at the stored lobby itself, not at a copy.
        EXPECT_EQ(o.current_lobby(), &*o.lobby) << id;
    }
    me.id = "stranger";
    o.profile = me;
    EXPECT_EQ(o.current_lobby(), nullptr);
}

TEST_F(WorkerTest, FollowKeepsOrReplacesTheLobbyLink) {
    server.enable_auth({kEmail, net::client::test::kPassword});
    auto t = Online::for_tests(settings_for(server.base_url(), folder.path));
    auto& o = t.online;
    // Quick pings let frames pile up soon, while the 10s backoff step keeps a reconnect from
    // passing for a link opened by follow.
    o.link_timing = {.ping = 50ms, .backoff_step = 10s, .heartbeat = 10ms};
    ASSERT_TRUE(o.client->login(kEmail, auth_api::Secret(net::client::test::kPassword)));
    const std::string first = "/v1/app/lobbies/lobby-1/live";
    const std::string second = "/v1/app/lobbies/lobby-2/live";
    api::Lobby lobby;
    lobby.id = "lobby-1";
    o.follow(lobby);
    ASSERT_TRUE(server.wait_for_links(first, 1));
    o.follow(lobby);
    ASSERT_TRUE(server.wait_for_frames(first, 3));  // pings go on over the one connection
    EXPECT_EQ(server.link_count(first), 1);

    auto other = lobby;
    other.id = "lobby-2";
    o.follow(other);
    EXPECT_TRUE(server.wait_for_close(first));
    ASSERT_TRUE(server.wait_for_links(second, 1));

    title::Screen page = title::Screen::Lobby;
    // Dropping the lobby also lets go of its link, so following the same id again must open a
    // second connection instead of counting as already followed.
    o.drop_lobby(page, "");
    o.follow(other);
    EXPECT_TRUE(server.wait_for_links(second, 2));
    EXPECT_EQ(o.lobby->id, "lobby-2");
}

}  // namespace
}  // namespace zorv_game::screen::online

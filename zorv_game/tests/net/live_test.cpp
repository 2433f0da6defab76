// Live links against the loopback server's WebSocket side: pings and their nonces, pongs and
// the status, events, reconnection with its back-off, refused handshakes, and stopping; the
// bounded queue between a link and the main thread, and a hostile server's floods.
// Every wait has a hang guard; no test checks how long anything took.

#include "server_records/json.hpp"
#include "zorv_game/net/live.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <numeric>
#include <thread>

#include "engine/log.hpp"
#include "net_fixture.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::net::live {

// GoogleTest finds this by argument-dependent lookup, so it stands in the namespace of the link
// types and outside the unnamed one below. A failed status comparison then prints both fields:
// reconnecting(2) shows its state as a number and "value 2" instead of raw bytes.
inline void PrintTo(const LinkStatus& s, std::ostream* out) {
    *out << "state " << static_cast<int>(s.state) << " value " << s.value;
}

namespace {

using client::Client;
using client::test::LoopbackServer;
using client::test::settings_for;
using client::test::TempFolder;
using testing::PingAnswer;
namespace fixtures = testing::fixtures;
using namespace std::chrono_literals;
using client::test::eventually;

constexpr const char* kEmail = "ann@example.com";
// The same text is the path the client dials and the key under which the loopback server is asked
// for frames, links and closes, so both sides of a test have to use this constant's spelling.
constexpr std::string_view kLobby = "/v1/app/lobbies/L1/live";
// Bounds stop_and_end(), whose close handshake may take up to 10 s; only a hang guard.
constexpr auto kGuard = 60s;

// Quick intervals; the back-off stays long enough for a poll to see Reconnecting.
constexpr LiveTiming kQuick{.ping = 100ms, .stall = 300ms, .backoff_step = 200ms, .backoff_cap = 400ms,
                            .heartbeat = 10ms};

// The exact text expected on the wire, compared as a whole string, so key order and spacing count.
// The nonce is a decimal number inside a JSON string: ping(1) is {"type":"ping","nonce":"1"}.
std::string ping(int n) { return R"({"type":"ping","nonce":")" + std::to_string(n) + "\"}"; }

struct LiveTest : ::testing::Test {
    // Declared before the server, and members are built in order of declaration, so the count is
    // taken before the server exists.
    const int threads_before = client::test::thread_count();
    TempFolder folder;
    LoopbackServer server;

    // A dropped link's thread ends by itself; wait for it, so no link thread is still tearing
    // down its TLS state when the process exits (the leak checker would report it).
    void TearDown() override {
        // The test body's own links are gone by now, but the fixture's members are destroyed only
        // after TearDown. The server is therefore still running, and one thread more than the
        // starting count is allowed.
        EXPECT_TRUE(eventually([&] { return client::test::thread_count() <= threads_before + 1; }));
    }
    std::shared_ptr<Client> client = std::make_shared<Client>(settings_for(server.base_url(), folder.path));

    // The server has to know the account before the login asks for it. The assertion sits in a
    // helper, so a failure here returns from the helper and the test body still goes on.
    void sign_in() {
        server.enable_auth({kEmail, client::test::kPassword});
        ASSERT_TRUE(client->login(kEmail, auth_api::Secret(client::test::kPassword)));
    }

    // The thread body with the test holding every share, so the end can be watched.
    struct Running {
        // These three shares are also held by the thread's lambda, so the test can still read the
        // last status and the queued events after the thread has ended.
        std::shared_ptr<StatusCell> status = std::make_shared<StatusCell>();
        std::shared_ptr<Stop> stop = std::make_shared<Stop>(false);
        std::shared_ptr<EventQueue> events = std::make_shared<EventQueue>();
        // A future made by std::async blocks in its destructor until the thread is done. The
        // destructor body below runs before members are destroyed, so the stop flag is already set
        // when that wait begins.
        std::future<void> done;

        // Declaring the move constructor takes away the implicit default one, and declaring the
        // destructor takes away the implicit move, so both are spelled out. A copy is impossible
        // because of the future.
        Running() = default;
        Running(Running&&) = default;
        // A failed assertion must not leave the future waiting on a thread never told to stop.
        ~Running() {
            // A moved-from Running has a null stop pointer; without the check its destructor would
            // dereference null.
            if (stop) stop->store(true);
        }

        // The link's thread may write the status at the same moment, so the value is copied out
        // under the cell's mutex.
        LinkStatus now() const {
            std::lock_guard lock(status->mutex);
            return status->value;
        }
        // Gives false when the thread has not ended within the guard. Waiting does not consume the
        // future, and the status and the events stay readable afterwards.
        bool stop_and_end() {
            stop->store(true);
            return done.wait_for(kGuard) == std::future_status::ready;
        }
    };
    Running start(std::string path, LiveTiming timing = kQuick, bool stopped = false) {
        Running r;
        // The flag is stored before the thread is launched, so with `stopped` true the thread
        // finds it set at its first look.
        r.stop->store(stopped);
        // The explicit async policy matters: a deferred task would not start until someone waited
        // for its result, and wait_for would answer deferred instead of ready. The lambda is
        // mutable because its copy of the path is moved into run().
        r.done = std::async(std::launch::async, [c = client, path, events = r.events, status = r.status, stop = r.stop, timing]() mutable {
            run(c, std::move(path), events, status, stop, timing);
        });
        return r;
    }
};

TEST(LinkUrl, RewritesTheSchemeAndAppendsThePath) {
    struct Case {
        const char* base;
        const char* url;
    } cases[] = {
        {"http://127.0.0.1", "ws://127.0.0.1/v1/app/matchmaking/live"},
        {"https://play.example.com", "wss://play.example.com/v1/app/matchmaking/live"},
        {"ftp://play.example.com", "ftp://play.example.com/v1/app/matchmaking/live"},
        {"https://play.example.com:8443", "wss://play.example.com:8443/v1/app/matchmaking/live"},
    };
    // The http and https schemes become ws and wss, a port is carried over, and a base with
    // another scheme passes through with the path appended and nothing rewritten.
    for (const auto& c : cases) EXPECT_EQ(link_url(c.base, "/v1/app/matchmaking/live"), c.url) << c.base;
}

TEST(Backoff, GrowsByTheStepUpToTheCap) {
    // The default step is 250 ms and the default cap 4000 ms. Attempt 15 waits 250 * 15 = 3750 ms,
    // and attempt 16 is the first to reach the cap, as 250 * 16 = 4000. The largest 32-bit attempt
    // number has to give the cap as well.
    for (std::uint32_t attempt = 1; attempt <= 15; ++attempt) {
        EXPECT_EQ(backoff(attempt), std::chrono::milliseconds(250 * attempt)) << attempt;
    }
    for (std::uint32_t attempt : {16u, 17u, 1000u, 4294967295u}) EXPECT_EQ(backoff(attempt), 4000ms) << attempt;
}

// On the link's own quick interval: the default one would have the test wait two seconds.
TEST_F(LiveTest, PingsCountFromOne) {
    sign_in();
    // With pongs off, the second ping shows that the link goes on pinging while the first is
    // unanswered.
    server.set_ping_answer(PingAnswer::Off);
    auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
    ASSERT_TRUE(server.wait_for_frames(kLobby, 2));
    const auto frames = server.frames(kLobby);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], ping(1));
    EXPECT_EQ(frames[1], ping(2));
}

TEST(LiveTiming, TheDefaultIntervals) {
    const LiveTiming timing;
    EXPECT_EQ(timing.ping, 2000ms);
    EXPECT_EQ(timing.stall, 6000ms);
    EXPECT_EQ(timing.heartbeat, 100ms);
}

TEST_F(LiveTest, ADroppedConnectionReconnectsQuietlyAndCountsAgain) {
    sign_in();
    engine::log::Capture log;
    auto r = start(std::string(kLobby));
    // Waiting for a ping, not just for the link, makes sure the first connection has sent its
    // nonce 1 before it is dropped; the count of two below depends on that.
    ASSERT_TRUE(server.wait_for_frames(kLobby, 1));
    server.drop_links(kLobby);
    EXPECT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    ASSERT_TRUE(server.wait_for_links(kLobby, 2));
    EXPECT_TRUE(eventually([&] {
        const auto frames = server.frames(kLobby);
        // The server's list keeps the frames of both connections, so finding ping 1 twice shows
        // that the nonce starts over with each connection.
        return std::count(frames.begin(), frames.end(), ping(1)) == 2;
    }));
    EXPECT_TRUE(r.stop_and_end());
    // Losing a connection that had opened is not logged, unlike a failed attempt, which the tests
    // of refusals below expect as a warning.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(LiveTest, PongsSetTheStatus) {
    sign_in();
    {
        auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
        EXPECT_TRUE(eventually([&] { return link.status().state == LinkState::Connected; }));
    }
    // A pong that names another ping, or none, still says Connected, but the first ping stays
    // pending, so the link stalls.
    for (auto answer : {PingAnswer::OtherNonce, PingAnswer::NoNonce, PingAnswer::Off}) {
        // Late pongs, so the stalled moments last long enough to be seen.
        server.set_ping_answer(answer, 60ms);
        auto r = start(std::string(kLobby));
        // With pongs off, nothing arrives that could make the link Connected, so that case goes
        // straight to the wait for the stall.
        if (answer != PingAnswer::Off) {
            EXPECT_TRUE(eventually([&] { return r.now() == LinkStatus::connected(0); })) << static_cast<int>(answer);
        }
        EXPECT_TRUE(eventually([&] { return r.now() == LinkStatus::stalled(); })) << static_cast<int>(answer);
        EXPECT_TRUE(r.stop_and_end());
    }
}

TEST_F(LiveTest, EventsArriveInOrderAndOnlyRealOnes) {
    sign_in();
    server.set_ping_answer(PingAnswer::Off);
    // A ping interval of 10 s leaves ping 1 as the one in flight, so the pong with nonce "1"
    // pushed below matches it and the status changes come from the pushed messages.
    auto link = LiveLink::follow(client, std::string(kLobby), LiveTiming{.ping = 10s});
    ASSERT_TRUE(server.wait_for_frames(kLobby, 1));
    // The socket is open and a ping has gone out, yet the status is still connecting: it takes a
    // message from the server to change it.
    EXPECT_EQ(link.status(), LinkStatus::connecting());
    server.push(kLobby, fixtures::live_event("lobby"));
    // From here to the pong come messages that must not surface as events: text that is no JSON,
    // an object without a type, a valid event sent as a binary frame, and a pong, which belongs to
    // the status.
    server.push(kLobby, "not json");
    server.push(kLobby, R"({"nonce":"1"})");
    server.push_binary(kLobby, fixtures::live_event("lobby_closed"));
    server.push(kLobby, R"({"type":"pong","nonce":"1"})");
    server.push(kLobby, fixtures::live_event("match_started"));
    std::vector<zorv_server_api::LiveEvent> got;
    EXPECT_TRUE(eventually([&] {
        // The two events may fall into different drains, so each poll adds to what the earlier
        // ones collected.
        for (auto& e : link.drain()) got.push_back(std::move(e));
        return got.size() >= 2;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, "lobby");
    EXPECT_EQ(got[1].type, "match_started");
    // The matching pong came after the first event.
    EXPECT_EQ(link.status().state, LinkState::Connected);
}

TEST_F(LiveTest, AnEventBeforeAnyPongMeansConnectedWithNoRoundTrip) {
    sign_in();
    server.set_ping_answer(PingAnswer::Off);
    auto link = LiveLink::follow(client, std::string(kLobby), LiveTiming{.ping = 10s});
    ASSERT_TRUE(server.wait_for_frames(kLobby, 1));
    server.push(kLobby, fixtures::live_event("lobby"));
    // The value 0 stands for a round trip not yet measured: the event proves the connection works,
    // but ping 1 has no answer.
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::connected(0); }));
}

TEST_F(LiveTest, AnOversizedMessageEndsOnlyTheConnection) {
    sign_in();
    auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    // 10 * 1024 * 1024 is 10,485,760, so this message is one byte longer than 10 MiB.
    server.push(kLobby, std::string(10'485'761, 'x'));
    // The second link has to be up before the next push, or the event would have no connection to
    // travel on.
    ASSERT_TRUE(server.wait_for_links(kLobby, 2));
    server.push(kLobby, fixtures::live_event("lobby"));
    std::vector<zorv_server_api::LiveEvent> got;
    EXPECT_TRUE(eventually([&] {
        for (auto& e : link.drain()) got.push_back(std::move(e));
        return !got.empty();
    }));
}

TEST_F(LiveTest, SignedOutAttemptsWarnAndBackOff) {
    engine::log::Capture log;
    // There is no sign_in() here, so the client has no tokens and each attempt fails before a
    // handshake, which is why the link count at the end is 0.
    auto r = start("/v1/app/lobbies/L1/live", kQuick);
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(eventually([&] {
        const auto s = r.now();
        // A poll sees the same wait several times, so a number is noted only when it changes. With
        // kQuick the waits are 200 ms, then 400 ms, then 600 ms cut to the cap of 400 ms, long
        // enough for 1, 2 and 3 each to be seen.
        if (s.state == LinkState::Reconnecting && (seen.empty() || seen.back() != s.value)) seen.push_back(s.value);
        return seen.size() >= 3;
    }));
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
    const auto records = log.records();
    ASSERT_GE(records.size(), 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, engine::log::Level::Warn);
        EXPECT_EQ(record.target, "zorv_game::net::live");
        EXPECT_EQ(record.text, "live link to /v1/app/lobbies/L1/live failed: signed out");
    }
    EXPECT_EQ(server.link_count(kLobby), 0);
}

TEST_F(LiveTest, ARefusedPathIsEveryAttemptsReason) {
    engine::log::Capture log;
    // Started through follow with a refusal, as the callers pass fill_path's result.
    auto link = LiveLink::follow(client, client::paths::lobby_live(".."), kQuick);
    // Reaching the second attempt shows that a refused path does not end the link: the same
    // refusal is met again at each try, and the server sees no connection at all.
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::reconnecting(2); }));
    ASSERT_FALSE(log.records().empty());
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text, "live link to a refused path failed: a request path cannot hold the value \"..\"");
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(LiveTest, PlainLinksGoOnlyToThisComputer) {
    // The host lies in a range reserved for documentation, so the test does not depend on a real
    // machine there.
    auto remote = std::make_shared<Client>(settings_for("http://192.0.2.1:9", folder.path));
    auto session = zorv_server_api::json::read<auth_api::AuthenticatedSession>(fixtures::authenticated_session("a", "r"));
    ASSERT_TRUE(session);
    // The session is put in by hand because there is no server to sign in to. Without it the
    // attempt could fail as signed out and hide the reason this test is about.
    remote->keep(*session);
    engine::log::Capture log;
    auto link = LiveLink::follow(remote, std::string(kLobby), kQuick);
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::reconnecting(1); }));
    EXPECT_TRUE(log.contains("live link to /v1/app/lobbies/L1/live failed: plain http is only allowed to this computer"));
}

TEST_F(LiveTest, RefusedHandshakesAreFailuresAndLeakNothing) {
    sign_in();
    engine::log::Capture log;
    // Counts the records since the capture began, so a later step has to add its own to the number
    // already there.
    const auto warned = [&](int n) {
        return eventually([&] { return static_cast<int>(log.records().size()) >= n; });
    };
    {
        // A stale token the server cannot renew: the handshake meets 401.
        server.expire_access();
        // Expiring the token alone would let the client renew it and connect. With 1000 renewals
        // scripted to fail, the link keeps meeting the refusal for as long as the block lasts.
        server.script_refreshes(testing::RefreshFault::ServerError, 1000);
        auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
        EXPECT_TRUE(warned(1));
    }
    EXPECT_EQ(server.link_count(kLobby), 0);
    {
        // A second server, because the renewals of the fixture's one are now scripted to fail.
        LoopbackServer fresh;
        TempFolder elsewhere;  // the first client holds the session lock of `folder`
        fresh.enable_auth({kEmail, client::test::kPassword});
        auto other = std::make_shared<Client>(settings_for(fresh.base_url(), elsewhere.path));
        ASSERT_TRUE(other->login(kEmail, auth_api::Secret(client::test::kPassword)));
        fresh.redirect_next_handshake(fresh.base_url() + "/v1/app/matchmaking/live");
        // The first block's link may have warned more than once, so the next warning is measured
        // from the count reached so far.
        const auto before = log.records().size();
        auto link = LiveLink::follow(other, std::string(kLobby), kQuick);
        EXPECT_TRUE(warned(static_cast<int>(before) + 1));
        // The redirect is not followed; the next attempt goes to the same path again.
        EXPECT_TRUE(fresh.wait_for_links(kLobby, 1));
        EXPECT_EQ(fresh.link_count("/v1/app/matchmaking/live"), 0);
        // The same capture covers both blocks, so the tokens of both servers are looked for in it,
        // followed by the scheme and the host of the link's address.
        for (const auto& t : fresh.issued_tokens()) EXPECT_FALSE(log.contains(t));
    }
    for (const auto& t : server.issued_tokens()) EXPECT_FALSE(log.contains(t));
    EXPECT_FALSE(log.contains("ws://"));
    EXPECT_FALSE(log.contains("127.0.0.1"));
}

TEST_F(LiveTest, SecureLinksTrustOnlyWhatTheyAreTold) {
    LoopbackServer secure(LoopbackServer::Mode::Tls);
    secure.enable_auth({kEmail, client::test::kPassword});
    auto settings = settings_for(secure.base_url(), folder.path);
    // The server's certificate is self-signed, so this client accepts it by having that very
    // certificate as its trust anchor.
    settings.trust_anchor = secure.certificate_pem();
    auto trusting = std::make_shared<Client>(settings);
    ASSERT_TRUE(trusting->login(kEmail, auth_api::Secret(client::test::kPassword)));
    {
        engine::log::Capture log;
        // Same tokens, no anchor: the self-signed certificate is refused.
        settings.trust_anchor.reset();
        auto doubting = std::make_shared<Client>(settings);
        // The tokens are taken from the server and kept directly, so this client needs no sign-in
        // of its own over a connection it does not trust, and the link is what meets the
        // certificate.
        auto session = zorv_server_api::json::read<auth_api::AuthenticatedSession>(
            fixtures::authenticated_session(secure.access_token(), secure.refresh_token()));
        ASSERT_TRUE(session);
        doubting->keep(*session);
        auto link = LiveLink::follow(doubting, std::string(kLobby), kQuick);
        EXPECT_TRUE(eventually([&] { return !log.records().empty(); }));
        EXPECT_EQ(secure.link_count(kLobby), 0);
    }
    auto link = LiveLink::follow(trusting, std::string(kLobby), kQuick);
    EXPECT_TRUE(eventually([&] { return link.status().state == LinkState::Connected; }));
    // Exactly one link: the attempts of the client without the anchor added none.
    EXPECT_EQ(secure.link_count(kLobby), 1);
}

TEST_F(LiveTest, DroppingAConnectedLinkClosesWithoutACode) {
    sign_in();
    {
        auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
        EXPECT_TRUE(eventually([&] { return link.status().state == LinkState::Connected; }));
    }
    ASSERT_TRUE(server.wait_for_close(kLobby));
    // The close frame arrives without a status code, so the link went through the closing
    // handshake and did not just cut the socket.
    EXPECT_FALSE(server.close_seen(kLobby).had_code);
    // The thread body itself ends Stopped.
    auto r = start(std::string(kLobby));
    EXPECT_TRUE(eventually([&] { return r.now().state == LinkState::Connected; }));
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_EQ(r.now(), LinkStatus::stopped());
}

TEST_F(LiveTest, StoppingBeforeTheThreadRunsConnectsNothing) {
    sign_in();
    auto r = start(std::string(kLobby), kQuick, true);
    ASSERT_EQ(r.done.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(r.now(), LinkStatus::stopped());
    EXPECT_EQ(server.link_count(kLobby), 0);
    // Besides opening no link, a thread that finds itself stopped does not ask the server for the
    // session either.
    EXPECT_EQ(server.count("GET", "/v1/app/session"), 0);
}

TEST_F(LiveTest, StoppingDuringAWaitEndsAfterItWithoutReconnecting) {
    sign_in();
    auto r = start(std::string(kLobby));
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    server.drop_links(kLobby);
    ASSERT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    // The stop falls into the 200 ms wait after the drop. The link count includes links that have
    // ended, so it staying at 1 shows that no second connection was made.
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_EQ(r.now(), LinkStatus::stopped());
    EXPECT_EQ(server.link_count(kLobby), 1);
}

TEST_F(LiveTest, DrainingAfterTheEndGivesWhatArrivedThenNothing) {
    sign_in();
    server.set_ping_answer(PingAnswer::Off);
    // The longer back-off step keeps reconnecting(1) in place for 300 ms, so the poll can see it
    // and the stop lands before another attempt.
    auto r = start(std::string(kLobby), LiveTiming{.ping = 10s, .backoff_step = 300ms, .heartbeat = 10ms});
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    server.push(kLobby, fixtures::live_event("lobby"));
    server.push(kLobby, fixtures::live_event("match_started"));
    server.close_links(kLobby);
    // The close was sent after both events, so a link that is already waiting to reconnect has
    // read them.
    ASSERT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    EXPECT_TRUE(r.stop_and_end());
    const auto first = r.events->drain();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].type, "match_started");
    EXPECT_TRUE(r.events->drain().empty());
}

// ---- reconnecting ------------------------------------------------------------------------

TEST(NextAttempt, StartsOverOnlyAfterAConnectionThatDeliveredAndStayedUp) {
    // The two parts of `served` are whether the connection delivered something valid and how long
    // it stayed up. Both are needed to start over: after attempt 3, {true, 3999ms} gives 4, while
    // {true, 4000ms} reaches the default cap and gives 1. The largest attempt number stays as it
    // is, since adding one would wrap it to 0.
    struct Case {
        const char* name;
        std::uint32_t previous;
        Served served;
        std::uint32_t next;
    } cases[] = {
        {"the first attempt, whatever it gave", 0, {}, 1},
        {"no connection opened", 3, {}, 4},
        {"opened and closed at once", 3, {false, 2ms}, 4},
        {"one event, then closed at once", 3, {true, 2ms}, 4},
        {"up for a minute with nothing valid", 3, {false, 60s}, 4},
        {"an event, up just short of the cap", 3, {true, 3999ms}, 4},
        {"an event, up a whole cap", 3, {true, 4000ms}, 1},
        {"a long good connection", 40, {true, 1h}, 1},
        {"the largest number stays", 4294967295u, {false, 2ms}, 4294967295u},
    };
    for (const auto& c : cases) EXPECT_EQ(next_attempt(c.previous, c.served), c.next) << c.name;
}

TEST(NextAttempt, TheWaitsGrowToTheCapAgainstAServerThatKeepsFailing) {
    const Served none{}, closed{false, 1ms}, one_event{true, 20ms}, good{true, 5s};
    // 250 ms times the attempt number up to 4000 at the sixteenth, then flat for four more.
    const std::vector<int> growing = {250,  500,  750,  1000, 1250, 1500, 1750, 2000, 2250, 2500,
                                      2750, 3000, 3250, 3500, 3750, 4000, 4000, 4000, 4000, 4000};
    struct Case {
        const char* name;
        std::vector<Served> connections;  // one a cycle, repeated for every attempt
        std::vector<int> waits_ms;
    } cases[] = {
        {"never opens", {none}, growing},
        {"accepts and closes at once", {closed}, growing},
        {"sends one event and closes", {one_event}, growing},
        {"a good connection now and then starts over", {closed, closed, good}, {250, 500, 250, 500, 750, 250}},
    };
    for (const auto& c : cases) {
        std::uint32_t attempt = 0;
        std::vector<int> waits;
        for (std::size_t i = 0; i < c.waits_ms.size(); ++i) {
            // The attempt number is carried from one connection to the next, as the link does. For
            // closed, closed, good it runs 1, 2, 1, 2, 3, 1, which gives the waits 250, 500, 250,
            // 500, 750, 250: the good connection itself already counts as a fresh start.
            attempt = next_attempt(attempt, c.connections[i % c.connections.size()]);
            waits.push_back(static_cast<int>(backoff(attempt).count()));
        }
        EXPECT_EQ(waits, c.waits_ms) << c.name;
    }
}

TEST_F(LiveTest, AServerThatClosesAtOnceMeetsGrowingWaits) {
    sign_in();
    server.close_new_links();
    // The small step and cap keep the test short: the first eight waits are 10, 20, 30, 40, 50,
    // 60, 60 and 60 ms, 330 ms together. The attempt number goes on growing after the wait has
    // reached its cap.
    auto r = start(std::string(kLobby), LiveTiming{.ping = 100ms, .backoff_step = 10ms, .backoff_cap = 60ms,
                                                   .heartbeat = 10ms});
    // A poll may miss a number; those it sees only grow.
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(eventually([&] {
        const auto s = r.now();
        if (s.state == LinkState::Reconnecting && (seen.empty() || seen.back() != s.value)) seen.push_back(s.value);
        return !seen.empty() && seen.back() >= 8;
    })) << ::testing::PrintToString(seen);
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    // Reconnecting with the number 8 comes after eight connections that opened and were closed.
    EXPECT_GE(server.link_count(kLobby), 8);
}

// ---- the queue between a link and the main thread -----------------------------------------

namespace api = zorv_server_api;

// Reads a fixture's JSON into a record. A text that does not parse fails the test without stopping
// it, because a function that returns a value cannot use ASSERT; the caller then gets an empty
// record.
template <class T>
T record(const std::string& text) {
    auto r = api::json::read<T>(text);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : T{};
}

// What an event of its type carries: the record that makes it a snapshot, none, or (for a
// search) the match it found.
enum class Shape : std::uint8_t { Whole, Bare, Matched };

// An event of `type`, told apart by its version.
api::LiveEvent event_of(std::string_view type, std::int64_t version, Shape shape = Shape::Whole) {
    // Parsed once and copied into each event, since the flood tests build thousands of them.
    static const auto lobby = record<api::Lobby>(fixtures::lobby());
    static const auto search = record<api::MatchmakingSearch>(fixtures::matchmaking_search());
    static const auto match = fixtures::match_record();
    api::LiveEvent e;
    e.type = std::string(type);
    e.version = version;
    // Leaves before any record is set, so the event has its type and version alone. For types such
    // as match_command, which get no record below, Bare and Whole come out the same.
    if (shape == Shape::Bare) return e;
    if (type == "lobby") e.lobby = lobby;
    if (type == "matchmaking") e.search = search;
    // The search was filled in by the line above, so the match id can be set on it.
    if (type == "matchmaking" && shape == Shape::Matched) e.search->matchId = "match-1";
    if (type == "match_ready" || type == "match_turn") e.match = match;
    return e;
}

// "type/version" for each, in order.
std::string listed(const std::vector<api::LiveEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        out += e.type + "/" + std::to_string(e.version.value_or(-1));
    }
    return out;
}

TEST(EventQueue, WhatADrainGivesAfterEachRunOfPushes) {
    using Push = EventQueue::Push;
    // The defaults make the plain case short: 10 bytes, with its record, and expected to be
    // queued. The byte size is simply told to the queue, so the byte bound can be tested without
    // building large events.
    struct Step {
        const char* type;
        std::int64_t version;
        std::size_t bytes = 10;
        Shape shape = Shape::Whole;
        Push pushed = Push::Queued;
    };
    struct Case {
        const char* name;
        QueueLimits limits;
        std::vector<Step> steps;
        const char* drained;
    } cases[] = {
        {"events keep their arrival order", {4, 100},
         {{"match_command", 1}, {"match_started", 2}, {"match_command", 3}, {"lobby_closed", 4}},
         "match_command/1 match_started/2 match_command/3 lobby_closed/4"},
        {"a newer lobby drops the held one and goes to the end", {3, 100},
         {{"lobby", 1}, {"match_command", 2}, {"lobby", 3}}, "match_command/2 lobby/3"},
        {"each replaceable type replaces only its own", {8, 100},
         {{"lobby", 1}, {"matchmaking", 2}, {"match_ready", 3}, {"match_turn", 4}, {"match_turn", 5},
          {"match_ready", 6}, {"matchmaking", 7}, {"lobby", 8}},
         "match_turn/5 match_ready/6 matchmaking/7 lobby/8"},
        {"what is not replaceable waits while the queue is full", {3, 100},
         {{"match_command", 1}, {"match_command", 2}, {"match_command", 3}, {"match_command", 4, 10, Shape::Whole, Push::Full},
          {"match_finished", 5, 10, Shape::Whole, Push::Full}},
         "match_command/1 match_command/2 match_command/3"},
        {"a lobby waits too when none is held", {2, 100},
         {{"match_command", 1}, {"match_command", 2}, {"lobby", 3, 10, Shape::Whole, Push::Full}},
         "match_command/1 match_command/2"},
        {"a replacement needs no room", {3, 100},
         {{"match_command", 1}, {"lobby", 2}, {"match_command", 3}, {"lobby", 4}},
         "match_command/1 match_command/3 lobby/4"},
        {"an event without its record replaces nothing and is not replaced", {4, 100},
         {{"lobby", 1, 10, Shape::Bare}, {"lobby", 2}, {"lobby", 3, 10, Shape::Bare}, {"lobby", 4}},
         "lobby/1 lobby/3 lobby/4"},
        {"a search that found its match is kept", {4, 100},
         {{"matchmaking", 1}, {"matchmaking", 2, 10, Shape::Matched}, {"matchmaking", 3}},
         "matchmaking/2 matchmaking/3"},
        {"the bytes are bounded as the count is", {8, 100},
         {{"match_command", 1, 60}, {"match_command", 2, 60, Shape::Whole, Push::Full}, {"match_command", 3, 40}},
         "match_command/1 match_command/3"},
        {"an empty queue takes one event larger than the byte bound", {8, 100},
         {{"match_command", 1, 500}, {"match_command", 2, 1, Shape::Whole, Push::Full}}, "match_command/1"},
        {"a replacement without the bytes for it waits, the older one gone", {8, 100},
         {{"lobby", 1, 60}, {"match_command", 2, 30}, {"lobby", 3, 80, Shape::Whole, Push::Full}}, "match_command/2"},
    };
    // Two byte cases traced against a bound of 100: with 60 held, another 60 would make 120 and is
    // refused, while 40 makes exactly 100 and fits. With a lobby of 60 and a command of 30 held, a
    // lobby of 80 first removes the old one, leaving 30, but 30 + 80 = 110 is still too much, so
    // the drain gives just the command.
    for (const auto& c : cases) {
        EventQueue queue(c.limits);
        for (const auto& step : c.steps) {
            auto e = event_of(step.type, step.version, step.shape);
            EXPECT_EQ(queue.push(e, step.bytes), step.pushed) << c.name << ": " << step.type << "/" << step.version;
        }
        // The high-water mark is checked as well as the final content, so an overrun that a later
        // replacement undid would still show.
        EXPECT_LE(queue.most_held(), c.limits.events) << c.name;
        EXPECT_EQ(listed(queue.drain()), c.drained) << c.name;
        EXPECT_EQ(queue.size(), 0u) << c.name;
    }
}

TEST(EventQueue, ADrainGivesAtMostItsBoundOldestFirst) {
    struct Case {
        std::size_t held;
        std::size_t most;
        std::vector<std::size_t> drains;
    } cases[] = {
        {10, 4, {4, 4, 2, 0}},
        {3, kMostPerDrain, {3, 0}},
        {kQueueCapacity, kMostPerDrain, {64, 64, 64, 64, 0}},
        {kQueueCapacity + 1, kMostPerDrain, {64, 64, 64, 64, 0}},  // the last one found no room
    };
    for (const auto& c : cases) {
        EventQueue queue;
        for (std::size_t i = 0; i < c.held; ++i) {
            auto e = event_of("match_command", static_cast<std::int64_t>(i));
            // The result is left unchecked because the last case pushes one event more than the
            // queue holds and expects it to be turned away.
            queue.push(e, 10);
        }
        std::vector<std::size_t> sizes;
        std::int64_t next = 0;
        for (std::size_t i = 0; i < c.drains.size(); ++i) {
            // The argument is left out when the bound is the default, so the default itself is
            // tested too. `next` runs on across the drains, which checks the order over the whole
            // queue and not just within one batch.
            const auto got = c.most == kMostPerDrain ? queue.drain() : queue.drain(c.most);
            sizes.push_back(got.size());
            for (const auto& e : got) EXPECT_EQ(e.version, next++) << c.held;
        }
        EXPECT_EQ(sizes, c.drains) << c.held << " held, " << c.most << " a drain";
    }
}

TEST(EventQueue, AWaitingPushEndsWhenADrainMakesRoomOrTheQueueCloses) {
    using Push = EventQueue::Push;
    // With room for a single event, the first push fills the queue and the next has to wait.
    EventQueue queue({.events = 1, .bytes = 100});
    auto first = event_of("match_command", 1);
    ASSERT_EQ(queue.push(first, 10), Push::Queued);
    // The patience is only a hang guard.
    auto waiting = [&](std::int64_t version) {
        return std::async(std::launch::async, [&queue, version] {
            auto e = event_of("match_command", version);
            return queue.push(e, 10, 20s);
        });
    };
    auto second = waiting(2);
    // Whether the drain comes before or after the other thread's push has begun, the result is the
    // same: it takes event 1, and event 2 then finds room.
    EXPECT_EQ(listed(queue.drain()), "match_command/1");
    ASSERT_EQ(second.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(second.get(), Push::Queued);

    auto third = waiting(3);
    // Event 2 still fills the queue, so the third push cannot get in; it ends as Closed whether it
    // was already waiting or comes after the close.
    queue.close();
    ASSERT_EQ(third.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(third.get(), Push::Closed);
    EXPECT_TRUE(queue.drain().empty());  // what was held went with the close
}

// ---- a hostile server floods the link -----------------------------------------------------

// Pings well within the peer's idle limit; short rounds, so a waiting link looks at its stop flag
// often.
constexpr LiveTiming kFlood{.ping = 100ms, .stall = 30s, .heartbeat = 10ms};

std::string text_of(const api::LiveEvent& e) { return api::json::write(e); }

TEST_F(LiveTest, AFloodStopsTheReadsAtTheBoundAndLosesNoCommand) {
    sign_in();
    auto r = start(std::string(kLobby), kFlood);
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    // 2000 commands and 2000 lobbies, far more than the queue holds. A newer lobby replaces the
    // held one, so a full queue is made up of commands and one lobby.
    constexpr std::int64_t kRounds = 2000;
    std::vector<std::string> flood;
    for (std::int64_t v = 1; v <= kRounds; ++v) {
        flood.push_back(text_of(event_of("match_command", v)));
        flood.push_back(text_of(event_of("lobby", v)));
    }
    server.push_all(kLobby, std::move(flood));
    // Nothing drains until the link has filled its queue, and has gone on pinging, so gone round
    // its loop, with an event in hand and the socket unread.
    ASSERT_TRUE(eventually([&] { return r.events->size() == kQueueCapacity; }));
    // Two more pings than were counted after the queue filled prove that the link's loop is still
    // turning while it cannot hand over its event.
    const auto pinged = server.frames(kLobby).size();
    ASSERT_TRUE(server.wait_for_frames(kLobby, static_cast<int>(pinged) + 2));
    EXPECT_EQ(r.events->size(), kQueueCapacity);
    std::vector<std::int64_t> commands;
    std::int64_t last_lobby = 0;
    EXPECT_TRUE(eventually([&] {
        for (const auto& e : r.events->drain()) {
            if (e.type == "match_command") commands.push_back(e.version.value_or(-1));
            if (e.type == "lobby") {
                // Lobby versions may be skipped, because a newer one replaces the one held, but
                // they must not repeat or go back.
                EXPECT_GT(e.version.value_or(-1), last_lobby);
                last_lobby = e.version.value_or(-1);
            }
        }
        // Lobby 2000 is the last message of the flood, so once it is drained the commands before
        // it have been delivered too, and the list can be compared with 1 to 2000.
        return last_lobby == kRounds;
    }));
    EXPECT_TRUE(r.stop_and_end());
    std::vector<std::int64_t> every(kRounds);
    std::iota(every.begin(), every.end(), 1);
    EXPECT_EQ(commands, every);
    EXPECT_EQ(r.events->most_held(), kQueueCapacity);
}

TEST_F(LiveTest, AFloodOfLobbiesLeavesOnlyTheNewest) {
    sign_in();
    auto r = start(std::string(kLobby), kFlood);
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    std::vector<std::string> flood;
    for (std::int64_t v = 1; v <= 3000; ++v) flood.push_back(text_of(event_of("lobby", v)));
    // An event of another type closes the flood as a marker. Lobbies alone keep the queue at one
    // event, so a size of 2 means this last one has arrived and lobby 3000 before it.
    flood.push_back(text_of(event_of("lobby_closed", 0)));
    server.push_all(kLobby, std::move(flood));
    ASSERT_TRUE(eventually([&] { return r.events->size() == 2; }));
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_EQ(listed(r.events->drain()), "lobby/3000 lobby_closed/0");
    // A high mark of 2 shows that the lobbies did not pile up even for a moment while the flood
    // was being read.
    EXPECT_EQ(r.events->most_held(), 2u);
}

TEST_F(LiveTest, ALinkHandsOverItsEventsAFewAtATimeInOrder) {
    sign_in();
    auto link = LiveLink::follow(client, std::string(kLobby), kFlood);
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    // More commands than the queue can hold at once, so the link can finish only because the
    // drains below keep making room.
    constexpr std::int64_t kCommands = 1000;
    std::vector<std::string> flood;
    for (std::int64_t v = 1; v <= kCommands; ++v) flood.push_back(text_of(event_of("match_command", v)));
    server.push_all(kLobby, std::move(flood));
    std::vector<std::int64_t> versions;
    EXPECT_TRUE(eventually([&] {
        const auto got = link.drain();
        EXPECT_LE(got.size(), kMostPerDrain);
        for (const auto& e : got) versions.push_back(e.version.value_or(-1));
        return versions.size() >= kCommands;
    }));
    std::vector<std::int64_t> every(kCommands);
    std::iota(every.begin(), every.end(), 1);
    EXPECT_EQ(versions, every);

    // Without a thread too: the most a drain gives, then the rest.
    std::vector<api::LiveEvent> held;
    for (std::int64_t v = 1; v <= 100; ++v) held.push_back(event_of("match_command", v));
    // A link built around a status cell and a ready list of events has to keep the same bound per
    // drain as one that is fed by a thread.
    auto waiting = LiveLink::with_status(std::make_shared<StatusCell>(), std::move(held));
    EXPECT_EQ(waiting.drain().size(), kMostPerDrain);
    const auto rest = waiting.drain();
    // With 64 a drain, 100 events leave 36 for the second one, which begins at version 65.
    ASSERT_EQ(rest.size(), 100 - kMostPerDrain);
    EXPECT_EQ(rest.front().version, static_cast<std::int64_t>(kMostPerDrain) + 1);
    EXPECT_TRUE(waiting.drain().empty());
}

}  // namespace
}  // namespace zorv_game::net::live

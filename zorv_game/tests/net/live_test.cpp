// Live links against the loopback server's WebSocket side: pings and their nonces, pongs and
// the status, events, reconnection with its back-off, refused handshakes, and stopping.
// Every wait has a hang guard; no test checks how long anything took.

#include "zorv_game/net/live.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/log.hpp"
#include "net_fixture.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::net::live {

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
constexpr std::string_view kLobby = "/v1/app/lobbies/L1/live";
constexpr auto kGuard = 5s;

// Quick intervals; the back-off stays long enough for a poll to see Reconnecting.
constexpr LiveTiming kQuick{.ping = 100ms, .stall = 300ms, .backoff_step = 200ms, .backoff_cap = 400ms,
                            .heartbeat = 10ms};

std::string ping(int n) { return R"({"type":"ping","nonce":")" + std::to_string(n) + "\"}"; }

struct LiveTest : ::testing::Test {
    const int threads_before = client::test::thread_count();
    TempFolder folder;
    LoopbackServer server;

    // A dropped link's thread ends by itself; wait for it, so no link thread is still tearing
    // down its TLS state when the process exits (the leak checker would report it).
    void TearDown() override {
        EXPECT_TRUE(eventually([&] { return client::test::thread_count() <= threads_before + 1; }));
    }
    std::shared_ptr<Client> client = std::make_shared<Client>(settings_for(server.base_url(), folder.path));

    void sign_in() {
        server.enable_auth({kEmail, client::test::kPassword});
        ASSERT_TRUE(client->login(kEmail, auth_api::Secret(client::test::kPassword)));
    }

    // The thread body with the test holding every share, so the end can be watched.
    struct Running {
        std::shared_ptr<StatusCell> status = std::make_shared<StatusCell>();
        std::shared_ptr<Stop> stop = std::make_shared<Stop>(false);
        std::optional<engine::Receiver<zorv_server_api::LiveEvent>> events;
        std::future<void> done;

        LinkStatus now() const {
            std::lock_guard lock(status->mutex);
            return status->value;
        }
        bool stop_and_end() {
            stop->store(true);
            return done.wait_for(kGuard) == std::future_status::ready;
        }
    };
    Running start(std::string path, LiveTiming timing = kQuick, bool stopped = false) {
        Running r;
        auto [tx, rx] = engine::channel<zorv_server_api::LiveEvent>();
        r.events.emplace(std::move(rx));
        r.stop->store(stopped);
        r.done = std::async(std::launch::async, [c = client, path, tx = std::move(tx), status = r.status, stop = r.stop, timing]() mutable {
            run(c, std::move(path), std::move(tx), status, stop, timing);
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
    for (const auto& c : cases) EXPECT_EQ(link_url(c.base, "/v1/app/matchmaking/live"), c.url) << c.base;
}

TEST(Backoff, GrowsByTheStepUpToTheCap) {
    for (std::uint32_t attempt = 1; attempt <= 15; ++attempt) {
        EXPECT_EQ(backoff(attempt), std::chrono::milliseconds(250 * attempt)) << attempt;
    }
    for (std::uint32_t attempt : {16u, 17u, 1000u, 4294967295u}) EXPECT_EQ(backoff(attempt), 4000ms) << attempt;
}

// On the link's own quick interval: the default one would have the test wait two seconds.
TEST_F(LiveTest, PingsCountFromOne) {
    sign_in();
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
    ASSERT_TRUE(server.wait_for_frames(kLobby, 1));
    server.drop_links(kLobby);
    EXPECT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    ASSERT_TRUE(server.wait_for_links(kLobby, 2));
    EXPECT_TRUE(eventually([&] {
        const auto frames = server.frames(kLobby);
        return std::count(frames.begin(), frames.end(), ping(1)) == 2;
    }));
    EXPECT_TRUE(r.stop_and_end());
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
    auto link = LiveLink::follow(client, std::string(kLobby), LiveTiming{.ping = 10s});
    ASSERT_TRUE(server.wait_for_frames(kLobby, 1));
    EXPECT_EQ(link.status(), LinkStatus::connecting());
    server.push(kLobby, fixtures::live_event("lobby"));
    server.push(kLobby, "not json");
    server.push(kLobby, R"({"nonce":"1"})");
    server.push_binary(kLobby, fixtures::live_event("lobby_closed"));
    server.push(kLobby, R"({"type":"pong","nonce":"1"})");
    server.push(kLobby, fixtures::live_event("match_started"));
    std::vector<zorv_server_api::LiveEvent> got;
    EXPECT_TRUE(eventually([&] {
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
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::connected(0); }));
}

TEST_F(LiveTest, AnOversizedMessageEndsOnlyTheConnection) {
    sign_in();
    auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    server.push(kLobby, std::string(10'485'761, 'x'));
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
    auto r = start("/v1/app/lobbies/L1/live", kQuick);
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(eventually([&] {
        const auto s = r.now();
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
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::reconnecting(2); }));
    ASSERT_FALSE(log.records().empty());
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text, "live link to a refused path failed: a request path cannot hold the value \"..\"");
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(LiveTest, PlainLinksGoOnlyToThisComputer) {
    auto remote = std::make_shared<Client>(settings_for("http://192.0.2.1:9", folder.path));
    auto session = zorv_server_api::json::read<auth_api::AuthenticatedSession>(fixtures::authenticated_session("a", "r"));
    ASSERT_TRUE(session);
    remote->keep(*session);
    engine::log::Capture log;
    auto link = LiveLink::follow(remote, std::string(kLobby), kQuick);
    EXPECT_TRUE(eventually([&] { return link.status() == LinkStatus::reconnecting(1); }));
    EXPECT_TRUE(log.contains("live link to /v1/app/lobbies/L1/live failed: plain http is only allowed to this computer"));
}

TEST_F(LiveTest, RefusedHandshakesAreFailuresAndLeakNothing) {
    sign_in();
    engine::log::Capture log;
    const auto warned = [&](int n) {
        return eventually([&] { return static_cast<int>(log.records().size()) >= n; });
    };
    {
        // A stale token the server cannot renew: the handshake meets 401.
        server.expire_access();
        server.script_refreshes(testing::RefreshFault::ServerError, 1000);
        auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
        EXPECT_TRUE(warned(1));
    }
    EXPECT_EQ(server.link_count(kLobby), 0);
    {
        LoopbackServer fresh;
        TempFolder elsewhere;  // the first client holds the session lock of `folder`
        fresh.enable_auth({kEmail, client::test::kPassword});
        auto other = std::make_shared<Client>(settings_for(fresh.base_url(), elsewhere.path));
        ASSERT_TRUE(other->login(kEmail, auth_api::Secret(client::test::kPassword)));
        fresh.redirect_next_handshake(fresh.base_url() + "/v1/app/matchmaking/live");
        const auto before = log.records().size();
        auto link = LiveLink::follow(other, std::string(kLobby), kQuick);
        EXPECT_TRUE(warned(static_cast<int>(before) + 1));
        // The redirect is not followed; the next attempt goes to the same path again.
        EXPECT_TRUE(fresh.wait_for_links(kLobby, 1));
        EXPECT_EQ(fresh.link_count("/v1/app/matchmaking/live"), 0);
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
    settings.trust_anchor = secure.certificate_pem();
    auto trusting = std::make_shared<Client>(settings);
    ASSERT_TRUE(trusting->login(kEmail, auth_api::Secret(client::test::kPassword)));
    {
        engine::log::Capture log;
        // Same tokens, no anchor: the self-signed certificate is refused.
        settings.trust_anchor.reset();
        auto doubting = std::make_shared<Client>(settings);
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
    EXPECT_EQ(secure.link_count(kLobby), 1);
}

TEST_F(LiveTest, DroppingAConnectedLinkClosesWithoutACode) {
    sign_in();
    {
        auto link = LiveLink::follow(client, std::string(kLobby), kQuick);
        EXPECT_TRUE(eventually([&] { return link.status().state == LinkState::Connected; }));
    }
    ASSERT_TRUE(server.wait_for_close(kLobby));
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
    EXPECT_EQ(server.count("GET", "/v1/app/session"), 0);
}

TEST_F(LiveTest, StoppingDuringAWaitEndsAfterItWithoutReconnecting) {
    sign_in();
    auto r = start(std::string(kLobby));
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    server.drop_links(kLobby);
    ASSERT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    EXPECT_TRUE(r.stop_and_end());
    EXPECT_EQ(r.now(), LinkStatus::stopped());
    EXPECT_EQ(server.link_count(kLobby), 1);
}

TEST_F(LiveTest, DrainingAfterTheEndGivesWhatArrivedThenNothing) {
    sign_in();
    server.set_ping_answer(PingAnswer::Off);
    auto r = start(std::string(kLobby), LiveTiming{.ping = 10s, .backoff_step = 300ms, .heartbeat = 10ms});
    ASSERT_TRUE(server.wait_for_links(kLobby, 1));
    server.push(kLobby, fixtures::live_event("lobby"));
    server.push(kLobby, fixtures::live_event("match_started"));
    server.close_links(kLobby);
    ASSERT_TRUE(eventually([&] { return r.now() == LinkStatus::reconnecting(1); }));
    EXPECT_TRUE(r.stop_and_end());
    const auto first = r.events->drain();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].type, "match_started");
    EXPECT_TRUE(r.events->drain().empty());
}

}  // namespace
}  // namespace zorv_game::net::live

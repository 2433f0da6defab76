// The front under a crowd: deadlines read on the clock moved by hand, shedding past the high-water
// mark, bodies refused before they are read, a live link's frame budget, the sockets' options and
// the hashing threads' priority.

#include "front_certificate.hpp"
#include "front_client.hpp"
#include "front_socket.hpp"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "temp_folder.hpp"
#include "zorv_server/api/routes.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/store/store.hpp"

// Named apart: the tests are built as one unit with the front's, whose helpers share these names.
namespace zorv_server::crowd_test {
namespace {

using namespace std::chrono_literals;
using namespace front_test;
using test_support::TempFolder;

// Hashing work held until the test lets it go; every wait is bounded.
struct Held {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
};
Held g_held;
// The nice value and scheduling policy a hashing thread ran at.
std::atomic<int> g_nice{-100};
std::atomic<int> g_policy{-1};

Reply ok(Call&) { return Response::json(R"({"ok":true})"); }

Reply held(Call& call) {
    std::unique_lock lock(g_held.mutex);
    ++g_held.entered;
    g_held.changed.notify_all();
    g_held.changed.wait_for(lock, kBound, [] { return g_held.open; });
    return ok(call);
}

Reply priority(Call& call) {
    errno = 0;
    g_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    g_policy = ::sched_getscheduler(0);
    return ok(call);
}

constexpr Route kRoutes[] = {
    {"GET", "/v1/test/ok", ok, Auth::None},
    {"POST", "/v1/test/small", ok, Auth::None, Lane::Io, false, false, 16},
    {"POST", "/v1/test/mine", ok, Auth::Player},
    {"POST", "/v1/test/held", held, Auth::None, Lane::Hashing},
    {"POST", "/v1/test/priority", priority, Auth::None, Lane::Hashing},
    {"POST", "/v1/test/refresh", ok, Auth::None, Lane::Io, true},
};

std::expected<std::string, ApiError> room(store::Tx&, const Caller&, const std::vector<std::string>& params) {
    return "room/" + params.at(0);
}

constexpr live::LiveRoute kLive[] = {{"/v1/test/live/{}", room}};

// Headers that are never finished.
const std::string kHalf = "GET /v1/test/ok HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class Crowd : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(g_held.mutex);
            g_held.entered = 0;
            g_held.open = false;
        }
        auto opened = store::open_sqlite(folder.path() / "zorv.db");
        ASSERT_TRUE(opened.has_value()) << opened.error();
        store = std::move(*opened);
    }
    void TearDown() override {
        release();
        server.reset();
    }

    // Deadlines far past every bound of the tests, so only the clock moved by hand reaches them.
    static ServerOptions options() {
        ServerOptions o;
        o.port = 0;
        o.threads = 2;
        o.limits.header_time = 1h;
        o.limits.idle_time = 1h;
        o.limits.request_time = 1h;
        return o;
    }

    void start(ServerOptions o = options()) {
        server = std::make_unique<Server>(std::move(o), store, clock, kRoutes, kLive);
        const auto started = server->start();
        ASSERT_TRUE(started.has_value()) << started.error();
    }

    void release() {
        std::lock_guard lock(g_held.mutex);
        g_held.open = true;
        g_held.changed.notify_all();
    }

    std::string sign_in(const std::string& id) {
        const std::string token = random_token();
        const auto at = unix_seconds(clock->now());
        auto tx = store->begin(store::Mode::Write);
        tx->insert_account({id, id + "@example.com", id + "@example.com", "-", "2027-01-15T08:00:00.000Z"});
        tx->insert_sign_in({"s-" + id, id, at, std::nullopt});
        tx->insert_access_token({token_hash(token), "s-" + id, id, at + 3600});
        tx->commit();
        return "Bearer " + token;
    }

    // A request kept alive and answered, so the connection is idle after it.
    static bool answered(Client& client) {
        const auto reply = client.send(get("/v1/test/ok")) ? client.reply() : std::nullopt;
        return reply && reply->result_int() == 200;
    }

    TempFolder folder{"zorv-crowd"};
    std::shared_ptr<store::Store> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Server> server;
};

TEST_F(Crowd, HalfSentHeadersAndIdleConnectionsCloseAtTheirDeadlines) {
    ServerOptions o = options();
    o.limits.header_time = 2min;
    o.limits.idle_time = 5min;
    start(std::move(o));
    Client half(server->port());
    ASSERT_TRUE(half.send(kHalf));
    Client idle(server->port());
    ASSERT_TRUE(answered(idle));
    EXPECT_FALSE(half.closed_within(300ms)) << "closed before its deadline";

    clock->advance(2min);
    EXPECT_TRUE(half.closed_within(kBound)) << "headers still unfinished at their deadline";
    EXPECT_FALSE(idle.closed_within(300ms)) << "an idle connection within its own deadline";
    clock->advance(3min);
    EXPECT_TRUE(idle.closed_within(kBound));

    // A kept-alive connection's next headers are due from their first byte, not from its opening.
    Client next(server->port());
    ASSERT_TRUE(answered(next));
    clock->advance(4min);
    ASSERT_TRUE(next.send(kHalf));
    clock->advance(1min);
    ASSERT_TRUE(next.send("\r\n"));
    const auto reply = next.reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200u);
}

TEST_F(Crowd, AStalledTlsHandshakeClosesAtItsOwnDeadline) {
    const auto pair = make_self_signed_certificate();
    std::ofstream(folder.path() / "cert.pem", std::ios::binary) << pair.certificate_pem;
    std::ofstream(folder.path() / "key.pem", std::ios::binary) << pair.key_pem;
    ServerOptions o = options();
    o.tls_cert = folder.path() / "cert.pem";
    o.tls_key = folder.path() / "key.pem";
    o.limits.handshake_time = 1min;
    start(std::move(o));
    Client stalled(server->port());  // plain TCP: its ClientHello never comes
    ASSERT_TRUE(stalled.connected());
    // A whole exchange after it: the stalled one is surely accepted, its time begun.
    asio::ssl::context tls(asio::ssl::context::tls_client);
    Client other(server->port(), tls);
    ASSERT_TRUE(other.send(get("/v1/test/ok")));
    ASSERT_TRUE(other.reply().has_value());
    clock->advance(59s);
    EXPECT_FALSE(stalled.closed_within(300ms)) << "closed before its deadline";
    clock->advance(1s);
    EXPECT_TRUE(stalled.closed_within(kBound));
}

TEST_F(Crowd, PastTheHighWaterMarkUnfinishedThenIdleConnectionsMakeRoom) {
    ServerOptions o = options();
    o.limits.connections = 6;
    o.limits.shed_above = 4;
    start(std::move(o));
    LiveClient link(server->port(), "/v1/test/live/r-1", sign_in("acc-1"));
    ASSERT_EQ(link.status(), 101);
    Client older_idle(server->port());
    ASSERT_TRUE(answered(older_idle));
    clock->advance(1s);
    Client idle(server->port());
    ASSERT_TRUE(answered(idle));
    Client half(server->port());
    ASSERT_TRUE(half.send(kHalf));

    // Each one past the mark takes the place of one: the unfinished first, then the longest idle.
    Client fresh(server->port());
    ASSERT_TRUE(answered(fresh));
    EXPECT_TRUE(half.closed_within(kBound));
    EXPECT_FALSE(older_idle.closed_within(300ms)) << "an idle one went before the unfinished one";
    Client second(server->port());
    ASSERT_TRUE(answered(second));
    EXPECT_TRUE(older_idle.closed_within(kBound));
    EXPECT_FALSE(idle.closed_within(300ms)) << "more were shed than the new ones needed";
    ASSERT_TRUE(link.send_text(R"({"type":"ping","nonce":"1"})"));
    EXPECT_EQ(link.next_text(), R"({"nonce":"1","type":"pong"})") << "a live link is never idle";
}

TEST_F(Crowd, BodiesAreRefusedBeforeTheyAreRead) {
    start();
    const std::string bearer = sign_in("acc-1");
    const std::string json = "Content-Type: application/json\r\n";
    // The bodies are declared and never sent: a reply at all means the body was not waited for.
    struct Case {
        std::string_view name;
        std::string request;
        unsigned status;
    };
    const Case cases[] = {
        {"past the route's own limit", "POST /v1/test/small HTTP/1.1\r\nHost: x\r\n" + json + "Content-Length: 17\r\n\r\n",
         413},
        {"past the server's limit", "POST /v1/test/mine HTTP/1.1\r\nHost: x\r\n" + json +
                                        "Authorization: " + bearer + "\r\nContent-Length: 70000\r\n\r\n",
         413},
        {"no token on a token route", "POST /v1/test/mine HTTP/1.1\r\nHost: x\r\n" + json + "Content-Length: 100\r\n\r\n",
         401},
        {"a wrong token", "POST /v1/test/mine HTTP/1.1\r\nHost: x\r\n" + json + "Authorization: Bearer " +
                              random_token() + "\r\nContent-Length: 100\r\n\r\n",
         401},
    };
    for (const auto& c : cases) {
        Client client(server->port());
        ASSERT_TRUE(client.send(c.request)) << c.name;
        const auto reply = client.reply();
        ASSERT_TRUE(reply.has_value()) << c.name;
        EXPECT_EQ(reply->result_int(), c.status) << c.name;
        EXPECT_FALSE(reply->keep_alive()) << c.name;
    }
    // Within the limits, with a valid token, the body is waited for and read.
    Client mine(server->port());
    const std::string body(100, ' ');
    ASSERT_TRUE(mine.send("POST /v1/test/mine HTTP/1.1\r\nHost: x\r\n" + json + "Authorization: " + bearer +
                          "\r\nContent-Length: 100\r\n\r\n"));
    ASSERT_TRUE(mine.send(body));
    const auto reply = mine.reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200u);
}

TEST_F(Crowd, ALinkPastItsFrameBudgetIsClosedWith1008) {
    ServerOptions o = options();
    o.limits.link_frames = 5;
    start(std::move(o));
    const std::string bearer = sign_in("acc-1");
    LiveClient calm(server->port(), "/v1/test/live/r-1", bearer);
    ASSERT_EQ(calm.status(), 101);
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(calm.send_text(fmt::format(R"({{"type":"ping","nonce":"{}"}})", i)));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(calm.next_text().has_value()) << second << " " << i;
        clock->advance(1s);  // the budget is a second's
    }

    LiveClient flood(server->port(), "/v1/test/live/r-1", bearer);
    ASSERT_EQ(flood.status(), 101);
    for (int i = 0; i < 6; ++i) flood.send_text("x");
    EXPECT_FALSE(flood.next_text().has_value());
    EXPECT_TRUE(flood.closed());
    EXPECT_EQ(flood.close_code(), 1008);
    ASSERT_TRUE(calm.send_text(R"({"type":"ping","nonce":"after"})"));
    EXPECT_EQ(calm.next_text(), R"({"nonce":"after","type":"pong"})");
}

TEST_F(Crowd, AStopWithNothingInFlightEndsAtOnce) {
    ServerOptions o = options();
    o.limits.drain_time = 1min;  // far past the bound below: only a stop that waits for nothing meets it
    start(std::move(o));
    Client half(server->port());
    ASSERT_TRUE(half.send(kHalf));
    Client idle(server->port());
    ASSERT_TRUE(answered(idle));
    Client silent(server->port());
    ASSERT_TRUE(answered(idle));  // a round trip, so the silent one is surely accepted
    auto stopped = std::async(std::launch::async, [&] { server->stop(); });
    EXPECT_EQ(stopped.wait_for(kBound), std::future_status::ready);
    EXPECT_TRUE(half.closed_within(kBound));
}

// The server's end of the connection whose client end is `client`, found among this process's
// descriptors; -1 when none is.
int server_end_of(const tcp::socket& client) {
    const auto mine = client.local_endpoint();
    const auto theirs = client.remote_endpoint();
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    int found = -1;
    while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{}, peer{};
        socklen_t size = sizeof local;
        if (fd <= 2 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
            continue;
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
        if (ntohs(local.sin_port) == theirs.port() && ntohs(peer.sin_port) == mine.port()) found = fd;
    }
    ::closedir(fds);
    return found;
}

TEST_F(Crowd, AcceptedSocketsSendAtOnce) {
    start();
    asio::io_context io;
    tcp::socket socket(io);
    ASSERT_TRUE(connect_from(socket, server->port(), "127.0.0.1"));
    // Once answered, the server has long taken the connection.
    const std::string request = get("/v1/test/ok");
    asio::write(socket, asio::buffer(request));
    beast::flat_buffer buffer;
    WireReply reply;
    http::read(socket, buffer, reply);
    ASSERT_EQ(reply.result_int(), 200u);
    const int fd = server_end_of(socket);
    ASSERT_GE(fd, 0);
    int nodelay = 0;
    socklen_t size = sizeof nodelay;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
    EXPECT_NE(nodelay, 0);
}

TEST_F(Crowd, HashingRunsAfterTheRequestThreadsAndARefreshDoesNotWaitForIt) {
    ServerOptions o = options();
    o.hashing_threads = 1;
    o.limits.hashing_queue = 2;
    start(std::move(o));
    Client probe(server->port());
    ASSERT_TRUE(probe.send(with_body("POST", "/v1/test/priority", "", "")));
    ASSERT_TRUE(probe.reply().has_value());
    EXPECT_EQ(g_nice.load(), 19);
    EXPECT_EQ(g_policy.load(), SCHED_OTHER);

    // One hash held on the thread, two queued: the queue is full, from several addresses.
    std::vector<std::unique_ptr<Client>> flood;
    for (int i = 0; i < 3; ++i) {
        flood.push_back(std::make_unique<Client>(server->port(), fmt::format("127.0.3.{}", i + 1)));
        ASSERT_TRUE(flood.back()->send(with_body("POST", "/v1/test/held", "", "")));
        if (i == 0) {
            std::unique_lock lock(g_held.mutex);
            ASSERT_TRUE(g_held.changed.wait_for(lock, kBound, [] { return g_held.entered == 1; }));
        }
    }
    for (int round = 0; round < 1000 && server->hashing_queued() < 2; ++round) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server->hashing_queued(), 2u);
    Client turned(server->port(), "127.0.3.9");
    ASSERT_TRUE(turned.send(with_body("POST", "/v1/test/held", "", "")));
    const auto busy = turned.reply();
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->result_int(), 503u);
    EXPECT_EQ(header_of(*busy, http::field::retry_after), "1");

    Client returning(server->port(), "127.0.3.10");
    ASSERT_TRUE(returning.send(with_body("POST", "/v1/test/refresh", "", "")));
    const auto refreshed = returning.reply();
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_EQ(refreshed->result_int(), 200u);
    release();
}

}  // namespace
}  // namespace zorv_server::crowd_test

// The front as a client meets it: a real Server on 127.0.0.1, a fresh SQLite store, a route
// table of test handlers, and raw requests over loopback sockets.

#include "front_certificate.hpp"
#include "front_client.hpp"
#include "front_socket.hpp"

#include <sys/resource.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "account_records/auth.hpp"
#include "engine/log.hpp"
#include "temp_folder.hpp"
#include "zorv_server/api/routes.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/base/log_line.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/limits/fair_queue.hpp"
#include "zorv_server/limits/per_address.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server {
namespace {

using zorv_server::test_support::TempFolder;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace front_test;

// ---- test handlers ----------------------------------------------------------------------

// Lets a test hold handlers inside their work and let them go; every wait is bounded.
class Gate {
public:
    // Reports its arrival before it waits, so wait_entered() can return while the handler is still
    // held here. The result of the wait is dropped: if nobody calls open(), the handler goes on
    // after kBound (10 s). Once the gate is open, later callers pass straight through until
    // reset().
    void enter_and_wait() {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait_for(lock, kBound, [&] { return open_; });
    }
    // Counts arrivals since the last reset(), not handlers held now: entered_ does not fall when
    // one leaves, so `n` is a running total. False means the bound passed first.
    bool wait_entered(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kBound, [&] { return entered_ >= n; });
    }
    // The gate stays open after this, so handlers that arrive later are not held either. TearDown
    // relies on that as much as the tests do.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Wakes nobody, as neither wait is looking for these values. SetUp calls it before the test
    // has a server, so no handler is inside at that moment.
    void reset() {
        std::lock_guard lock(mutex_);
        open_ = false;
        entered_ = 0;
    }

private:
    std::mutex mutex_;
    // Handlers waiting for open_ and tests waiting for entered_ share this one condition, so both
    // sides notify all: waking a single waiter could pick the one whose condition is still false.
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
};

// The route table takes plain functions, which can carry no state of their own, so what handlers
// share with a test lives in these globals. SetUp puts them back before each test.
Gate g_gate;
// How many more calls of flaky() are to fail. It goes below zero once they are used up, because
// each call subtracts one whether it throws or not.
std::atomic<int> g_busy_left{0};
std::atomic<int> g_attempts{0};
// The client addresses in the order the hashing threads took their work.
std::mutex g_hashed_mutex;
std::vector<std::string> g_hashed;

Reply ok(Call&) { return Response::json(R"({"ok":true})"); }

Reply body_size(Call& call) { return Response::json(fmt::format(R"({{"bytes":{}}})", call.request.body.size())); }

// Knows the one id "p-1". Any other id is a 404 from inside a matched route, which the log test
// uses to get a line that carries the pattern together with an error status.
Reply profile(Call& call) {
    if (call.params.at(0) != "p-1") return std::unexpected(ApiError::not_found());
    return ok(call);
}

// Reads the caller without a check, so it may only stand behind a route with Auth::Player, where a
// request lacking a valid token is answered 401 before it gets here.
Reply me(Call& call) { return Response::json(fmt::format(R"({{"account":"{}"}})", call.caller->account_id)); }

// Both mail texts are built from the id, so two accounts with different ids differ in those fields
// too and can live in one store.
store::Account test_account(const std::string& id) {
    return {id, id + "@example.com", id + "@example.com", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA",
            "2027-01-15T08:00:00.000Z"};
}

// Writes the account, then refuses when its id says so: the write must not outlive the refusal.
Reply add_account(Call& call) {
    const std::string& id = call.params.at(0);
    call.tx().insert_account(test_account(id));
    if (id.starts_with("refused")) return std::unexpected(ApiError{409, "conflict", "Refused after writing."});
    return Response::blank(201);
}

// Runs in a later request with a transaction of its own, so it finds only what an earlier request
// committed: 204 after "a-1" was added, 404 after "refused-1" was.
Reply read_account(Call& call) {
    if (!call.tx().account_by_id(call.params.at(0))) return std::unexpected(ApiError::not_found());
    return Response::blank(204);
}

// fetch_sub returns the value from before the subtraction. With g_busy_left at 2 the calls see 2,
// 1 and 0: two throw, the third answers, and g_attempts ends at 3. The attempt is counted before
// the throw, so failed tries count as well.
Reply flaky(Call&) {
    ++g_attempts;
    if (g_busy_left.fetch_sub(1) > 0) throw store::Busy("database is locked");
    return Response::json(R"({"ok":true})");
}

// The message is one the test can search for: it must turn up in the log and must not turn up in
// the reply.
Reply throws(Call&) { throw std::runtime_error("the handler broke"); }

// Stays inside the handler until the test opens the gate, which keeps its thread and its request
// busy for as long as the test needs.
Reply held(Call& call) {
    g_gate.enter_and_wait();
    return ok(call);
}

// Notes the peer before it waits at the gate, so g_hashed shows the order in which work was taken
// up, not the order in which it finished. The lock ends with the inner block: kept across the
// gate, it would block every other handler that wants to add its entry.
Reply hashed_in_order(Call& call) {
    {
        std::lock_guard lock(g_hashed_mutex);
        g_hashed.push_back(call.request.peer);
    }
    return held(call);
}

Reply with_header(Call&) {
    Response response = Response::json(R"({"ok":true})");
    response.headers.emplace_back("X-Test", "yes");
    return response;
}

// Each row gives the method, the pattern, the handler and who may call; a row that names no lane
// takes the default. The login row is the only one to set the last field, and the test of the
// sign-in limit posts to it. "hashing" and "hashed" both hold at the gate, but only the second
// records its peer.
constexpr Route kTestRoutes[] = {
    {"GET", "/v1/test/ok", ok, Auth::None},
    {"GET", "/x", ok, Auth::None},
    {"POST", "/v1/test/body", body_size, Auth::None},
    {"PUT", "/v1/test/body", body_size, Auth::None},
    {"GET", "/v1/api/profiles/{}", profile, Auth::None},
    {"GET", "/v1/test/me", me, Auth::Player},
    {"POST", "/v1/test/accounts/{}", add_account, Auth::None},
    {"GET", "/v1/test/accounts/{}", read_account, Auth::None},
    {"GET", "/v1/test/flaky", flaky, Auth::None},
    {"POST", "/v1/test/throws", throws, Auth::None},
    {"GET", "/v1/test/held", held, Auth::None},
    {"POST", "/v1/test/hashing", held, Auth::None, Lane::Hashing},
    {"POST", "/v1/test/hashed", hashed_in_order, Auth::None, Lane::Hashing},
    {"POST", "/v1/test/login", ok, Auth::None, Lane::Hashing, true},
    {"GET", "/v1/test/header", with_header, Auth::None},
};

// Turns the path parameter into the channel the link follows, or into the refusal the upgrade
// gets. "r-1" gives "room/r-1", the name the tests publish to; "missing" gives a 404 and "other" a
// 403, so both kinds of refusal can be reached with a valid token.
std::expected<std::string, ApiError> room_channel(store::Tx&, const Caller&, const std::vector<std::string>& params) {
    if (params.at(0) == "missing") return std::unexpected(ApiError::not_found());
    if (params.at(0) == "other") return std::unexpected(ApiError{403, "forbidden", "Not your room."});
    return "room/" + params.at(0);
}

constexpr live::LiveRoute kTestLive[] = {{"/v1/test/live/{}", room_channel}};

// ---- the running server -----------------------------------------------------------------

ServerOptions test_options() {
    ServerOptions options;
    // Port 0 lets the system pick a free port, so servers of different tests do not clash. The
    // real number is known only after start(), from server->port().
    options.port = 0;
    options.threads = 4;
    options.limits.drain_time = 5s;
    return options;
}

// Gives each test a fresh store in a temporary folder, a clock the test moves by hand and, once
// start() is called, one running server. Token expiry and the sign-in and refusal limits are
// tested on that clock with advance(); the socket time limits are tested in real time.
class Front : public ::testing::Test {
protected:
    // The globals are cleared here, before this test has a server. That is why g_hashed can be
    // emptied without taking its mutex.
    void SetUp() override {
        g_gate.reset();
        g_hashed.clear();
        g_busy_left = 0;
        g_attempts = 0;
        auto opened = store::open_sqlite(folder.path() / "zorv.db");
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with an empty
        // store. TearDown still runs and then resets a null server, which does nothing.
        ASSERT_TRUE(opened.has_value()) << opened.error();
        store = std::move(*opened);
    }
    void TearDown() override {
        g_gate.open();  // a handler still held must not hold up the stop
        server.reset();
    }

    // Throws when the server does not start, because gtest's ASSERT macros work only in functions
    // that return void; the exception fails the test. The new Server is built before the
    // assignment destroys an older one. The reference is good until the next start() or TearDown.
    Server& start(ServerOptions options = test_options()) {
        server = std::make_unique<Server>(std::move(options), store, clock, kTestRoutes, kTestLive);
        const auto started = server->start();
        if (!started) throw std::runtime_error(started.error());
        return *server;
    }

    // A signed-in account's "Bearer …" header, its token stored only as its hash.
    std::string sign_in(const std::string& account_id) {
        // Writes the account, a sign-in for it and an access token for that sign-in, each naming
        // the ids of the rows before it. It works while the server runs, since both use the same
        // store. Call it once per account id in a test, as it inserts the account each time.
        const std::string token = random_token();
        auto tx = store->begin(store::Mode::Write);
        tx->insert_account(test_account(account_id));
        const std::string sign_in_id = "s-" + account_id;
        tx->insert_sign_in({sign_in_id, account_id, unix_seconds(clock->now()), std::nullopt});
        // The token is good for 3600 seconds on the test's own clock, so real time spent in a slow
        // test does not expire it.
        tx->insert_access_token({token_hash(token), sign_in_id, account_id, unix_seconds(clock->now()) + 3600});
        // Until the commit the server's own transactions would not see the token, and each request
        // with it would be a 401.
        tx->commit();
        return "Bearer " + token;
    }

    std::optional<WireReply> ask(std::string_view request) {
        Client client(server->port());
        if (!client.connected() || !client.send(request)) return std::nullopt;
        return client.reply();
    }

    // Declared before the store so that it is destroyed after it: the database file lies in this
    // folder. The server stands last and goes first, before the clock and the store it was given.
    TempFolder folder{"zorv-front"};
    std::shared_ptr<store::Store> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Server> server;
};

// ---- HTTP -------------------------------------------------------------------------------

TEST_F(Front, HostileRequestsAreRefusedAndTheServerStillAnswers) {
    start();
    // No Content-Length is given, so the server can learn the size only by counting while it
    // reads. That is a different path from the declared length in the first case.
    std::string chunked = "POST /v1/test/body HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    // 65,536 bytes, whose chunk size line reads "10000" in hex. Seventeen of them make 1,114,112
    // bytes, one chunk more than 1 MiB.
    const std::string chunk(64 * 1024, 'a');
    for (int i = 0; i < 17; ++i) chunked += fmt::format("{:x}\r\n{}\r\n", chunk.size(), chunk);
    chunked += "0\r\n\r\n";
    // The thousand lines have 33 to 35 bytes each and add up to 34,890 bytes of headers, with no
    // single line out of the ordinary.
    std::string flood = "GET /v1/test/ok HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 1000; ++i) flood += fmt::format("X-Flood-{}: {}\r\n", i, std::string(20, 'f'));
    flood += "\r\n";
    const std::string json = "Content-Type: application/json\r\n";

    struct Case {
        std::string_view name;
        std::string request;
        int status;
        std::string_view code;  // empty for a reply that is not an error
    };
    // The first case announces 2 MiB but sends no body, so the 413 has to come from the header
    // alone; a server that waited for the body would give no reply. The two cases with an empty
    // body show that a content type is asked for only when there is something to describe.
    const Case cases[] = {
        {"declared body over the cap",
         "POST /v1/test/body HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "Content-Length: 2097152\r\n\r\n", 413,
         "body_too_large"},
        {"chunked body over the cap", chunked, 413, "body_too_large"},
        {"body without a content type", with_body("POST", "/v1/test/body", "", "{}"), 415, "unsupported_media_type"},
        {"body as text", with_body("PUT", "/v1/test/body", "Content-Type: text/plain\r\n", "{}"), 415,
         "unsupported_media_type"},
        {"json with parameters, any case",
         with_body("POST", "/v1/test/body", "Content-Type: Application/JSON; charset=utf-8\r\n", "{}"), 200, ""},
        {"empty body and no content type", with_body("POST", "/v1/test/body", "", ""), 200, ""},
        {"unknown route", get("/v1/nowhere"), 404, "not_found"},
        {"wrong method", with_body("DELETE", "/v1/test/ok", "", ""), 405, "method_not_allowed"},
        {"header flood", flood, 431, "headers_too_large"},
        {"dot segments", get("/v1/app/../x"), 404, "not_found"},
        {"encoded slashes", get("/v1/api/profiles/%2F..%2F"), 404, "not_found"},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, "invalid_request"},
    };
    // Each case gets its own connection through ask(), so what one broken request leaves behind on
    // the wire cannot spoil the next one.
    for (const auto& c : cases) {
        const auto reply = ask(c.request);
        ASSERT_TRUE(reply.has_value()) << c.name;
        EXPECT_EQ(reply->result_int(), static_cast<unsigned>(c.status)) << c.name;
        EXPECT_EQ(header_of(*reply, http::field::cache_control), "no-store") << c.name;
        if (c.code.empty()) continue;
        EXPECT_EQ(code_of(*reply), c.code) << c.name;
        EXPECT_EQ(header_of(*reply, http::field::content_type), "application/json") << c.name;
    }
    // A plain request at the end shows that none of the cases took the server down or used up its
    // threads.
    const auto after = ask(get("/v1/test/ok"));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->result_int(), 200u);
}

TEST_F(Front, KeepsTheConnectionForManyRequestsAndClosesWhenAsked) {
    start();
    Client client(server->port());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.send(get("/v1/test/header"))) << i;
        const auto reply = client.reply();
        ASSERT_TRUE(reply.has_value()) << i;
        EXPECT_EQ(reply->result_int(), 200u);
        EXPECT_EQ(header_of(*reply, http::field::content_type), "application/json");
        EXPECT_EQ(header_of(*reply, "X-Test"), "yes");
        EXPECT_TRUE(reply->keep_alive());
    }
    // Two requests in one write are both answered, in order.
    ASSERT_TRUE(client.send(get("/v1/test/ok") + get("/v1/nowhere", "Connection: close\r\n")));
    const auto first = client.reply();
    const auto second = client.reply();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->result_int(), 200u);
    EXPECT_EQ(second->result_int(), 404u);
    EXPECT_FALSE(second->keep_alive());
    // Only the second request asked for the close, so the first reply had to arrive in full before
    // the connection ended.
    EXPECT_TRUE(client.closed_within(kBound));
}

TEST_F(Front, SlowAndIdleConnectionsAreDropped) {
    ServerOptions options = test_options();
    // All three limits are cut to 300 ms, which keeps the test short while staying well above the
    // 20 ms between the trickled bytes.
    options.limits.request_time = 300ms;
    options.limits.header_time = 300ms;
    options.limits.idle_time = 300ms;
    start(std::move(options));

    // Each byte comes well inside any per-read wait; only the headers' own time can end it.
    const std::string request = get("/v1/test/ok", "X-Pad: " + std::string(2000, 'p') + "\r\n");
    // The request has over 2000 bytes, so at about 20 ms each it would take more than 40 seconds
    // to send. A server that holds to its 300 ms ends it after some fifteen bytes.
    Client trickle(server->port());
    bool closed = false;
    for (std::size_t i = 0; i < request.size() && !closed; ++i) {
        // A send that fails also counts as closed, since the server may end the connection between
        // two bytes. closed_within() sets the pace as well: when its 20 ms pass without a close,
        // the connection can still be used for the next byte.
        if (!trickle.send(request.substr(i, 1))) closed = true;
        closed = closed || trickle.closed_within(20ms);
    }
    EXPECT_TRUE(closed) << "a request trickled byte by byte kept its connection";

    // The other way to linger: a complete request is answered, then the client says nothing more.
    // kBound is far above the 300 ms limit, so a slow machine does not fail this.
    Client idle(server->port());
    ASSERT_TRUE(idle.send(get("/v1/test/ok")));
    ASSERT_TRUE(idle.reply().has_value());
    EXPECT_TRUE(idle.closed_within(kBound)) << "an idle kept-alive connection stayed open";

    const auto after = ask(get("/v1/test/ok"));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->result_int(), 200u);
}

TEST_F(Front, PastTheConnectionCapTheNextOneIsTurnedAway) {
    ServerOptions options = test_options();
    options.limits.connections = 3;
    start(std::move(options));
    std::vector<std::unique_ptr<Client>> held;
    // Waiting for each reply makes sure the server has accepted and counted the connection before
    // the next is opened. Otherwise the extra one could arrive while fewer than three are held.
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<Client>(server->port()));
        ASSERT_TRUE(held.back()->send(get("/v1/test/ok")));
        ASSERT_TRUE(held.back()->reply().has_value()) << i;
    }
    Client extra(server->port());
    // The result of the send is not checked: the server may turn the connection away before it has
    // read anything. What counts is the reply that comes back.
    extra.send(get("/v1/test/ok"));
    const auto turned = extra.reply();
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->result_int(), 503u);
    EXPECT_EQ(code_of(*turned), "server_busy");
    EXPECT_TRUE(extra.closed_within(kBound));

    // A place freed is a place taken again, once the server has seen the close.
    held.pop_back();
    bool served = false;
    // The server notices the close in its own time, so early rounds may still get a 503 or no
    // reply at all. Both simply lead to another try, up to 200.
    for (int round = 0; round < 200 && !served; ++round) {
        const auto reply = ask(get("/v1/test/ok"));
        served = reply && reply->result_int() == 200;
    }
    EXPECT_TRUE(served);
}

TEST_F(Front, TwoThousandConnectionsAtOnceAreAllAnswered) {
    // Raises the process's own soft limit to its hard limit. Client and server share this process,
    // so 2000 connections take 4000 descriptors; the other 500 are for the store, the listener and
    // whatever else is open. The raised limit stays for tests that run later in the same process.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = files.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    ASSERT_GE(files.rlim_cur, 4500u) << "the test needs two descriptors per connection and some";

    start();
    constexpr int kConnections = 2000;
    asio::io_context io;
    std::vector<tcp::socket> sockets;
    sockets.reserve(kConnections);
    // From 40 loopback addresses, 50 each: a crowd, each client within its address's cap.
    for (int i = 0; i < kConnections; ++i) {
        sockets.emplace_back(io);
        const std::string from = fmt::format("127.0.1.{}", 1 + i % 40);
        ASSERT_TRUE(connect_from(sockets.back(), server->port(), from)) << "connection " << i << " from " << from;
    }
    const std::string request = get("/v1/test/ok");
    // All requests go out before any reply is read, so all 2000 connections are open at the same
    // time.
    for (auto& socket : sockets) asio::write(socket, asio::buffer(request));

    // Sized in full before the first read starts. Each pending read keeps references to its buffer
    // and reply, so a vector that grew and moved its elements would leave them dangling.
    std::vector<beast::flat_buffer> buffers(kConnections);
    std::vector<WireReply> replies(kConnections);
    int answered = 0;
    for (int i = 0; i < kConnections; ++i) {
        http::async_read(sockets[i], buffers[i], replies[i], [&, i](beast::error_code ec, std::size_t) {
            if (!ec && replies[i].result_int() == 200) ++answered;
        });
    }
    // The completion handlers run on this thread alone, so `answered` needs no atomic. The call
    // returns early when every read has finished; the 60 seconds only bound a failure.
    io.run_for(60s);
    EXPECT_EQ(answered, kConnections);
}

TEST_F(Front, SignInRoutesAreLimitedPerAddress) {
    ServerOptions options = test_options();
    // Two tries at once and one more per second of the test's clock. That clock stands still
    // during the first requests, so the third is refused no matter how long they take.
    options.limits.sign_in_burst = 2;
    options.limits.sign_in_refill = 1000ms;
    start(std::move(options));
    const std::string login = with_body("POST", "/v1/test/login", "", "");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ask(login)->result_int(), 200u) << i;
    const auto refused = ask(login);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 429u);
    EXPECT_EQ(code_of(*refused), "too_many_requests");
    EXPECT_EQ(header_of(*refused, http::field::retry_after), "1");
    EXPECT_EQ(ask(get("/v1/test/ok"))->result_int(), 200u) << "other routes are not counted";

    Client elsewhere(server->port(), "127.0.0.2");
    ASSERT_TRUE(elsewhere.send(login));
    EXPECT_EQ(elsewhere.reply()->result_int(), 200u) << "another address has tries of its own";

    // One second gives back exactly one try: the next login passes and the one after it is refused
    // again.
    clock->advance(1s);
    EXPECT_EQ(ask(login)->result_int(), 200u);
    EXPECT_EQ(ask(login)->result_int(), 429u);
}

// Warnings of refusals, in order.
std::vector<std::string> refusals_in(const engine::log::Capture& capture) {
    std::vector<std::string> lines;
    for (const auto& r : capture.records())
        if (r.level == engine::log::Level::Warn && r.text.find(" refused ") != std::string::npos)
            lines.push_back(r.text);
    return lines;
}

TEST_F(Front, AHashingFloodFromSomeAddressesHoldsAnotherSignInBackByAFewHashes) {
    ServerOptions options = test_options();
    // With one hashing thread work is taken strictly one after another, so the order in g_hashed
    // is the order the queue handed it out.
    options.hashing_threads = 1;
    options.limits.hashing_per_address = 4;
    start(std::move(options));
    // Polls every 5 ms for about 10 seconds at most and needs exactly `n`, not at least `n`. The
    // last comparison decides the result, after the loop has ended either way.
    const auto queued = [&](std::size_t n) {
        for (int i = 0; i < 2000 && server->hashing_queued() != n; ++i) std::this_thread::sleep_for(5ms);
        return server->hashing_queued() == n;
    };
    ASSERT_TRUE(queued(0));
    const std::string request = with_body("POST", "/v1/test/hashed", "", "");
    std::vector<std::unique_ptr<Client>> clients;
    // Returns nothing so that ASSERT can be used inside; a failure there leaves only the lambda,
    // not the test. The clients are kept because their replies are read at the end.
    const auto send_from = [&](std::string_view from) {
        clients.push_back(std::make_unique<Client>(server->port(), from));
        ASSERT_TRUE(clients.back()->send(request)) << from;
    };
    send_from("127.0.0.2");
    ASSERT_TRUE(g_gate.wait_entered(1)) << "the one hashing thread is taken";
    for (std::string_view from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 4; ++i) send_from(from);
    ASSERT_TRUE(queued(12));

    // Past its share an address is answered at once, and the others keep their places.
    engine::log::Capture capture;
    // Not added to `clients`: this request is refused and never reaches the handler, so it must
    // not be among the replies and hashes counted below.
    Client over(server->port(), "127.0.0.2");
    ASSERT_TRUE(over.send(request));
    const auto refused = over.reply();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 503u);
    EXPECT_EQ(code_of(*refused), "server_busy");
    EXPECT_EQ(header_of(*refused, http::field::retry_after), "1");
    const auto lines = refusals_in(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("127.0.0.2 refused POST /v1/test/hashed")) << lines[0];

    send_from("127.0.0.9");
    ASSERT_TRUE(queued(13));
    // The gate stays open from here, so the held job and the thirteen queued ones run through one
    // after another.
    g_gate.open();
    for (auto& client : clients) {
        const auto reply = client->reply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->result_int(), 200u);
    }
    // The entries were written by the hashing thread, so the lock is taken for reading too. All
    // replies are in by now, and the list holds 1 + 12 + 1 = 14 entries.
    std::lock_guard lock(g_hashed_mutex);
    ASSERT_EQ(g_hashed.size(), 14u);
    const auto at = std::find(g_hashed.begin(), g_hashed.end(), "127.0.0.9") - g_hashed.begin();
    // The hash under way, then one of each flooding address's: not the dozen they queued.
    EXPECT_EQ(at, 4) << fmt::format("{}", fmt::join(g_hashed, " "));
}

TEST_F(Front, SuccessCommitsAndARefusalDropsTheWrites) {
    start();
    EXPECT_EQ(ask(with_body("POST", "/v1/test/accounts/a-1", "", ""))->result_int(), 201u);
    EXPECT_EQ(ask(get("/v1/test/accounts/a-1"))->result_int(), 204u);
    // The id starts with "refused", so the handler inserts the account first and returns the error
    // after. The 404 at the end shows that the insert did not stay.
    const auto refused = ask(with_body("POST", "/v1/test/accounts/refused-1", "", ""));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 409u);
    EXPECT_EQ(code_of(*refused), "conflict");
    EXPECT_EQ(ask(get("/v1/test/accounts/refused-1"))->result_int(), 404u);
}

TEST_F(Front, BusyDatabaseIsTriedAgainThenAnswered503) {
    start();
    struct Case {
        int busy;
        unsigned status;
        int attempts;
    };
    // There is one first try and at most three more. Three busy answers are therefore still
    // survived on the fourth attempt, while with 100 the fourth fails as well and the client gets
    // the 503.
    constexpr Case cases[] = {{0, 200, 1}, {2, 200, 3}, {3, 200, 4}, {100, 503, 4}};
    for (const auto& c : cases) {
        // Set anew for each case, since the one before leaves its remainder behind: a successful
        // case ends at -1.
        g_busy_left = c.busy;
        g_attempts = 0;
        const auto reply = ask(get("/v1/test/flaky"));
        ASSERT_TRUE(reply.has_value()) << c.busy;
        EXPECT_EQ(reply->result_int(), c.status) << c.busy;
        EXPECT_EQ(g_attempts.load(), c.attempts) << c.busy;
        if (c.status == 503) {
            EXPECT_EQ(code_of(*reply), "server_busy");
        }
    }
}

TEST_F(Front, AHandlerThatThrowsIs500AndLoggedWithoutItsBody) {
    start();
    engine::log::Capture capture;
    const auto reply = ask(with_body("POST", "/v1/test/throws", "Content-Type: application/json\r\n",
                                     R"({"password":"hunter2-secret"})"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 500u);
    EXPECT_EQ(code_of(*reply), "internal_error");
    EXPECT_EQ(reply->body().find("the handler broke"), std::string::npos) << "the reply tells nothing inside";
    // The same text must be found here at error level that the reply must not contain: the
    // maintainer gets the cause, the client only the code.
    const auto records = capture.records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
        return r.level == engine::log::Level::Error && r.text.find("the handler broke") != std::string::npos;
    }));
    EXPECT_FALSE(capture.contains("hunter2-secret"));
    EXPECT_EQ(ask(get("/v1/test/ok"))->result_int(), 200u) << "the server lives on";
}

TEST_F(Front, PlayerRoutesNeedAValidToken) {
    start();
    const std::string bearer = sign_in("acc-1");
    struct Case {
        std::string_view name;
        std::string authorization;
        unsigned status;
    };
    const Case cases[] = {
        {"no header", "", 401},
        {"unknown token", "Bearer " + random_token(), 401},
        {"not bearer", "Basic dXNlcjpwYXNz", 401},
        {"the signed-in token", bearer, 200},
    };
    for (const auto& c : cases) {
        // Without a value the whole header line is left out, so the first case tests a missing
        // header and not an empty one.
        const std::string extra = c.authorization.empty() ? "" : "Authorization: " + c.authorization + "\r\n";
        const auto reply = ask(get("/v1/test/me", extra));
        ASSERT_TRUE(reply.has_value()) << c.name;
        EXPECT_EQ(reply->result_int(), c.status) << c.name;
        if (c.status == 401) {
            EXPECT_EQ(code_of(*reply), "unauthorized") << c.name;
            // Every 401 has to name the scheme that is expected, also when the client sent another
            // one such as Basic.
            EXPECT_EQ(header_of(*reply, http::field::www_authenticate), "Bearer") << c.name;
        } else {
            EXPECT_EQ(reply->body(), R"({"account":"acc-1"})");
        }
    }
}

// At debug only: a flood of plain requests writes nothing at info.
TEST_F(Front, OneLogLinePerRequestWithThePatternNotThePath) {
    start();
    const std::string bearer = sign_in("acc-1");
    // Started after sign_in(), so only what the two requests cause is looked at.
    engine::log::Capture capture;
    // The id is not "p-1", so the route matches and its handler answers 404. The line must then
    // show the pattern with its literal "{}" where the id stood, and nothing of the query.
    ask(get("/v1/api/profiles/p-secret-id?token=query-secret", "Authorization: " + bearer + "\r\n"));
    ask(get("/v1/nowhere/else"));
    std::vector<std::string> lines;
    for (const auto& r : capture.records()) {
        EXPECT_NE(r.level, engine::log::Level::Info) << r.text;
        if (r.target == "zorv_server::http" && r.level == engine::log::Level::Debug) lines.push_back(r.text);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("127.0.0.1 GET /v1/api/profiles/{} 404 ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms")) << lines[0];
    // No route matched, so there is no pattern to name. A dash stands in its place instead of the
    // path the client sent.
    EXPECT_TRUE(lines[1].starts_with("127.0.0.1 GET - 404 ")) << lines[1];
    // Drops the seven characters of "Bearer " so that the search is for the token itself, however
    // a line might introduce it.
    const std::string token = bearer.substr(7);
    for (std::string_view secret : {std::string_view("p-secret-id"), std::string_view("query-secret"),
                                     std::string_view(token), std::string_view("nowhere")})
        EXPECT_FALSE(capture.contains(secret)) << secret;
}

TEST_F(Front, HashingWorkDoesNotHoldTheIoThread) {
    ServerOptions options = test_options();
    // With a single I/O thread the test is decisive: if the hashing handler ran on it, the request
    // sent meanwhile could not be answered while the gate is shut.
    options.threads = 1;
    start(std::move(options));
    Client hashing(server->port());
    ASSERT_TRUE(hashing.send(with_body("POST", "/v1/test/hashing", "", "")));
    // Only once the handler is known to be inside does the next request prove anything; sent
    // earlier, it might be served before the hashing had begun.
    ASSERT_TRUE(g_gate.wait_entered(1));
    const auto meanwhile = ask(get("/v1/test/ok"));
    ASSERT_TRUE(meanwhile.has_value());
    EXPECT_EQ(meanwhile->result_int(), 200u);
    g_gate.open();
    const auto reply = hashing.reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200u);
}

TEST_F(Front, StopLetsARequestInFlightFinish) {
    start();
    auto client = std::make_unique<Client>(server->port());
    ASSERT_TRUE(client->send(get("/v1/test/held")));
    ASSERT_TRUE(g_gate.wait_entered(1));
    // stop() waits for the held request, and this test is what lets that request go, so the stop
    // has to run on a thread of its own.
    std::thread stopper([&] { server->stop(); });
    // The listener goes first; the held request is let go only once it has. A late
    // request goes unanswered only once the stop has begun, however slow the server.
    bool refused = false;
    for (int round = 0; round < 1000 && !refused; ++round) {
        Client late(server->port());
        // A connection that fails, a send that fails and a reply that does not come all count,
        // because the stop can overtake the late client at any of these steps. Until then the late
        // requests are simply answered and the loop goes on.
        refused = !late.connected() || !late.send(get("/v1/test/ok")) || !late.reply().has_value();
    }
    g_gate.open();
    // The results are only stored here and are asserted after the join. An ASSERT that returned
    // while `stopper` was still joinable would end the whole process in the thread's destructor.
    const auto reply = client->reply();
    EXPECT_TRUE(client->closed_within(kBound));
    client.reset();
    stopper.join();
    EXPECT_TRUE(refused);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200u);
    // The client did not ask for a close, so it is the stopping server that announces the end of
    // the connection in its last reply.
    EXPECT_FALSE(reply->keep_alive());
    server->stop();  // a second stop is a no-op
}

TEST_F(Front, AClientThatExpectsContinueIsToldToGoOn) {
    start();
    Client client(server->port());
    // Announces two bytes but holds them back. A server that waited for the body without sending
    // the 100 first would leave both sides waiting.
    ASSERT_TRUE(client.send("POST /v1/test/body HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
    const auto go_on = client.reply();
    ASSERT_TRUE(go_on.has_value());
    EXPECT_EQ(go_on->result_int(), 100u);
    // Exactly the two bytes announced, sent only after the go-ahead. The handler's count of 2
    // shows that the body arrived whole.
    ASSERT_TRUE(client.send("{}"));
    const auto reply = client.reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200u);
    EXPECT_EQ(reply->body(), R"({"bytes":2})");
}

// ---- live links -------------------------------------------------------------------------

TEST_F(Front, ALiveLinkAnswersPingsAndCarriesTheHub) {
    start();
    const std::string bearer = sign_in("acc-1");
    LiveClient link(server->port(), "/v1/test/live/r-1", bearer);
    ASSERT_EQ(link.status(), 101);
    ASSERT_TRUE(link.send_text(R"({"type":"ping","nonce":"n-42"})"));
    // The keys come back in another order than they were sent, so the answer is a text the server
    // wrote itself, with the nonce taken over. The comparison is of exact text and fails on an
    // empty optional too.
    EXPECT_EQ(link.next_text(), R"({"nonce":"n-42","type":"pong"})");
    ASSERT_TRUE(link.send_text("not a ping"));  // ignored, and the link stays
    EXPECT_EQ(server->hub().links(), 1u);
    // publish() returns how many links it reached. Nobody follows "room/r-2", and since "first" is
    // the next text read below, nothing of this message came through to the link.
    EXPECT_EQ(server->hub().publish("room/r-2", "elsewhere"), 0u);
    EXPECT_EQ(server->hub().publish("room/r-1", "first"), 1u);
    EXPECT_EQ(server->hub().publish("room/r-1", "second"), 1u);
    EXPECT_EQ(link.next_text(), "first");
    EXPECT_EQ(link.next_text(), "second");

    link.close();
    bool gone = false;
    for (int round = 0; round < 1000 && !gone; ++round) {
        gone = server->hub().links() == 0;
        if (!gone) ask(get("/v1/test/ok"));  // a round trip: time for the server to see the close
    }
    EXPECT_TRUE(gone);
}

TEST_F(Front, ALinkFollowsItsChannelBeforeTheUpgradeIsAnswered) {
    start();
    const std::string bearer = sign_in("acc-1");
    // A slow subscription: a client that acts the moment its upgrade is answered must still
    // find the link following, or an event sent by its act is lost.
    std::atomic<bool> following = false;
    // The pause widens the gap between subscribing and answering. Had the upgrade been answered
    // first, the client would go on some 50 ms too early and find the flag still false.
    server->hub().on_subscribe([&](std::string_view) {
        std::this_thread::sleep_for(50ms);
        following = true;
    });
    LiveClient link(server->port(), "/v1/test/live/r-1", bearer);
    ASSERT_EQ(link.status(), 101);
    EXPECT_TRUE(following);
    EXPECT_EQ(server->hub().publish("room/r-1", "first"), 1u);
    EXPECT_EQ(link.next_text(), "first");
    // The callback holds a reference to the local `following`, while the server lives on until
    // TearDown. It must be taken out before this function returns.
    server->hub().on_subscribe(nullptr);
}

TEST_F(Front, LiveUpgradesAreRefusedAsPlainReplies) {
    start();
    const std::string bearer = sign_in("acc-1");
    struct Case {
        std::string_view name;
        std::string target;
        std::string authorization;
        int status;
    };
    // The first four are refused with the status a plain request would get. The last path is an
    // ordinary route and no live one, so the upgrade is not taken up and the handler's 200 comes
    // back.
    const Case cases[] = {
        {"no token", "/v1/test/live/r-1", "", 401},
        {"unknown token", "/v1/test/live/r-1", "Bearer " + random_token(), 401},
        {"no such room", "/v1/test/live/missing", bearer, 404},
        {"not the caller's", "/v1/test/live/other", bearer, 403},
        {"not a live path", "/v1/test/ok", bearer, 200},
    };
    for (const auto& c : cases) {
        LiveClient link(server->port(), c.target, c.authorization);
        EXPECT_FALSE(link.open()) << c.name;
        EXPECT_EQ(link.status(), c.status) << c.name;
    }
    // A refused upgrade must leave no subscriber behind in the hub.
    EXPECT_EQ(server->hub().links(), 0u);
}

TEST_F(Front, AFrameOverTheCapClosesTheLink) {
    ServerOptions options = test_options();
    options.limits.frame_bytes = 1024;
    start(std::move(options));
    LiveClient link(server->port(), "/v1/test/live/r-1", sign_in("acc-1"));
    ASSERT_EQ(link.status(), 101);
    // The frame of 4096 bytes leaves the client in full, so the send succeeds; the refusal shows
    // up only at the next read. Code 1009 is WebSocket's "message too big".
    ASSERT_TRUE(link.send_text(std::string(4096, 'x')));
    EXPECT_FALSE(link.next_text().has_value());
    EXPECT_TRUE(link.closed());
    EXPECT_EQ(link.close_code(), 1009);
}

TEST_F(Front, StopClosesLiveLinksAsGoingAway) {
    start();
    LiveClient link(server->port(), "/v1/test/live/r-1", sign_in("acc-1"));
    ASSERT_EQ(link.status(), 101);
    // stop() runs beside the client, which must be reading to see the close frame and answer it.
    // The join comes before the checks, and 1001 is WebSocket's "going away".
    std::thread stopper([&] { server->stop(); });
    const auto text = link.next_text();
    stopper.join();
    EXPECT_FALSE(text.has_value());
    EXPECT_TRUE(link.closed());
    EXPECT_EQ(link.close_code(), 1001);
}

TEST_F(Front, ALinkWhoseClientStopsReadingIsDropped) {
    start();
    LiveClient link(server->port(), "/v1/test/live/r-1", sign_in("acc-1"));
    ASSERT_EQ(link.status(), 101);
    // Far more than the socket buffers and the queue hold together, so the queue must overflow.
    const std::string text(16 * 1024, 't');
    // Up to 4000 texts of 16 KiB make 62.5 MiB, and the client never reads one. The loop ends as
    // soon as the hub has lost the link, normally long before that.
    for (int i = 0; i < 4000 && server->hub().links() == 1; ++i) server->hub().publish("room/r-1", text);
    bool gone = false;
    for (int round = 0; round < 1000 && !gone; ++round) {
        gone = server->hub().links() == 0;
        if (!gone) ask(get("/v1/test/ok"));
    }
    EXPECT_TRUE(gone);
}

// ---- TLS and start ----------------------------------------------------------------------

void write_file(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST_F(Front, HttpsIsAnsweredWithTheGivenCertificate) {
    const auto pair = make_self_signed_certificate();
    // The stream in write_file is a temporary that closes at the end of its statement, so each
    // file is complete before the server opens it.
    write_file(folder.path() / "cert.pem", pair.certificate_pem);
    write_file(folder.path() / "key.pem", pair.key_pem);
    ServerOptions options = test_options();
    options.tls_cert = folder.path() / "cert.pem";
    options.tls_key = folder.path() / "key.pem";
    start(std::move(options));
    EXPECT_TRUE(server->base_url().starts_with("https://127.0.0.1:")) << server->base_url();

    // The certificate is self-signed and thus its own issuer, so it is added as the authority that
    // verify_peer checks against. The context is declared before the client and the link that use
    // it and outlives both.
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.add_certificate_authority(asio::buffer(pair.certificate_pem));
    tls.set_verify_mode(asio::ssl::verify_peer);
    Client client(server->port(), tls);
    ASSERT_TRUE(client.connected());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.send(get("/v1/test/ok")));
        const auto reply = client.reply();
        ASSERT_TRUE(reply.has_value()) << i;
        EXPECT_EQ(reply->result_int(), 200u);
        EXPECT_EQ(reply->body(), R"({"ok":true})");
    }

    SecureLiveClient link(server->port(), "/v1/test/live/r-1", sign_in("acc-1"), tls);
    ASSERT_EQ(link.status(), 101);
    ASSERT_TRUE(link.send_text(R"({"type":"ping","nonce":"tls"})"));
    EXPECT_EQ(link.next_text(), R"({"nonce":"tls","type":"pong"})");
    // The close code has to arrive over TLS as well, so the link reads while the stop runs on
    // another thread.
    std::thread stopper([&] { server->stop(); });
    EXPECT_FALSE(link.next_text().has_value());
    stopper.join();
    EXPECT_EQ(link.close_code(), 1001);
}

// ---- per client address ----------------------------------------------------------------

TEST_F(Front, OneAddressPastItsConnectionCapIsTurnedAwayWhileAnotherIsServed) {
    const auto pair = make_self_signed_certificate();
    write_file(folder.path() / "cert.pem", pair.certificate_pem);
    write_file(folder.path() / "key.pem", pair.key_pem);
    asio::ssl::context tls(asio::ssl::context::tls_client);
    // The same steps run once over plain TCP and once over TLS, where the refusal can only be read
    // after a handshake. Both passes share the store and the clock, but each has a server of its
    // own.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "TLS" : "plain");
        ServerOptions options = test_options();
        options.limits.connections_per_address = 3;
        if (secure) {
            options.tls_cert = folder.path() / "cert.pem";
            options.tls_key = folder.path() / "key.pem";
        }
        start(std::move(options));
        const auto connect = [&](std::string_view from) {
            return secure ? std::make_unique<Client>(server->port(), tls, from)
                          : std::make_unique<Client>(server->port(), from);
        };
        // Makes one try from `from` and gives its status, or 0 when nothing came back. The send is
        // not checked, as a refused connection may already be closing. Each 429 is also checked
        // for its code, its Retry-After and the close; the client is dropped on return, so a
        // served one gives its place back.
        const auto status_from = [&](std::string_view from) {
            const auto client = connect(from);
            client->send(get("/v1/test/ok"));
            const auto reply = client->reply();
            if (reply && reply->result_int() == 429) {
                EXPECT_EQ(code_of(*reply), "too_many_requests");
                EXPECT_EQ(header_of(*reply, http::field::retry_after), "1");
                EXPECT_TRUE(client->closed_within(kBound));
            }
            return reply ? static_cast<int>(reply->result_int()) : 0;
        };
        std::vector<std::unique_ptr<Client>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(connect("127.0.0.2"));
            ASSERT_TRUE(held.back()->send(get("/v1/test/ok")));
            ASSERT_TRUE(held.back()->reply().has_value()) << i;
        }
        // Started after the three held connections, so the lines below come only from the tries
        // that follow.
        engine::log::Capture capture;
        EXPECT_EQ(status_from("127.0.0.2"), 429);
        EXPECT_EQ(status_from("127.0.0.2"), 429);
        EXPECT_EQ(status_from("127.0.0.3"), 200) << "another address is served";
        // One line a second for the address, the refusals in between counted in the next.
        clock->advance(1s);
        // The first refusal wrote a line and the second, at the same clock time, was only counted.
        // This third one, a second later, writes the next line and reports the one left out: three
        // refusals, two lines.
        EXPECT_EQ(status_from("127.0.0.2"), 429);
        const auto lines = refusals_in(capture);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "127.0.0.2 refused a connection: its address holds 3");
        EXPECT_EQ(lines[1], "127.0.0.2 refused a connection: its address holds 3 (1 more since the last line)");

        // A place freed is a place taken again, once the server has seen the close.
        held.pop_back();
        bool served = false;
        for (int round = 0; round < 200 && !served; ++round) served = status_from("127.0.0.2") == 200;
        EXPECT_TRUE(served);
        // The clients go before their server, and the server before the next pass, so no
        // connection or count from the plain pass reaches the TLS one.
        held.clear();
        server.reset();
    }
}

TEST_F(Front, OneAddressPastItsLiveLinkCapIsRefusedWhileAnotherLinks) {
    ServerOptions options = test_options();
    options.limits.links_per_address = 2;
    start(std::move(options));
    const std::string bearer = sign_in("acc-1");
    std::vector<std::unique_ptr<LiveClient>> links;
    for (int i = 0; i < 2; ++i) {
        links.push_back(std::make_unique<LiveClient>(server->port(), "/v1/test/live/r-1", bearer, "127.0.0.2"));
        ASSERT_EQ(links.back()->status(), 101) << i;
    }
    engine::log::Capture capture;
    // The temporary client lives to the end of the statement, so a link that was let in would be
    // closed again right after its status is read.
    EXPECT_EQ(LiveClient(server->port(), "/v1/test/live/r-1", bearer, "127.0.0.2").status(), 429);
    Client plain(server->port(), "127.0.0.2");
    ASSERT_TRUE(plain.send(get("/v1/test/ok")));
    EXPECT_EQ(plain.reply()->result_int(), 200u) << "requests are no links";
    EXPECT_EQ(LiveClient(server->port(), "/v1/test/live/r-1", bearer, "127.0.0.3").status(), 101);
    const auto lines = refusals_in(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "127.0.0.2 refused a live link: its address holds 2");

    links.back()->close();
    links.pop_back();
    bool linked = false;
    // Closing is seen by the server a little later, so a 429 in the first rounds only means trying
    // again.
    for (int round = 0; round < 200 && !linked; ++round)
        linked = LiveClient(server->port(), "/v1/test/live/r-1", bearer, "127.0.0.2").status() == 101;
    EXPECT_TRUE(linked);
}

TEST_F(Front, RequestLinesNameTheAddressAndNoSecret) {
    start();
    const std::string bearer = sign_in("acc-1");
    engine::log::Capture capture;
    Client client(server->port(), "127.0.0.5");
    ASSERT_TRUE(client.send(get("/v1/test/me", "Authorization: " + bearer + "\r\n")));
    ASSERT_TRUE(client.reply().has_value());
    ASSERT_TRUE(client.send(with_body("POST", "/v1/test/login", "Content-Type: application/json\r\n",
                                      R"({"email":"someone@example.com","password":"hunter2-secret"})")));
    ASSERT_TRUE(client.reply().has_value());
    std::vector<std::string> lines;
    for (const auto& r : capture.records())
        if (r.level == engine::log::Level::Debug) lines.push_back(r.text);
    // Every debug record counts here, whatever its target, so the two requests on this one
    // connection must write exactly one line each and nothing more.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("127.0.0.5 GET /v1/test/me 200 ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("127.0.0.5 POST /v1/test/login 200 ")) << lines[1];
    // The view is made first and cut after, so it points into `bearer`, which is still alive.
    // Cutting the string itself would leave a view of a temporary.
    for (std::string_view secret : {std::string_view(bearer).substr(7), std::string_view("hunter2-secret"),
                                     std::string_view("someone@example.com")})
        EXPECT_FALSE(capture.contains(secret)) << secret;
}

TEST_F(Front, StartFailsWithOneSentence) {
    write_file(folder.path() / "garbage.pem", "not a certificate\n");
    const auto pair = make_self_signed_certificate();
    write_file(folder.path() / "key.pem", pair.key_pem);
    // Keeps a port taken for the whole test, which the "port in use" case then asks for. It uses
    // the same store and clock as the failing servers.
    Server holder(test_options(), store, clock, kTestRoutes, kTestLive);
    ASSERT_TRUE(holder.start().has_value());

    const std::string garbage = (folder.path() / "garbage.pem").string();
    const std::string missing = (folder.path() / "missing.pem").string();
    struct Case {
        std::string_view name;
        std::string host;
        std::uint16_t port;
        std::optional<fs::path> cert;
        std::string sentence;  // the start of it
    };
    // Where a reason from the TLS library follows, the expected text stops at the colon, because
    // that wording is not the server's own. The certificate cases come with a good key, so the
    // certificate is what fails.
    const Case cases[] = {
        {"port in use", "127.0.0.1", holder.port(), std::nullopt,
         fmt::format("Port {} on 127.0.0.1 is already in use.", holder.port())},
        {"bad address", "not-an-address", 0, std::nullopt, "The address not-an-address is not valid."},
        {"garbage certificate", "127.0.0.1", 0, garbage, fmt::format("The certificate {} could not be loaded: ", garbage)},
        {"missing certificate", "127.0.0.1", 0, missing, fmt::format("The certificate {} could not be loaded: ", missing)},
    };
    for (const auto& c : cases) {
        ServerOptions options = test_options();
        options.host = c.host;
        options.port = c.port;
        if (c.cert) {
            options.tls_cert = *c.cert;
            options.tls_key = folder.path() / "key.pem";
        }
        Server failing(std::move(options), store, clock, kTestRoutes, kTestLive);
        const auto started = failing.start();
        ASSERT_FALSE(started.has_value()) << c.name;
        EXPECT_TRUE(started.error().starts_with(c.sentence)) << c.name << ": " << started.error();
        // A full stop at the end and no line break anywhere: a library's message put into the
        // sentence must not bring its own lines along.
        EXPECT_TRUE(started.error().ends_with(".")) << c.name << ": " << started.error();
        EXPECT_EQ(started.error().find('\n'), std::string::npos) << c.name;
    }
}

// ---- the hub ----------------------------------------------------------------------------

TEST(LiveHub, PublishesToItsChannelOnlyUntilUnsubscribed) {
    live::Hub hub;
    std::vector<std::string> a, b;
    // Makes a subscriber that appends each text to the given vector, so the vectors show who
    // received what and in which order.
    const auto follow = [](std::vector<std::string>& into) {
        auto s = std::make_shared<live::Subscriber>();
        s->send = [&into](std::string text) { into.push_back(std::move(text)); };
        return s;
    };
    const auto ha = hub.subscribe("matchmaking/a", follow(a));
    // Its handle is not kept, so this subscriber stays to the end. It is the one that still gets
    // "four" and the one link counted last.
    hub.subscribe("matchmaking/b", follow(b));
    const auto hb2 = hub.subscribe("matchmaking/b", follow(b));
    EXPECT_EQ(hub.links(), 3u);
    EXPECT_EQ(hub.publish("matchmaking/b", "one"), 2u);
    EXPECT_EQ(hub.publish("matchmaking/a", "two"), 1u);
    // A channel is matched by its whole name; "matchmaking" is not a prefix that reaches the two
    // channels below it.
    EXPECT_EQ(hub.publish("matchmaking", "none"), 0u);
    hub.unsubscribe(ha);
    hub.unsubscribe(hb2);
    hub.unsubscribe(hb2);  // twice is harmless
    EXPECT_EQ(hub.publish("matchmaking/a", "three"), 0u);
    EXPECT_EQ(hub.publish("matchmaking/b", "four"), 1u);
    EXPECT_EQ(a, (std::vector<std::string>{"two"}));
    // Two subscribers wrote into `b`, so "one" is there twice; by the time of "four" only one of
    // them was left.
    EXPECT_EQ(b, (std::vector<std::string>{"one", "one", "four"}));
    EXPECT_EQ(hub.links(), 1u);
}

// The send runs inside publish(), so unsubscribe() is called while publish() is still at work. A
// plain mutex held across the send would lock up here, and a loop over the live list would lose
// its place.
TEST(LiveHub, ASubscriberMayUnsubscribeFromItsOwnSend) {
    live::Hub hub;
    // Captured by reference because the value is known only after subscribe() returns, by which
    // time the callback has long been made.
    std::uint64_t handle = 0;
    int got = 0;
    auto s = std::make_shared<live::Subscriber>();
    s->send = [&](std::string) {
        ++got;
        hub.unsubscribe(handle);
    };
    handle = hub.subscribe("c", std::move(s));
    EXPECT_EQ(hub.publish("c", "x"), 1u);
    EXPECT_EQ(hub.publish("c", "x"), 0u);
    EXPECT_EQ(got, 1);
}

// ---- the pieces on their own ------------------------------------------------------------

TEST(FairQueue, TakesTheKeysInTurnsWithinItsBounds) {
    // At most 5 jobs in all and 3 for one key.
    FairQueue<std::string> queue(5, 3);
    for (std::string job : {"a1", "a2", "a3"}) EXPECT_TRUE(queue.push("a", std::move(job)));
    // push() must move from its argument only when it accepts the job. The caller still needs a
    // refused job, for instance to answer the client waiting for it.
    std::string refused = "a4";
    EXPECT_FALSE(queue.push("a", std::move(refused))) << "past the key's share";
    EXPECT_EQ(refused, "a4") << "a refused job is left as it was";
    EXPECT_TRUE(queue.push("b", "b1"));
    EXPECT_TRUE(queue.push("c", "c1"));
    // a1 to a3, b1 and c1 make five. "d" has nothing queued and is well within its own share, so
    // it is the total that stops it.
    EXPECT_FALSE(queue.has_room("d")) << "past the whole queue";
    std::vector<std::string> taken;
    while (auto job = queue.pop()) taken.push_back(*job);
    // One job per key and turn: a1, b1, c1 in the first round; then b and c are empty and a2 and
    // a3 follow.
    EXPECT_EQ(taken, (std::vector<std::string>{"a1", "b1", "c1", "a2", "a3"}));
    EXPECT_TRUE(queue.empty());
    // A key whose work is all taken starts again at the back of the line.
    EXPECT_TRUE(queue.push("b", "b2"));
    EXPECT_TRUE(queue.push("a", "a5"));
    EXPECT_TRUE(queue.push("b", "b3"));
    // "b" came first this time, so b2 leads, a5 has the next turn, and b3 waits although it was
    // pushed by the key at the front.
    EXPECT_EQ(queue.pop(), "b2");
    EXPECT_EQ(queue.pop(), "a5");
    EXPECT_EQ(queue.pop(), "b3");
}

TEST(PerAddress, AnIPv6AddressCountsByItsSlash64) {
    struct Case {
        std::string_view peer;
        std::string_view key;
    };
    // An IPv4 address written in IPv6 form counts as the plain IPv4 one. Other IPv6 addresses keep
    // their first four groups, 4 × 16 = 64 bits, so the two ending in "dddd" and "::1" under
    // 2001:db8:1:2 share a key and 2001:db8:1:3 has another. Text that is no address, like "-",
    // stays as it is.
    constexpr Case kCases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"-", "-"},
    };
    for (const auto& c : kCases) EXPECT_EQ(address_key(c.peer), c.key) << c.peer;
}

// The refusals are counted by the /64, but the line names the full address that caused it. At 0 ms
// one line is written and one refusal is held back, at 999 ms another is held back, and at 1000 ms
// the next line reports "2 more".
TEST(PerAddress, RefusalsAreLoggedOnceASecondPerAddress) {
    ManualClock clock;
    RefusalLog refusals(clock);
    engine::log::Capture capture;
    EXPECT_TRUE(refusals.note("2001:db8:1:2::1", "a sign-in"));
    EXPECT_FALSE(refusals.note("2001:db8:1:2::99", "a sign-in")) << "the same /64";
    EXPECT_TRUE(refusals.note("2001:db8:9:9::1", "a sign-in"));
    clock.advance(999ms);
    EXPECT_FALSE(refusals.note("2001:db8:1:2::1", "a sign-in"));
    clock.advance(1ms);
    EXPECT_TRUE(refusals.note("2001:db8:1:2::1", "a sign-in"));
    std::vector<std::string> lines;
    for (const auto& r : capture.records()) {
        EXPECT_EQ(r.level, engine::log::Level::Warn);
        lines.push_back(r.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"2001:db8:1:2::1 refused a sign-in", "2001:db8:9:9::1 refused a sign-in",
                                               "2001:db8:1:2::1 refused a sign-in (2 more since the last line)"}));
}

// 1,800,000,000 seconds after the epoch is 2027-01-15 08:00:00 UTC, and the last three digits are
// the milliseconds. Adding 877 to 123 gives a full second, so the second line must carry over and
// still print ".000". The level is padded to five characters, which keeps the targets in one
// column.
TEST(LogLine, StartsWithTheUtcTimeToTheMillisecond) {
    const Time at{std::chrono::milliseconds(1'800'000'000'123)};
    EXPECT_EQ(log_line({engine::log::Level::Warn, "zorv_server::http", "127.0.0.1 refused a connection"}, at),
              "2027-01-15T08:00:00.123Z WARN  zorv_server::http: 127.0.0.1 refused a connection\n");
    EXPECT_EQ(log_line({engine::log::Level::Info, "zorv-server", "stopping on signal 15"}, at + 877ms),
              "2027-01-15T08:00:01.000Z INFO  zorv-server: stopping on signal 15\n");
}

}  // namespace
}  // namespace zorv_server

// The simulated players. Each runs as one coroutine on its own strand (a lobby's host and guest
// share one), a few threads for them all: one kept-alive HTTP connection and one live link at a
// time, one command in flight, as the game's client keeps them.

// clang-format off
#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first
// clang-format on

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <random>
#include <thread>

#include "../loopback_client.hpp"
#include "account_records/auth.hpp"
#include "account_records/profile.hpp"
#include "account_records/replay.hpp"
#include "load.hpp"
#include "think.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_load {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
using asio::awaitable;
using asio::use_awaitable;
using namespace std::chrono_literals;

// Also the longest a match waits on its link in one go, so that the ping and the deadlines are
// looked at again at least that often while the player has nothing to send.
constexpr auto kPing = 2s;        // as the game's live link pings
constexpr auto kQuiet = 15s;      // nothing heard in a match this long: read it again
constexpr auto kStuck = 60s;      // no progress this long (or two request bounds): the match is left and counted
constexpr auto kPairWait = 120s;  // a lobby partner's step
// Bounds for the sign-up and check phases. The play phase gets its bound from the options.
constexpr auto kSignUpBound = 900s;
constexpr auto kCheckBound = 600s;
// How many players' replays are fetched side by side in the check phase.
constexpr std::size_t kCheckLanes = 8;

// Makes an asynchronous call store its error in `ec` instead of throwing. The coroutines are
// spawned detached, so an exception leaving one would end that player without a line in the
// report.
const auto ec_token = [](beast::error_code& ec) { return asio::redirect_error(use_awaitable, ec); };

// ---- the shared parts of a run ---------------------------------------------------------------

struct Context {
    std::string tag;       // sets this run's emails and handles apart from an earlier run's
    std::string password;  // drawn for the run, never written anywhere
    // No match starts after `soft`; matches still playing at `hard` are left. Both are set just
    // before the play phase, and the sign-up code does not read them.
    Clock::time_point soft{}, hard{};
    std::chrono::milliseconds think{};
    std::chrono::seconds request_bound{};
    Clock::duration stuck{};  // kStuck, or longer when a request may take longer
    Stats* stats = nullptr;  // the current phase's
};

// What call() gives back. `retry_after` is filled only for a 429 whose header starts with a
// number, so callers can take its presence as "come back later" and its absence as a final answer.
struct Reply {
    int status = 0;  // 0: no reply came
    std::string body;
    std::optional<std::chrono::seconds> retry_after;  // a 429's Retry-After
    bool ok() const { return status >= 200 && status < 300; }
};

// The lobby a pair of players shares; both run on the pair's strand, so no lock.
struct Pair {
    explicit Pair(asio::any_io_executor ex) : host_signal(ex), guest_signal(ex) {}
    // Set by the host once its own link is open. The guest waits for `code`, so setting it is what
    // lets the guest in.
    std::optional<std::string> lobby_id, code;
    // `guest_in` is set once the guest has joined and its link is open, `guest_out` as the guest's
    // last step, and `done` when the host begins to leave. Setting a flag goes with cancelling the
    // other side's timer, which wakes it.
    bool guest_in = false, guest_out = false, done = false;
    // The zero-based number of the last match after which the guest returned to the lobby. At -1
    // the guest has not come back from any, so after match 0 the host waits for 0 or more.
    int guest_round = -1;
    asio::steady_timer host_signal, guest_signal;  // each side waits on its own
};

// Lives through the three phases in one vector that is not resized, since the coroutines hold
// references into it. The sign-up phase fills `bearer` and `profile_id`, the play phase `matches`,
// the check phase reads them; `strand`, `http` and `pair` are made anew for a phase.
struct Player {
    std::size_t index = 0;
    tcp::endpoint server;
    asio::ip::address source;  // a loopback address of its own: the sign-in limit is per address
    asio::any_io_executor strand;
    std::unique_ptr<zorv_server::bench::AsyncConnection> http;
    std::string bearer, profile_id;
    bool signed_up = false;
    std::vector<std::string> matches;   // played, to check afterwards
    bool paired = false, host = false;  // the lobby mix: a host and its guest, next to each other
    std::shared_ptr<Pair> pair;         // for one phase
    std::optional<api::Lobby> lobby;    // the newest the lobby's link told
    std::optional<api::Match> started;  // a lobby match its link announced, not yet played
    ThinkTimes think;
};

// 127.1.0.1, 127.1.0.2, …: each player comes from its own loopback address.
asio::ip::address source_of(std::size_t index) {
    const auto n = static_cast<std::uint32_t>(index);
    return asio::ip::address_v4((127u << 24) | (1u << 16) | ((n / 250) << 8) | (n % 250 + 1));
}

// The one way to send an HTTP request here, which is why callers need not count transport errors
// and bad statuses themselves. `target` is the real path; `route` is its template, so that figures
// of different matches gather in one row. Both are held by reference while the coroutine is
// suspended, so callers must co_await the call in the expression that builds them.
awaitable<Reply> call(Context& c, Player& p, http::verb verb, const std::string& target,
                      std::string_view route, std::string body = {}, bool authorized = true) {
    auto request =
        zorv_server::bench::request(verb, target, std::move(body), authorized ? p.bearer : std::string());
    http::response<http::string_body> response;
    const auto sent = Clock::now();
    const auto ec = co_await p.http->send(request, response, c.request_bound);
    const auto took = Clock::now() - sent;
    // Without a reply there is no latency to record. The empty Reply has status 0, which ok()
    // refuses, so callers treat it like a bad status.
    if (ec) {
        const bool timeout = ec == beast::error::timeout;
        c.stats->failure(fmt::format("{} {}", timeout ? "timeout" : "transport", route),
                         fmt::format("player {}: {} {}", p.index, target, ec.message()));
        co_return Reply{};
    }
    // Recorded for whatever status came back, refusals included.
    c.stats->latency(route, took);
    Reply reply{static_cast<int>(response.result_int()), std::move(response.body()), std::nullopt};
    if (reply.status == 429)
        if (const auto wait = response.find(http::field::retry_after); wait != response.end()) {
            // A limit that says when to come back is the server's pace, not a failure.
            const auto text = wait->value();
            unsigned seconds = 0;
            // Only a header that starts with a number counts. A 429 without one, or with a date in
            // its place, falls through and is counted as a failure below.
            if (std::from_chars(text.data(), text.data() + text.size(), seconds).ec == std::errc{}) {
                reply.retry_after = std::chrono::seconds(seconds);
                c.stats->count(fmt::format("429 with Retry-After {}", route));
                co_return reply;
            }
        }
    // A command sent just as the match moved on (a computer's move, a clock) is refused as the
    // game's client meets it, and read again: the server's answer, not a failure.
    if (reply.status == 409 && reply.body.find(R"("code":"version_mismatch")") != std::string::npos) {
        // Counted under its own name and returned with status 409, so ok() is false and play()
        // reads the match again.
        c.stats->count(fmt::format("409 behind the match's version {}", route));
        co_return reply;
    }
    if (!reply.ok())
        c.stats->failure(fmt::format("{} {}", reply.status, route),
                         fmt::format("player {}: {} {}", p.index, target, reply.body));
    co_return reply;
}

// Parses the body of a good reply with `reader`. A bad status gives none without another count,
// since call() has judged it already; a good status with a body that does not parse is a failure
// of its own.
template <class T>
std::optional<T> read_reply(Context& c, const Reply& reply, std::string_view what,
                            std::expected<T, std::string> (*reader)(std::string_view)) {
    if (!reply.ok()) return std::nullopt;
    auto read = reader(reply.body);
    if (!read) {
        c.stats->failure(fmt::format("unreadable {}", what), read.error());
        return std::nullopt;
    }
    return std::move(*read);
}

// ---- the live link -----------------------------------------------------------------------------

// One WebSocket link: a reader coroutine fills the inbox, the player takes from it.
class Link : public std::enable_shared_from_this<Link> {
public:
    // Stream and timer share the player's strand, and so does the reader coroutine, which is why
    // the inbox and the flags need no lock. The object must be owned by a shared_ptr before
    // open(), which calls shared_from_this().
    explicit Link(asio::any_io_executor ex) : ws_(ex), signal_(ex) {}

    // Connects, upgrades to WebSocket and starts the reader; false when a step failed, with the
    // failure counted. `ec` carries through the steps, and a step is skipped once an earlier one
    // has set it. The recorded latency covers connecting and the handshake together.
    awaitable<bool> open(Context& c, Player& p, const std::string& target, std::string_view route) {
        beast::error_code ec;
        auto& layer = beast::get_lowest_layer(ws_);
        // Opened by hand so that it can be bound before connecting. The bind gives the link the
        // player's own source address, and port 0 lets the system choose the port.
        layer.socket().open(p.server.protocol(), ec);
        if (!ec) layer.socket().bind(tcp::endpoint(p.source, 0), ec);
        // One deadline over both the connect and the handshake that follow.
        layer.expires_after(c.request_bound);
        const auto sent = Clock::now();
        if (!ec) co_await layer.async_connect(p.server, ec_token(ec));
        if (!ec) {
            layer.socket().set_option(tcp::no_delay(true), ec);
            // The token is copied into the decorator, which the stream keeps and runs when it
            // builds the upgrade request.
            ws_.set_option(websocket::stream_base::decorator([bearer = p.bearer](websocket::request_type& r) {
                r.set(http::field::authorization, bearer);
            }));
            co_await ws_.async_handshake(response_, p.server.address().to_string(), target, ec_token(ec));
        }
        if (ec) {
            c.stats->failure(
                fmt::format("refused {}", route),
                fmt::format("player {}: {} {} {}", p.index, target, response_.result_int(), ec.message()));
            co_return false;
        }
        c.stats->latency(route, Clock::now() - sent);
        // Must be set before the reader starts, because pong() records through it.
        stats_ = c.stats;
        // The deadline set for connecting would otherwise still run and cut off a link that is
        // merely waiting. From here the WebSocket layer's own timeouts apply.
        layer.expires_never();
        websocket::stream_base::timeout t{};
        // This bound covers the closing handshake too, so close() cannot wait for ever on a server
        // that does not answer. Idle links are left open, as play() judges silence itself, and the
        // built-in pings are off because ping_if_due() sends its own as JSON texts.
        t.handshake_timeout = c.request_bound;
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        ws_.set_option(t);
        open_ = true;
        // The reader holds a shared_ptr of its own, so the link lives until the reader has ended,
        // even when the player has dropped it.
        asio::co_spawn(ws_.get_executor(), read_all(shared_from_this()), asio::detached);
        co_return true;
    }

    // The next text, or none by `until` or when the link closed.
    awaitable<std::optional<std::string>> next(Clock::time_point until) {
        // The timer serves as a wake-up: the reader cancels it when a text arrives or the link
        // ends. There is no suspension between this test and the wait, so the reader, on the same
        // strand, cannot add a text unnoticed in between.
        if (inbox_.empty() && !closed_) {
            signal_.expires_at(until);
            beast::error_code ignored;
            co_await signal_.async_wait(ec_token(ignored));
        }
        // Looks at the inbox and not at the wait's result, which tells nothing of use. Texts that
        // came before the link closed are still handed out, one a call.
        if (inbox_.empty()) co_return std::nullopt;
        auto text = std::move(inbox_.front());
        inbox_.pop_front();
        co_return text;
    }
    bool has_text() const { return !inbox_.empty(); }
    bool closed() const { return closed_; }

    // A ping when the last is kPing old, as the game's link sends them.
    awaitable<void> ping_if_due(Context& c) {
        // Does nothing by itself: the loops that hold a link call it on each turn. A stream allows
        // one write at a time, which holds because the player's coroutine awaits this one before
        // going on.
        if (closed_ || Clock::now() - last_ping_ < kPing) co_return;
        last_ping_ = Clock::now();
        const std::string text = fmt::format(R"({{"type":"ping","nonce":"{}"}})", ++pings_);
        // Keeps the oldest unanswered ping. If nonce 1 is answered after 5 s, 5 s is recorded, and
        // nonces 2 and 3, sent meanwhile, add no figure; a slow answer is not hidden by a newer
        // ping.
        if (!pending_) pending_ = std::pair{pings_, last_ping_};
        beast::error_code ec;
        ws_.text(true);
        co_await ws_.async_write(asio::buffer(text), ec_token(ec));
        if (ec) c.stats->failure("live link ping not sent", ec.message());
    }

    // Does nothing when the link did not open or the reader has already seen its end. Closing
    // makes the reader's pending read fail, which ends the reader and lets go of its hold on the
    // link.
    awaitable<void> close() {
        if (!open_ || closed_) co_return;
        beast::error_code ignored;
        co_await ws_.async_close(websocket::close_code::normal, ec_token(ignored));
    }

    // Set by the player before a match: to the new match's version on a link of its own, to 0 on a
    // lobby's link. absorb() expects the next command to be one higher.
    std::int64_t heard_version = 0;  // the last match command this link carried

private:
    // Static, with the pointer taken by value, so that the coroutine's own frame keeps the link
    // alive.
    static awaitable<void> read_all(std::shared_ptr<Link> self) {
        for (;;) {
            // A fresh buffer for each message, so that one text in the inbox is one whole message.
            beast::flat_buffer buffer;
            beast::error_code ec;
            co_await self->ws_.async_read(buffer, ec_token(ec));
            // A normal close ends the loop the same way as a broken connection.
            if (ec) break;
            std::string text = beast::buffers_to_string(buffer.data());
            // Pongs are timed as they arrive, not when the player gets to them.
            if (text.find(R"("pong")") != std::string::npos) {
                // The text search is a cheap first sieve; the parse decides. A text that only
                // mentions the word goes into the inbox like the others.
                const auto event = api::read_live_event_json(text);
                if (event && event->type == api::live_type::pong) {
                    self->pong(event->nonce);
                    continue;
                }
            }
            self->inbox_.push_back(std::move(text));
            self->signal_.cancel();
        }
        // Set before the wake-up, so that the player finds the link closed when it looks.
        self->closed_ = true;
        self->signal_.cancel();
    }

    // Takes the pong that carries the nonce being timed and ignores others, such as answers to
    // pings sent while that one was pending.
    void pong(const std::optional<std::string>& nonce) {
        if (!pending_ || !nonce || *nonce != std::to_string(pending_->first)) return;
        stats_->latency("live ping (WebSocket round trip)", Clock::now() - pending_->second);
        pending_.reset();
    }

    websocket::stream<beast::tcp_stream> ws_;
    Stats* stats_ = nullptr;
    websocket::response_type response_;
    asio::steady_timer signal_;
    std::deque<std::string> inbox_;
    bool open_ = false, closed_ = false;
    Clock::time_point last_ping_{};
    std::uint64_t pings_ = 0;
    std::optional<std::pair<std::uint64_t, Clock::time_point>> pending_;
};

// ---- a match as one player sees it ---------------------------------------------------------------

struct View {
    std::string id;
    // Below the version of a new match, so the first record, even at version 0, is taken as news.
    std::int64_t version = -1;
    rules::Match match;
    std::vector<std::string> ready;
    std::vector<rules::Team> teams;  // the ones this player plays
    bool finished = false;
    std::int64_t ready_sent = -1, watched_sent = -1;  // the version each was sent at
    Clock::time_point moved = Clock::now();           // the last change seen

    // Takes a state only when it is newer than the one held, and says whether it did. The same
    // version can come twice, in the reply to the player's own command and over the link; the
    // second is dropped. `finished` stays set once it has been.
    bool take_state(Context& c, const api::MatchState& state, std::int64_t at) {
        if (at <= version) return false;
        auto m = wire::from_state(state);
        if (!m) {
            c.stats->failure("unreadable match state", m.error());
            return false;
        }
        // Version and state change together, after the state has been read. An unreadable one
        // leaves both, so a later copy of that version can still be taken.
        match = std::move(*m);
        version = at;
        finished = finished || match.phase == rules::Phase::Finished;
        moved = Clock::now();
        return true;
    }
    // Takes a whole match record. A record at the version already held is still used, because the
    // ready marks may have changed without a new version; they count as movement too, so `moved`
    // is renewed.
    void take(Context& c, const api::Match& record, const std::string& me) {
        if (record.id != id || record.version < version) return;
        if (record.version > version) take_state(c, record.state, record.version);
        if (record.readyProfileIds != ready) {
            ready = record.readyProfileIds;
            moved = Clock::now();
        }
        finished = finished || record.status == "finished";
        if (teams.empty())
            for (const auto& seat : record.seats)
                if (!seat.ai && seat.controllerProfileId == me)
                    teams.push_back(static_cast<rules::Team>(seat.team));
    }
};

// `verb` becomes the end of the command's path, after a colon. `body` is its JSON and is empty for
// "watched".
struct Ask {
    std::string verb;
    std::string body;
};

// What the player sends next: the computer opponent's own placements and orders for the
// player's squads (a pass when it has none), ready at each wait, the round watched. None: the
// player waits for the others, or has no squad left in the match.
std::optional<Ask> next_ask(const View& v, const std::string& me) {
    if (v.finished) return std::nullopt;
    const auto& m = v.match;
    // At the waits, a player whose squads are all out watches the rest: no one waits for it.
    const bool out =
        std::none_of(v.teams.begin(), v.teams.end(), [&](rules::Team t) { return m.in_match(t); });
    // The server's list of ready players, as far as the view has heard of it.
    const bool marked = std::find(v.ready.begin(), v.ready.end(), me) != v.ready.end();
    switch (m.phase) {
        case rules::Phase::Deploy:
        case rules::Phase::Command: {
            // Another team's turn: the player waits to hear of it over the link.
            if (std::find(v.teams.begin(), v.teams.end(), m.active_team()) == v.teams.end())
                return std::nullopt;
            if (const auto p = zorv_rules::ai::fallback::placement(m)) {
                // Commands carry the version they were decided on. If the match has moved on
                // since, the server refuses with a 409, which call() does not count as a failure.
                const api::PlaceCommand place{v.version, {p->x, p->y}, static_cast<std::int32_t>(p->robot)};
                return Ask{"place", place.json()};
            }
            // Reached when there is nothing left to place. Orders belong to the Command phase
            // alone; in Deploy, and in Command without an order, the turn is passed.
            if (m.phase == rules::Phase::Command)
                if (const auto d = zorv_rules::ai::fallback::order(m)) {
                    api::OrderCommand order;
                    order.expectedVersion = v.version;
                    order.robot = static_cast<std::int32_t>(d->robot);
                    order.destination = {d->destination.x, d->destination.y};
                    // An order may be a move without an action; its action fields then stay unset.
                    if (d->action) {
                        const auto first = wire::action(*d->action);
                        order.direction = first.direction;
                        order.distance = first.distance;
                        order.repair = first.repair;
                        order.target = first.target;
                    }
                    if (d->follow_up) order.followUp = wire::action(*d->follow_up);
                    return Ask{"order", order.json()};
                }
            return Ask{"pass", api::PassCommand{v.version}.json()};
        }
        case rules::Phase::AwaitAct:
            // The version in `ready_sent` stops a second ready before the mark has come back. It
            // is set before the request goes out, so a refused ready is not repeated until the
            // version changes.
            if (out || marked || v.ready_sent == v.version) return std::nullopt;
            return Ask{"ready", fmt::format(R"({{"expectedVersion":{}}})", v.version)};
        case rules::Phase::Upgrade:
            if (out) return std::nullopt;
            // Two requests at one version, in this order: first the round watched, then ready on a
            // later turn of the loop.
            if (v.watched_sent != v.version) return Ask{"watched", {}};
            if (marked || v.ready_sent == v.version) return std::nullopt;
            return Ask{"ready", fmt::format(R"({{"expectedVersion":{}}})", v.version)};
        case rules::Phase::Resolving:
        case rules::Phase::Finished:
            break;
    }
    return std::nullopt;
}

// Takes one text of a link: the match's events into the view, the lobby's into the player.
void absorb(Context& c, Player& p, Link& link, View* v, const std::string& text) {
    auto event = api::read_live_event_json(text);
    if (!event) {
        c.stats->failure("unreadable live event", event.error());
        return;
    }
    const std::string& type = event->type;
    if (type == api::live_type::pong) return;
    c.stats->count("live events");
    if (type == api::live_type::lobby && event->lobby) {
        // Lobby news may arrive behind what a reply has already told, so an older version is
        // dropped and an equal one taken.
        if (!p.lobby || event->lobby->version >= p.lobby->version) p.lobby = std::move(*event->lobby);
    } else if (type == api::live_type::match_started && event->match) {
        // The announcement of the match being played is not kept. Left in `started`, it would look
        // to the guest like a new match after this one.
        if (!v || event->match->id != v->id) p.started = std::move(*event->match);
    } else if (type == api::live_type::match_command && event->version && event->state) {
        // No match is being played, as while waiting for the lobby to reopen.
        if (!v) return;
        // The game's client warns and takes the server's state on a gap; here it is counted.
        if (*event->version != link.heard_version + 1) {
            c.stats->failure("live link skipped match commands",
                             fmt::format("player {}: match {} heard version {} after {}", p.index, v->id,
                                         *event->version, link.heard_version));
        }
        // Moves on to the version heard, so one gap is counted once: after 4, version 6 is a
        // failure, and 7 is then in order. A late lower version does not take it back.
        link.heard_version = std::max(link.heard_version, *event->version);
        // Marks belong to the wait that has just ended. Kept, they would make next_ask() believe
        // the player is ready for the next wait, and it would not send its ready.
        if (v->take_state(c, *event->state, *event->version) && event->command &&
            (event->command->kind == "act" || event->command->kind == "next_round"))
            v->ready.clear();
    } else if ((type == api::live_type::match_ready || type == api::live_type::match_turn ||
                type == api::live_type::match_finished) &&
               event->match && v) {
        v->take(c, *event->match, p.profile_id);
        // take() drops a record older than the view, so the end is set here as well, going by the
        // id alone.
        if (type == api::live_type::match_finished && event->match->id == v->id) v->finished = true;
    }
}

// Plays one match to its end; false when it was left (the deadline, or it stood still).
awaitable<bool> play(Context& c, Player& p, Link& link, const api::Match& start) {
    View v;
    v.id = start.id;
    v.take(c, start, p.profile_id);
    if (v.teams.empty()) {
        c.stats->failure("a match without the player's seat",
                         fmt::format("player {}: match {}", p.index, v.id));
        co_return false;
    }
    const std::string base = "/v1/api/matches/" + v.id;
    // Set when the view may be out of date, after a refused request or a long silence. The next
    // turn of the loop fetches the match before it decides anything.
    bool reread = false;
    std::string thought;  // the ask last thought over: the verb and the version
    Clock::time_point last_read{};
    const Clock::time_point began = Clock::now();
    asio::steady_timer pause(p.strand);
    while (!v.finished) {
        // Tested on each turn of the loop, whatever else is going on. "Stood still" here means
        // more than 30 s without a change.
        if (Clock::now() > c.hard) {
            // A match still moving is cut by the bound; one that stood still is a fault.
            if (Clock::now() - v.moved > kQuiet * 2) {
                c.stats->failure("a match stood still until the deadline",
                                 fmt::format("player {}: match {} at version {}", p.index, v.id, v.version));
            } else {
                c.stats->count("matches left at the deadline, still playing");
            }
            co_return false;
        }
        while (link.has_text()) absorb(c, p, link, &v, *co_await link.next(Clock::now()));
        // The order of a turn: texts waiting on the link, ping, re-read, the player's own request,
        // and last the wait for news. Whatever is learned sends the loop round again, so decisions
        // rest on the newest view.
        co_await link.ping_if_due(c);
        if (reread) {
            reread = false;
            const auto reply = co_await call(c, p, http::verb::get, base, "GET /v1/api/matches/{}");
            if (const auto record = read_reply(c, reply, "match", api::read_match_json))
                v.take(c, *record, p.profile_id);
            continue;
        }
        if (const auto ask = next_ask(v, p.profile_id)) {
            // The player thinks, then looks again: the match may have moved meanwhile.
            const std::string key = fmt::format("{} {}", ask->verb, v.version);
            // At version 7 the ask "place 7" is first thought over, then sent on the next turn if
            // it is still the same. If the match moved to 8 during the pause, the key differs and
            // the player thinks again.
            if (thought != key && c.think.count() > 0) {
                thought = key;
                pause.expires_after(p.think.next());
                beast::error_code ignored;
                co_await pause.async_wait(ec_token(ignored));
                continue;
            }
            const std::string route = "POST /v1/api/matches/{}:" + ask->verb;
            // Noted before the request is awaited, so next_ask() does not ask for the same thing
            // again at this version, whatever the reply.
            if (ask->verb == "watched") v.watched_sent = v.version;
            if (ask->verb == "ready") v.ready_sent = v.version;
            const auto reply =
                co_await call(c, p, http::verb::post, base + ":" + ask->verb, route, ask->body);
            // A refusal does not end the match: call() has counted what needs counting, and the
            // match is read again and decided anew.
            if (!reply.ok()) {
                reread = true;
                continue;
            }
            // These two are answered with the match's record, the other commands with a result
            // that holds the new state and version.
            if (ask->verb == "ready" || ask->verb == "watched") {
                if (const auto record = read_reply(c, reply, "match", api::read_match_json))
                    v.take(c, *record, p.profile_id);
            } else if (const auto result =
                           read_reply(c, reply, "command result", api::read_match_command_result_json)) {
                v.take_state(c, result->state, result->version);
            }
            continue;
        }
        // Looked at only when the player has nothing to send and the link's texts have been taken
        // in, so a finish that arrived just before the close still counts.
        if (link.closed()) {
            c.stats->failure("live link closed during a match",
                             fmt::format("player {}: match {}", p.index, v.id));
            co_return false;
        }
        const auto quiet = Clock::now() - v.moved;
        // Measured from the last change of version or ready marks. Reading the match again without
        // finding news does not restart it, so the silence adds up to `stuck`.
        if (quiet > c.stuck) {
            c.stats->failure("a match stood still",
                             fmt::format("player {}: match {} at version {}, phase {}", p.index, v.id,
                                         v.version, static_cast<int>(v.match.phase)));
            co_return false;
        }
        // `last_read` spaces the re-reads: in a silent match one comes after about 15 s, the next
        // about 15 s later, until the match counts as stuck.
        if (quiet > kQuiet && Clock::now() - last_read > kQuiet) {
            c.stats->count("matches read again after a quiet link");
            last_read = Clock::now();
            reread = true;
            continue;
        }
        // Wakes after kPing at the latest, or at the deadline when that is sooner, so that the
        // checks above run again.
        if (auto text = co_await link.next(std::min(Clock::now() + kPing, c.hard)))
            absorb(c, p, link, &v, *text);
    }
    // Both players of a pair come through here for the same match; counting the host's alone keeps
    // the figures at one per match.
    if (!p.paired || p.host) {
        c.stats->count("matches finished");
        // The pace a match kept, for comparing runs of different sizes.
        c.stats->latency(kMatchPace, Clock::now() - began);
        c.stats->count(kRoundsFinished, v.match.round);
    }
    co_return true;
}

// ---- the phases ----------------------------------------------------------------------------------

awaitable<void> sign_up(Context& c, Player& p) {
    // The run's tag and the player's index make the account's email, and the handle below, its
    // own.
    const std::string email = fmt::format("load-{}-{}@example.com", c.tag, p.index);
    const std::string credentials = auth_api::EmailCredentials{email, auth_api::Secret(c.password)}.json();
    const auto made = co_await call(c, p, http::verb::post, "/v1/auth/email/register",
                                    "POST /v1/auth/email/register", credentials, false);
    // A failed step ends the sign-up with `signed_up` still false, and the play phase then leaves
    // this player out.
    if (!made.ok()) co_return;
    const auto login = co_await call(c, p, http::verb::post, "/v1/auth/email/login",
                                     "POST /v1/auth/email/login", credentials, false);
    const auto session = read_reply(c, login, "session", auth_api::read_authenticated_session_json);
    if (!session) co_return;
    // Kept with its scheme word, since call() and Link::open() use it as the whole header value.
    p.bearer = "Bearer " + session->accessToken.reveal();
    const api::ProfileCreate create{std::nullopt, fmt::format("L{}_{}", c.tag, p.index), std::nullopt,
                                    "coral", "mint"};
    const auto profile = read_reply(
        c, co_await call(c, p, http::verb::post, "/v1/api/profiles", "POST /v1/api/profiles", create.json()),
        "profile", api::read_profile_json);
    if (!profile) co_return;
    p.profile_id = profile->id;
    // Set last, so it stands for account, session and profile together.
    p.signed_up = true;
}

awaitable<void> play_computer(Context& c, Player& p, unsigned matches) {
    asio::steady_timer later(p.strand);
    // The deadline is tested before a match starts; one begun just before it plays on into the
    // grace period.
    for (unsigned k = 0; k < matches && Clock::now() < c.soft; ++k) {
        Reply asked = co_await call(c, p, http::verb::post, "/v1/api/matches", "POST /v1/api/matches",
                                    R"({"kind":"matchmaking"})");
        // The server paces how often one account starts matches: wait as it says, within the run.
        while (asked.retry_after && Clock::now() + *asked.retry_after < c.soft) {
            later.expires_after(*asked.retry_after);
            beast::error_code ignored;
            co_await later.async_wait(ec_token(ignored));
            asked = co_await call(c, p, http::verb::post, "/v1/api/matches", "POST /v1/api/matches",
                                  R"({"kind":"matchmaking"})");
        }
        // Still being told to wait, and the wait would run past `soft`: the player stops here
        // without a failure.
        if (asked.retry_after) co_return;
        const auto made = read_reply(c, asked, "match", api::read_match_json);
        if (!made) co_return;
        // Noted before the link is opened, so the check phase also reads the commands of a match
        // whose link was refused.
        p.matches.push_back(made->id);
        c.stats->count("matches started");
        auto link = std::make_shared<Link>(p.strand);
        if (!co_await link->open(c, p, "/v1/app/matches/" + made->id + "/live",
                                 "GET /v1/app/matches/{}/live (link)"))
            co_return;
        link->heard_version = made->version;
        const bool played = co_await play(c, p, *link, *made);
        // Closed whether the match ended or was left. A player who left one starts no further
        // match.
        co_await link->close();
        if (!played) co_return;
    }
}

// Waits on `signal` until `done` holds or `until` passes; true when it holds.
template <class Done>
awaitable<bool> wait_until(asio::steady_timer& signal, Clock::time_point until, Done done) {
    // The condition is tested before each wait, so a wake-up sent while no one was waiting is not
    // missed. The wait is cut to 1 s, which also has the condition looked at again without a
    // wake-up.
    while (!done()) {
        if (Clock::now() >= until) co_return false;
        signal.expires_at(std::min(until, Clock::now() + 1s));
        beast::error_code ignored;
        co_await signal.async_wait(ec_token(ignored));
    }
    co_return true;
}

// Reads the link until the lobby is open again after its match, as both players wait for.
awaitable<bool> lobby_reopened(Context& c, Player& p, Link& link) {
    const auto until = std::min(c.hard, Clock::now() + kPairWait);
    // Relies on the caller having set the status to "match_in_progress" when the match began; the
    // "open" from before the match would otherwise end this loop at once.
    while (!(p.lobby && p.lobby->status == "open")) {
        if (Clock::now() >= until || link.closed()) {
            c.stats->failure("the lobby did not reopen after its match", fmt::format("player {}", p.index));
            co_return false;
        }
        co_await link.ping_if_due(c);
        if (auto text = co_await link.next(std::min(until, Clock::now() + kPing)))
            absorb(c, p, link, nullptr, *text);
    }
    co_return true;
}

awaitable<void> host(Context& c, Player& p, unsigned matches) {
    Pair& pair = *p.pair;
    auto link = std::make_shared<Link>(p.strand);
    // The way out for the host from wherever it stops. It tells the guest, waits up to kPairWait
    // for it to leave, and then exits the lobby itself, so the host goes last. The lambda refers
    // to locals of host(), so it must be awaited before host() returns.
    const auto leave = [&]() -> awaitable<void> {
        pair.done = true;
        pair.guest_signal.cancel();
        co_await wait_until(pair.host_signal, std::min(c.hard, Clock::now() + kPairWait),
                            [&] { return pair.guest_out; });
        if (pair.lobby_id)
            co_await call(c, p, http::verb::post, "/v1/api/lobbies/" + *pair.lobby_id + ":exit",
                          "POST /v1/api/lobbies/{}:exit");
        co_await link->close();
    };
    const auto made = read_reply(c,
                                 co_await call(c, p, http::verb::post, "/v1/api/lobbies",
                                               "POST /v1/api/lobbies", R"({"leaveCurrentLobby":false})"),
                                 "lobby", api::read_lobby_json);
    if (!made) co_return co_await leave();
    const std::string path = "/v1/api/lobbies/" + made->id;
    p.lobby = *made;
    if (!co_await link->open(c, p, "/v1/app/lobbies/" + made->id + "/live",
                             "GET /v1/app/lobbies/{}/live (link)"))
        co_return co_await leave();
    // Told to the guest only now that the host's link is listening.
    pair.lobby_id = made->id;
    pair.code = made->code;
    pair.guest_signal.cancel();
    // Ends early when the guest gave up, which is why `guest_in` is tested again after it.
    if (!co_await wait_until(pair.host_signal, std::min(c.hard, Clock::now() + kPairWait),
                             [&] { return pair.guest_in || pair.guest_out; }) ||
        !pair.guest_in) {
        c.stats->failure("the guest did not join", fmt::format("player {}", p.index));
        co_return co_await leave();
    }
    for (unsigned k = 0; k < matches && Clock::now() < c.soft; ++k) {
        const auto match = read_reply(
            c, co_await call(c, p, http::verb::post, path + ":start", "POST /v1/api/lobbies/{}:start"),
            "match", api::read_match_json);
        if (!match) break;
        p.matches.push_back(match->id);
        c.stats->count("matches started");
        // Written by hand so that lobby_reopened() waits for news of the lobby and is not
        // satisfied by the old status.
        p.lobby->status = "match_in_progress";
        // The lobby's link serves match after match, and a new match's commands count from 1
        // again.
        link->heard_version = 0;
        if (!co_await play(c, p, *link, *match)) break;
        if (!co_await lobby_reopened(c, p, *link)) break;
        const auto back =
            co_await call(c, p, http::verb::post, path + ":return", "POST /v1/api/lobbies/{}:return");
        if (!back.ok()) break;
        // The wait is needed only when another match will follow. After match 0 the guest sets
        // `guest_round` to 0, and the host, with k at 0, may start the next one.
        if (k + 1 < matches && Clock::now() < c.soft &&
            !co_await wait_until(pair.host_signal, std::min(c.hard, Clock::now() + kPairWait),
                                 [&] { return pair.guest_round >= static_cast<int>(k) || pair.guest_out; })) {
            c.stats->failure("the guest did not return to the lobby", fmt::format("player {}", p.index));
            break;
        }
        if (pair.guest_out) break;
    }
    co_await leave();
}

awaitable<void> guest(Context& c, Player& p) {
    Pair& pair = *p.pair;
    auto link = std::make_shared<Link>(p.strand);
    // `seated` says whether the guest joined the lobby and so has to exit it. `guest_out` is set
    // after that exit and the close, because the host leaves as soon as it sees it.
    const auto leave = [&](bool seated) -> awaitable<void> {
        if (seated && pair.lobby_id)
            co_await call(c, p, http::verb::post, "/v1/api/lobbies/" + *pair.lobby_id + ":exit",
                          "POST /v1/api/lobbies/{}:exit");
        co_await link->close();
        pair.guest_out = true;
        pair.host_signal.cancel();
    };
    if (!co_await wait_until(pair.guest_signal, std::min(c.hard, Clock::now() + kPairWait),
                             [&] { return pair.code.has_value() || pair.done; }) ||
        !pair.code)
        co_return co_await leave(false);
    // Looks the lobby up by its code through the server, though `pair` holds the id too, so this
    // request is part of the load.
    const auto found =
        read_reply(c,
                   co_await call(c, p, http::verb::get, "/v1/api/lobbies?code=" + *pair.code + "&status=open",
                                 "GET /v1/api/lobbies?code={}&status=open"),
                   "lobby list", api::read_lobby_list_json);
    if (!found) co_return co_await leave(false);
    if (found->lobbies.empty()) {
        c.stats->failure("no open lobby has the host's code",
                         fmt::format("player {}: {}", p.index, *pair.code));
        co_return co_await leave(false);
    }
    const std::string id = found->lobbies.front().id;
    const std::string path = "/v1/api/lobbies/" + id;
    const auto joined =
        read_reply(c,
                   co_await call(c, p, http::verb::post, path + ":join", "POST /v1/api/lobbies/{}:join",
                                 fmt::format(R"({{"code":"{}","leaveCurrentLobby":false}})", *pair.code)),
                   "lobby", api::read_lobby_json);
    if (!joined) co_return co_await leave(false);
    p.lobby = *joined;
    if (!co_await link->open(c, p, "/v1/app/lobbies/" + id + "/live", "GET /v1/app/lobbies/{}/live (link)"))
        co_return co_await leave(true);
    // From here the host may start the match, as the guest's link is open to hear the
    // announcement.
    pair.guest_in = true;
    pair.host_signal.cancel();
    // The guest does not know how many matches there will be; it plays what the host starts until
    // a step fails or no start comes.
    for (int k = 0;; ++k) {
        // The host's start reaches the guest as the link's announcement.
        while (!p.started && !pair.done && !link->closed() && Clock::now() < c.hard) {
            // The host's `done` wakes the pair's timer and not this link, so the wait below is
            // kept to half a second and the flag is looked at again.
            co_await link->ping_if_due(c);
            if (auto text = co_await link->next(std::min(c.hard, Clock::now() + 500ms)))
                absorb(c, p, *link, nullptr, *text);
        }
        // The host is done, the link has closed or the deadline has passed.
        if (!p.started) break;
        const api::Match match = std::move(*p.started);
        // Emptied before playing, so that a match found here later is a new one.
        p.started.reset();
        p.lobby->status = "match_in_progress";
        link->heard_version = 0;
        if (!co_await play(c, p, *link, match)) break;
        if (!co_await lobby_reopened(c, p, *link)) break;
        const auto back =
            co_await call(c, p, http::verb::post, path + ":return", "POST /v1/api/lobbies/{}:return");
        if (!back.ok()) break;
        // Tells the host that this match is over for the guest too, which is what the host waits
        // for before it starts another.
        pair.guest_round = k;
        pair.host_signal.cancel();
    }
    co_await leave(true);
}

awaitable<void> check(Context& c, Player& p, Verdict& verdict, std::mutex& mutex) {
    for (const auto& id : p.matches) {
        const auto replay =
            read_reply(c,
                       co_await call(c, p, http::verb::get, "/v1/api/matches/" + id + "/replay",
                                     "GET /v1/api/matches/{}/replay"),
                       "replay", api::read_match_replay_json);
        // Taken after the request, so no lock is held across a suspension. The lanes run on
        // different strands and share one verdict.
        std::lock_guard lock(mutex);
        // Counted before the replay is looked at: a match whose replay could not be read is
        // checked but not gap-free.
        ++verdict.matches_checked;
        if (!replay) continue;
        // Commands must be numbered 1, 2, 3 and so on, and be as many as the match's version.
        // Steps 1, 2, 4 fail at the third; steps 1, 2 at version 3 pass the numbering and fail the
        // count, which catches commands missing from the end.
        std::int64_t expected = 1;
        bool gap_free = true;
        for (const auto& step : replay->steps) gap_free = gap_free && step.command.sequence == expected++;
        gap_free = gap_free && static_cast<std::int64_t>(replay->steps.size()) == replay->match.version;
        if (gap_free) {
            ++verdict.gap_free;
        } else {
            c.stats->failure("a match's commands have a gap",
                             fmt::format("match {}: {} steps, version {}", id, replay->steps.size(),
                                         replay->match.version));
        }
        if (replay->match.status == "finished") ++verdict.finished;
    }
}

std::string random_text(std::size_t n, std::string_view alphabet) {
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += alphabet[device() % alphabet.size()];
    return out;
}

// User and system time of this whole process, all its threads together, since it started.
// run_phase() takes the difference over a phase.
double own_cpu_seconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(use.ru_utime) + s(use.ru_stime);
}

// Runs `spawn(player)` for every player on its strand with the phase's stats, on the threads,
// until all are done or `bound` passes.
template <class Spawn>
void run_phase(Phase& phase, Context& c, std::vector<Player>& players, const std::vector<int>& pids,
               unsigned threads, Clock::duration bound, Spawn spawn) {
    // Made anew for each phase, so work left over from one phase cannot run on into the next.
    asio::io_context io(static_cast<int>(threads));
    for (auto& p : players) {
        p.strand = asio::make_strand(io);
        p.http = std::make_unique<zorv_server::bench::AsyncConnection>(p.strand, p.server, p.source);
    }
    // A pair's players share the host's strand.
    for (std::size_t i = 0; i + 1 < players.size(); i += 2)
        if (players[i].paired) {
            // Sharing the strand is what lets the two use Pair without a lock. The guest's
            // connection, made on its own strand above, is made again on the shared one.
            players[i + 1].strand = players[i].strand;
            players[i + 1].http = std::make_unique<zorv_server::bench::AsyncConnection>(
                players[i].strand, players[i + 1].server, players[i + 1].source);
            players[i].pair = std::make_shared<Pair>(players[i].strand);
            players[i + 1].pair = players[i].pair;
        }
    // Must point at this phase before a coroutine runs, since what they count goes through it.
    c.stats = &phase.stats;
    for (const int pid : pids) phase.before.push_back(sample_process(pid));
    const double cpu_before = own_cpu_seconds();
    const auto began = Clock::now();
    // This only queues the coroutines; they begin when the threads below run the context.
    for (auto& p : players) spawn(io, p);
    std::vector<std::thread> pool;
    const auto until = began + bound;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back([&] { io.run_until(until); });
    for (auto& t : pool) t.join();
    // The context stops by itself when it runs out of work, so a stopped one means that the
    // players are done. Otherwise the threads came back because of the bound, and coroutines still
    // waiting are dropped together with the context.
    phase.finished = io.stopped() || Clock::now() < until;
    if (!phase.finished) io.stop();
    phase.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    phase.own_cpu_seconds = own_cpu_seconds() - cpu_before;
    for (const int pid : pids) phase.after.push_back(sample_process(pid));
    // Connections and the pair's timers belong to this phase's context, so they have to go before
    // it does.
    for (auto& p : players) {
        p.http.reset();
        p.pair.reset();
    }
}

// Every link and connection is a descriptor; the default soft limit would cap the players.
void raise_descriptor_limit() {
    rlimit limit{};
    // Nothing to do when the limit cannot be read or already stands at the hard one, the highest a
    // process may set for itself without privileges.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

// Runs sign-up, play and check one after another over the same players, and fills `run` for the
// report. Needs at least one server, as the players are spread by a remainder.
void run_players(Run& run, const std::vector<int>& pids) {
    raise_descriptor_limit();
    const Options& o = run.options;
    Context c;
    // Four places of 31 characters give 923,521 tags, so two runs against one database seldom
    // meet. The alphabet leaves out i, l, o, 0 and 1.
    c.tag = random_text(4, "abcdefghjkmnpqrstuvwxyz23456789");
    c.think = o.think;
    c.request_bound = o.request_timeout;
    // With the default 10 s bound, 60 s is the longer; with 45 s it becomes 90 s, so that one slow
    // request does not make a match look stuck.
    c.stuck = std::max<Clock::duration>(kStuck, 2 * o.request_timeout);
    c.password = random_text(24, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    std::vector<Player> players(o.players);
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto& p = players[i];
        p.index = i;
        // Spread in turn: with two servers a pair's host and guest are on different ones.
        p.server = run.servers[i % run.servers.size()];
        p.source = source_of(i);
        // Even indexes host, and the next index is the guest; run_phase() and the play phase below
        // find partners by that position.
        p.host = o.mix == Mix::Lobby && i % 2 == 0;
        p.paired = o.mix == Mix::Lobby;
        p.think = ThinkTimes(i, o.think);
    }
    run.loads.push_back(current_load());

    // Players arrive a few at a time: each sign-up lane signs its players up one after another.
    const std::size_t lanes = std::min<std::size_t>(o.sign_ups, players.size());
    run_phase(run.sign_up, c, players, pids, o.threads, kSignUpBound, [&](asio::io_context&, Player& p) {
        // Only the first players start a lane, and a lane then steps through the list. With 4
        // lanes and 50 players, lane 0 signs up 0, 4, 8 up to 48, and lane 1 signs up 1, 5, 9 up
        // to 49.
        if (p.index >= lanes) return;
        asio::co_spawn(
            p.strand,
            [&c, &players, lanes, first = p.index]() -> awaitable<void> {
                for (std::size_t i = first; i < players.size(); i += lanes) co_await sign_up(c, players[i]);
            },
            asio::detached);
    });
    std::size_t ready = 0;
    for (const auto& p : players) ready += p.signed_up;
    run.sign_up.stats.count("players signed up", ready);

    // When sign-up ran into its bound, the play phase is left out.
    if (run.sign_up.finished) {
        // Counted from now, so the time spent on signing up is not taken from play.
        c.soft = Clock::now() + o.duration;
        c.hard = c.soft + o.grace;
        const unsigned matches = o.matches;
        // The extra minute lets players who pass `hard` leave their lobby and close their links
        // before the phase is cut. With the defaults the bound is 300 + 120 + 60 = 480 s.
        run_phase(run.play, c, players, pids, o.threads, o.duration + o.grace + 60s,
                  [&](asio::io_context&, Player& p) {
                      if (o.mix == Mix::Computer) {
                          if (p.signed_up)
                              asio::co_spawn(p.strand, play_computer(c, p, matches), asio::detached);
                          return;
                      }
                      // A pair plays only when both signed up.
                      const bool both = p.host ? players[p.index + 1].signed_up && p.signed_up
                                               : players[p.index - 1].signed_up && p.signed_up;
                      // Without this, the one who did sign up would wait for a partner that does
                      // not come.
                      if (!both) return;
                      if (p.host) {
                          asio::co_spawn(p.strand, host(c, p, matches), asio::detached);
                      } else {
                          asio::co_spawn(p.strand, guest(c, p), asio::detached);
                      }
                  });
    }

    // A replay holds every state of its match: a few lanes read them, not every player at once.
    std::mutex verdict_mutex;
    const std::size_t check_lanes = std::min(kCheckLanes, players.size());
    run_phase(run.check, c, players, pids, o.threads, kCheckBound, [&](asio::io_context&, Player& p) {
        // Lanes as in the sign-up phase, stepping through the players. A player without matches
        // costs nothing here.
        if (p.index >= check_lanes) return;
        asio::co_spawn(
            p.strand,
            [&c, &players, &run, &verdict_mutex, check_lanes, first = p.index]() -> awaitable<void> {
                for (std::size_t i = first; i < players.size(); i += check_lanes)
                    co_await check(c, players[i], run.verdict, verdict_mutex);
            },
            asio::detached);
    });
    run.loads.push_back(current_load());
}

}  // namespace zorv_load

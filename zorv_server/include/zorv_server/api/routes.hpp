#pragma once
// The whole API in one table, read top to bottom like the client's endpoint list. A handler
// reads the request record, checks the caller's right, works in the request's one transaction
// and returns a reply or an ApiError; the front writes either.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json.hpp"
#include "zorv_server/base/api_error.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/base/http.hpp"
#include "zorv_server/limits/per_address.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server {

namespace matches {
class Runner;
}
namespace matchmaking {
class Matchmaker;
}
namespace live {
class Hub;
class Relay;
struct Ending;
}
namespace lobbies {
class CodeTries;
}

enum class Auth : std::uint8_t {
    None,    // no token looked at
    Player,  // a valid access token, or 401
};

// Where a handler runs: on the I/O threads, on the small pool kept for password hashing, so an
// Argon2id call never holds up the replies of other requests, or, for the same reason, on the
// pool where writes wait their turn at the write lock. A route whose transaction writes runs
// there whatever its lane says; Writing is for a read-only route whose handler has the runner
// write (make a match, store a command).
enum class Lane : std::uint8_t { Io, Hashing, Writing };

// The signed-in account behind a request's access token.
struct Caller {
    std::string account_id;
    std::string sign_in_id;
};

// Everything a handler may touch.
class Call {
public:
    Call(const Request& request, std::vector<std::string> params, store::Store& store, const Clock& clock,
         store::Mode mode);

    const Request& request;
    // The route's placeholders, in order, exactly as they stood in the path.
    const std::vector<std::string> params;
    const Clock& clock;
    std::optional<Caller> caller;
    // The hosted matches and the live fan-out; null only behind the front's own test tables.
    matches::Runner* runner = nullptr;
    live::Hub* hub = nullptr;
    live::Relay* relay = nullptr;  // set with the hub
    matchmaking::Matchmaker* matchmaker = nullptr;
    // Wrong lobby codes tried, per account and per address; null behind the test tables.
    lobbies::CodeTries* code_tries = nullptr;
    // The front's log of refusals; null only in tests that make a Call by hand.
    RefusalLog* refusals = nullptr;
    // Accounts made per client address and matches made per account; null behind the test tables.
    RateLimit* sign_ups = nullptr;
    RateLimit* match_starts = nullptr;

    // Logs a refusal of this request (a rate limit, say) at warn, at most one line a second
    // for the client's address: `what` reads after "refused", as "a join: too many codes tried".
    void refused(std::string_view what) const {
        if (refusals) refusals->note(request.peer, what);
    }

    // Work for after the transaction is kept (live events): run by the front once it has
    // committed, in the order given; dropped with the transaction when the reply is a refusal.
    void after_commit(std::function<void()> work) { after_commit_.push_back(std::move(work)); }
    void run_after_commit();
    // A live event for the links of every server instance on `channel`, kept in the call's
    // write transaction while it is open (so it goes out only if that commits), else sent
    // after it; nothing behind the test tables' null hub.
    void publish_after_commit(std::string channel, std::string text);
    // Closes the live links that lost their right, on every instance, after the events published
    // before it, in the same way.
    void end_links(live::Ending ending);

    // The request's one transaction, begun on first use in the route's mode; the front commits
    // it after a successful reply and drops it otherwise.
    store::Tx& tx();
    // A short read of its own, committed at once: for a step that must not hold the request's
    // transaction open (a password check).
    template <class F>
    auto read(F&& f) {
        auto snapshot = store_.begin(store::Mode::Read);
        return f(*snapshot);
    }

    bool began() const { return tx_ != nullptr; }
    void commit();
    // What the store remembers of the rows its reads found; none for a store that keeps nothing.
    const store::Remembered* remembered() { return store_.remembered(); }

private:
    store::Store& store_;
    store::Mode mode_;
    std::unique_ptr<store::Tx> tx_;
    std::vector<std::function<void()>> after_commit_;
};

using Reply = std::expected<Response, ApiError>;
using Handler = Reply (*)(Call&);

struct Route {
    std::string_view method;
    // Literal text with "{}" placeholders; a placeholder takes one or more bytes up to the next
    // literal byte of the pattern, never a "/" or a ":" (which starts a verb).
    std::string_view pattern;
    Handler handler;
    Auth auth = Auth::Player;
    Lane lane = Lane::Io;
    // Counted against the per-address sign-in limit (429 past it).
    bool sign_in_limit = false;
    // The request's transaction only reads, whatever the method: for handlers whose writes
    // are made elsewhere (the match runner), so the request does not hold the write lock.
    bool reads_only = false;
    // The largest body the route's record needs; a larger one is refused 413 before it is
    // read. 0: the server's own limit (Limits::body_bytes).
    std::size_t body_bytes = 0;
};

// Sign-in and account bodies: an e-mail address, a password or a token, with room to spare.
inline constexpr std::size_t kCredentialBytes = 4 * 1024;

// The routes of every issue built so far.
std::span<const Route> routes();

struct RouteMatch {
    const Route* route = nullptr;
    std::vector<std::string> params;
};

// The route for `method` and `path`: 404 when no pattern matches the path, 405 when some do
// but not with this method.
std::expected<RouteMatch, ApiError> match_route(std::span<const Route> table, std::string_view method,
                                                std::string_view path);

// The caller of a "Bearer {}" authorization header, checked in `tx`: 401 for a missing,
// malformed, unknown, expired or revoked token.
std::expected<Caller, ApiError> authenticate(store::Tx& tx, std::string_view authorization, Time now);
// The same caller from what the store remembers alone, with no transaction: none when it does
// not know the token and its sign-in, or the token's time is over (authenticate then decides).
std::optional<Caller> remembered_caller(store::Store& store, std::string_view authorization, Time now);

// A refusal that tells the client how many whole seconds to wait (429 with Retry-After). Returned
// as a reply: a handler answers it before anything is written.
Response retry_later(const ApiError& error, std::int64_t seconds);

// A 400 for a body its record's reader refused, with the reader's sentence.
ApiError unreadable_body(std::string_view fault);

// The body read by its record's reader: a 400 for a blank body or one the reader refuses. The
// front has already refused a body that is not JSON (415). Readers of bodies that carry a
// secret quote no value in their faults.
template <class R>
std::expected<R, ApiError> read_body(const Request& request) {
    auto record = zorv_server_api::json::read<R>(request.body);
    if (!record) return std::unexpected(unreadable_body(record.error()));
    return std::move(*record);
}

}  // namespace zorv_server

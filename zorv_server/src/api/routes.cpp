/*
 * Maps a request's method and path to a handler and carries what that handler needs while it runs.
 * match_route walks a table in order and returns the first route whose pattern fits and whose
 * method agrees, with the placeholder texts cut from the path. authenticate then turns the bearer
 * token into a caller through a transaction, while remembered_caller tries the same from the
 * store's remembered state. Call opens its transaction on first use, so a handler that needs no
 * data opens none. Messages and link endings either go into that open write transaction or are
 * queued until run_after_commit, which has to follow a successful commit.
 */
#include "zorv_server/api/routes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "account_records/auth.hpp"
#include "api/accounts.hpp"
#include "api/hangar.hpp"
#include "api/lobbies/lobbies.hpp"
#include "api/matches.hpp"
#include "api/matchmaking.hpp"
#include "api/profiles.hpp"
#include "api/session.hpp"
#include "api/squads.hpp"
#include "play/playlists.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/store/remembered.hpp"

namespace zorv_server {

namespace {

// Order matters where patterns overlap, because match_route stops at the first entry with a
// fitting pattern and method. "/v1/api/lobbies/{}:start" has to stand above
// "/v1/api/lobbies/{}:{}", which would otherwise take ":start" as an ordinary action and run it
// with that row's settings.
constexpr Route kRoutes[] = {
    {"POST", "/v1/auth/email/register", accounts::register_, Auth::None, Lane::Hashing, true, false, kCredentialBytes},
    {"POST", "/v1/auth/email/login", accounts::login, Auth::None, Lane::Hashing, true, false, kCredentialBytes},
    {"POST", "/v1/auth/token/refresh", accounts::refresh, Auth::None, Lane::Io, true, false, kCredentialBytes},
    {"POST", "/v1/auth/logout", accounts::logout, Auth::None, Lane::Io, false, false, kCredentialBytes},
    {"GET", "/v1/app/session", session::read},
    {"GET", "/v1/app/hangar", hangar::read},
    {"PUT", "/v1/app/matchmaking", matchmaking::search},
    {"DELETE", "/v1/app/matchmaking", matchmaking::cancel},
    {"GET", "/v1/api/playlists", playlists::list},
    {"POST", "/v1/api/profiles", profiles::create},
    {"PATCH", "/v1/api/profiles/{}", profiles::update},
    {"POST", "/v1/api/profiles/{}:purchaseBot", hangar::purchase},
    {"POST", "/v1/api/profiles/{}/squads", squads::create},
    {"PATCH", "/v1/api/profiles/{}/squads/{}", squads::update},
    {"DELETE", "/v1/api/profiles/{}/squads/{}", squads::remove},
    {"POST", "/v1/api/profiles/{}/squads/{}:makeDefault", squads::make_default},
    {"GET", "/v1/api/profiles/{}/matches", matches::history},
    {"GET", "/v1/api/lobbies", lobbies::find},
    {"POST", "/v1/api/lobbies", lobbies::create},
    {"GET", "/v1/api/lobbies/{}", lobbies::read},
    {"PATCH", "/v1/api/lobbies/{}", lobbies::update},
    {"DELETE", "/v1/api/lobbies/{}", lobbies::remove},
    {"POST", "/v1/api/lobbies/{}:start", lobbies::start, Auth::Player, Lane::Writing, false, true},
    {"POST", "/v1/api/lobbies/{}:{}", lobbies::act},
    {"POST", "/v1/api/lobbies/{}/seats", lobbies::add_seat},
    {"PATCH", "/v1/api/lobbies/{}/seats/{}", lobbies::update_seat},
    {"DELETE", "/v1/api/lobbies/{}/seats/{}", lobbies::remove_seat},
    {"POST", "/v1/api/matches", matches::create, Auth::Player, Lane::Writing, false, true},
    {"GET", "/v1/api/matches/{}", matches::read},
    {"GET", "/v1/api/matches/{}/replay", matches::replay},
    {"POST", "/v1/api/matches/{}:{}", matches::act, Auth::Player, Lane::Writing, false, true},
};

// Whether `path` has the shape of `pattern`, filling `params` with the placeholders' texts.
bool fits(std::string_view pattern, std::string_view path, std::vector<std::string>& params) {
    // The caller reuses one vector for a whole table walk, so texts left by a pattern that failed
    // halfway have to go first.
    params.clear();
    std::size_t p = 0, at = 0;
    while (p < pattern.size()) {
        if (pattern.compare(p, 2, "{}") == 0) {
            p += 2;
            // The literal after the placeholder ends its text, and so do '/' and ':' wherever they
            // come. "/v1/api/lobbies/{}:{}" on "/v1/api/lobbies/ab12:leave" gives "ab12" and
            // "leave"; a second ':' in the path would be left over and fail the match.
            const char stop = p < pattern.size() ? pattern[p] : '\0';
            std::size_t end = at;
            while (end < path.size() && path[end] != '/' && path[end] != ':' && (stop == '\0' || path[end] != stop)) ++end;
            // A placeholder needs at least one character, so "/v1/api/lobbies/" does not fit
            // "/v1/api/lobbies/{}".
            if (end == at) return false;
            params.emplace_back(path.substr(at, end - at));
            at = end;
            continue;
        }
        if (at >= path.size() || path[at] != pattern[p]) return false;
        ++p;
        ++at;
    }
    // The pattern is used up here; anything left of the path, even one trailing slash, makes it a
    // different path.
    return at == path.size();
}

}  // namespace

// The first pair with the name wins, and its text is returned as sent, with no percent-decoding.
// For "a=1&b&a=2", "a" gives "1", "b" gives an empty string, and "c" gives none, so a caller can
// tell an empty value from an absent one.
std::optional<std::string> Request::query_value(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        if (pair.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

Call::Call(const Request& request, std::vector<std::string> params, store::Store& store, const Clock& clock,
           store::Mode mode)
    : request(request), params(std::move(params)), clock(clock), store_(store), mode_(mode) {}

// Begins the transaction on the first call and hands back the same one until commit() drops it; a
// call after that begins a new one.
store::Tx& Call::tx() {
    if (!tx_) tx_ = store_.begin(mode_);
    return *tx_;
}

void Call::commit() {
    if (!tx_) return;
    tx_->commit();
    tx_.reset();
}

// The list is moved out before it runs, so work that queues more work does not change the vector
// being walked; what it adds waits for the next run.
void Call::run_after_commit() {
    auto work = std::move(after_commit_);
    after_commit_.clear();
    for (auto& w : work) w();
}

// With a relay and an open write transaction the message is posted through that transaction.
// Otherwise it is queued for after the commit, through the relay if there is one, else straight to
// the hub. The choice is made at the time of the call, so a handler that wants the first way has
// to have used tx() already. With neither relay nor hub the message is dropped.
void Call::publish_after_commit(std::string channel, std::string text) {
    if (relay != nullptr && tx_ && mode_ == store::Mode::Write) {
        relay->post(*tx_, channel, text);
        return;
    }
    if (relay != nullptr) {
        after_commit([relay = relay, channel = std::move(channel), text = std::move(text)] { relay->send(channel, text); });
        return;
    }
    if (hub == nullptr) return;
    after_commit([hub = hub, channel = std::move(channel), text = std::move(text)] { hub->publish(channel, text); });
}

void Call::end_links(live::Ending ending) {
    if (relay != nullptr && tx_ && mode_ == store::Mode::Write) {
        relay->end(*tx_, ending);
        return;
    }
    if (relay != nullptr) {
        after_commit([relay = relay, ending = std::move(ending)] { relay->end(ending); });
        return;
    }
    if (hub == nullptr) return;
    after_commit([hub = hub, ending = std::move(ending)] { hub->end(ending); });
}

std::span<const Route> routes() { return kRoutes; }

// The match points into `table`, so the table has to outlive it. A path that fits some pattern
// under another method gives 405, and one that fits none gives 404.
std::expected<RouteMatch, ApiError> match_route(std::span<const Route> table, std::string_view method,
                                                std::string_view path) {
    std::vector<std::string> params;
    bool path_known = false;
    for (const auto& route : table) {
        if (!fits(route.pattern, path, params)) continue;
        path_known = true;
        if (route.method == method) return RouteMatch{&route, std::move(params)};
    }
    if (path_known) return std::unexpected(ApiError{405, "method_not_allowed", "This address does not take that kind of request."});
    return std::unexpected(ApiError::not_found());
}

namespace {

// The token of a "Bearer {}" authorization, none when the header is not shaped as one.
std::optional<std::string_view> bearer_token(std::string_view authorization) {
    constexpr std::string_view kScheme = "bearer ";
    // `<=` also refuses a header that is the scheme alone with no token after it. Only the
    // header's side is lowered, since kScheme is written in lower case.
    if (authorization.size() <= kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), authorization.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    const std::string_view token = authorization.substr(kScheme.size());
    if (!token_shaped(token)) return std::nullopt;
    return token;
}

}  // namespace

// The token is looked up by its hash, not its own text. It must be unexpired, with the very second
// of expires_at already too late, and its sign-in must exist and not be revoked. Each failure
// gives the same 401, so the reply does not tell which check failed.
std::expected<Caller, ApiError> authenticate(store::Tx& tx, std::string_view authorization, Time now) {
    const auto token = bearer_token(authorization);
    if (!token) return std::unexpected(ApiError::unauthorized());
    const auto held = tx.access_token(token_hash(*token));
    if (!held || held->expires_at <= unix_seconds(now)) return std::unexpected(ApiError::unauthorized());
    const auto sign_in = tx.sign_in(held->sign_in_id);
    if (!sign_in || sign_in->revoked_at) return std::unexpected(ApiError::unauthorized());
    return Caller{held->account_id, held->sign_in_id};
}

// Answers from the store's remembered state without beginning a transaction. None covers a store
// that remembers nothing as well as a token that is absent, malformed, unknown or expired, so it
// gives no reason for a refusal.
std::optional<Caller> remembered_caller(store::Store& store, std::string_view authorization, Time now) {
    const store::Remembered* remembered = store.remembered();
    const auto token = bearer_token(authorization);
    if (!remembered || !token) return std::nullopt;
    const auto held = remembered->access_token(token_hash(*token));
    if (!held || held->expires_at <= unix_seconds(now)) return std::nullopt;
    if (!remembered->sign_in(held->sign_in_id)) return std::nullopt;
    return Caller{held->account_id, held->sign_in_id};
}

Response retry_later(const ApiError& error, std::int64_t seconds) {
    Response response = Response::json(auth_api::Error{error.code, error.message}.json(), error.status);
    response.headers.emplace_back("Retry-After", std::to_string(seconds));
    return response;
}

ApiError unreadable_body(std::string_view fault) {
    return ApiError::bad_request(fmt::format("The request could not be read: {}.", fault));
}

}  // namespace zorv_server

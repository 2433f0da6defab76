/*
 * Builds client settings from the environment and carries requests to the server, sorting each
 * outcome into a body text or a NetError. A signed-in request goes through authorised, which hands
 * the stored access token to exchange and, when that reports signed out, renews and tries once
 * more. The stored tokens are shared state read under tokens_mutex_, while the token path and the
 * transport are derived from the settings in the constructor. fetch_bytes works without a Client
 * and returns the raw bytes of a plain download.
 */
#include "zorv_game/net/client.hpp"
#include "zorv_game/net/client_replies.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "account_records/auth.hpp"
#include "net/transport.hpp"
#include "platform/paths.hpp"
#include "zorv_game/net/install.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::net::client {
namespace {

NetError server_error(long status, std::string_view body) {
    auto error = auth_api::Error::from_reply(static_cast<int>(status), body);
    return {NetError::Server{static_cast<std::uint16_t>(status), std::move(error.code), std::move(error.message)}};
}

}  // namespace

std::optional<std::filesystem::path> data_dir() {
    auto root = platform::user_data_root();
    if (!root) return std::nullopt;
    return *root / "ZORV";
}

ClientSettings settings_from_environment() {
    ClientSettings settings;
    settings.base_url = install::server_url();
    settings.data_dir = data_dir();
    // A missing variable, or one that is not UTF-8, leaves the session name that ClientSettings
    // starts with.
    if (const char* session = std::getenv("ZORV_SESSION"); session && unicode::is_utf8(session)) {
        settings.session = session;
    }
    return settings;
}

bool session_name_usable(std::string_view name) {
    // The length 3 is spelled out because the set ends in a NUL, which a view built from the bare
    // literal would stop short of. The name becomes part of a file name in token_path, so
    // separators and dot names are refused.
    return name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::filesystem::path> token_path(const ClientSettings& settings) {
    if (!settings.data_dir || !session_name_usable(settings.session)) return std::nullopt;
    // A session named main gives sessions/main.token under the data folder.
    return *settings.data_dir / "sessions" / (settings.session + ".token");
}

// Lets parse<AnyJson> accept a JSON value of whatever shape: the reader steps over it and nothing
// is kept.
bool read_json(zorv_server_api::json::Reader& in, AnyJson&) { return in.skip_value(); }

Client::Client() : Client(settings_from_environment()) {}

// The later initialisers read settings_ and not the parameter, which has been moved from by then,
// so settings_ has to stay declared ahead of them in the class.
Client::Client(ClientSettings settings)
    : settings_(std::move(settings)),
      token_path_(client::token_path(settings_)),
      transport_(std::make_unique<Transport>(TransportSettings{settings_.timeout, settings_.trust_anchor})) {}

Client::~Client() = default;

bool Client::blank(std::string_view body) { return unicode::trim(body).empty(); }

NetError Client::no_body(std::string_view method, std::string_view path) {
    return unexpected_answer(fmt::format("{} {} had no body", method, path));
}

Result<Received> Client::exchange(std::string_view method, std::string_view path, const erased::Body* body,
                                  const auth_api::Secret* token) {
    Verb verb{};
    bool with_body = false;
    if (method == "GET") {
        verb = Verb::Get;
    } else if (method == "DELETE") {
        verb = Verb::Delete;
    } else if (method == "POST") {
        verb = Verb::Post;
        // POST may go without a body, but PUT and PATCH without one fall through to the
        // unsupported error. A body passed with GET or DELETE is not sent.
        with_body = body != nullptr;
    } else if ((method == "PUT" || method == "PATCH") && body) {
        verb = method == "PUT" ? Verb::Put : Verb::Patch;
        with_body = true;
    } else {
        return std::unexpected(unexpected_answer(fmt::format("unsupported {}", method)));
    }
    // A token that is no header value is never sent: it is handled as one the server refused.
    if (token && !header_value_ok(token->reveal())) return std::unexpected(NetError{NetError::SignedOut{}});
    std::string bytes;
    if (with_body) bytes = body->json();
    auto raw = transport_->perform(verb, settings_.base_url + std::string(path), with_body ? &bytes : nullptr, token);
    if (!raw) return std::unexpected(std::move(raw.error()));
    // Tested before the general error range, so that authorised can tell a refused token from
    // other server errors and renew it.
    if (raw->status == 401) return std::unexpected(NetError{NetError::SignedOut{}});
    // Invalid sequences are replaced here, so the error parser and the callers get UTF-8 text.
    std::string text = unicode::is_utf8(raw->bytes) ? std::move(raw->bytes) : unicode::replace_invalid(raw->bytes);
    if (raw->status >= 400) return std::unexpected(server_error(raw->status, text));
    return Received{std::move(text)};
}

std::optional<auth_api::Secret> Client::access_token() const {
    // The token is copied out under the lock, so the caller can go on using it while another
    // thread replaces tokens_.
    std::lock_guard lock(tokens_mutex_);
    if (!tokens_) return std::nullopt;
    return tokens_->access;
}

Result<Received> Client::authorised(std::string_view method, std::string_view path, const erased::Body* body) {
    const auto token = access_token();
    if (!token) return std::unexpected(NetError{NetError::SignedOut{}});
    auto reply = exchange(method, path, body, &*token);
    // Only a signed-out error leads to renewal; success, an offline error or a 404 goes straight
    // back to the caller. The second exchange is the last, so a fresh token that is refused too
    // ends as signed out.
    if (reply || !reply.error().is<NetError::SignedOut>()) return reply;
    if (auto renewed = renew(token); !renewed) return std::unexpected(std::move(renewed.error()));
    const auto fresh = access_token();
    if (!fresh) return std::unexpected(NetError{NetError::SignedOut{}});
    return exchange(method, path, body, &*fresh);  // the body is written again
}

Result<void> Client::call(std::string_view path) {
    auto reply = authorised("DELETE", path, nullptr);
    if (!reply) return std::unexpected(std::move(reply.error()));
    // The value itself is dropped, but a reply that doesn't parse still makes the call fail.
    auto value = parse<AnyJson>(reply->body);
    if (!value) return std::unexpected(std::move(value.error()));
    return {};
}

}  // namespace zorv_game::net::client

namespace zorv_game::net::client {

// Sends no token and leaves a successful body byte for byte as received, which the updater relies
// on when it checks a signature over it. Only an error body has its invalid UTF-8 replaced.
Result<std::string> fetch_bytes(std::string_view base_url, std::string_view path, const ClientSettings& settings) {
    const Transport transport(TransportSettings{settings.timeout, settings.trust_anchor});
    auto raw = transport.perform(Verb::Get, std::string(base_url) + std::string(path), nullptr, nullptr);
    if (!raw) return std::unexpected(std::move(raw.error()));
    if (raw->status == 401) return std::unexpected(NetError{NetError::SignedOut{}});
    if (raw->status >= 400) return std::unexpected(server_error(raw->status, unicode::replace_invalid(raw->bytes)));
    // Stricter than exchange, which accepts statuses below 400: here a 204 is an error, because
    // the caller needs the content.
    if (raw->status != 200) return std::unexpected(unexpected_answer(fmt::format("GET {} answered {}", path, raw->status)));
    if (raw->bytes.empty()) return std::unexpected(Client::no_body("GET", path));
    return std::move(raw->bytes);
}

}  // namespace zorv_game::net::client

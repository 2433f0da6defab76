/*
 * Turns the sign-in service's replies and request bodies into JSON and back. A table per record
 * pairs key texts with members, and read_json and serialize share it, so a key has the same text
 * in both directions. The two request bodies are the exception: they are read through a table but
 * written by hand. Records that hold a token or password switch off quoting on the reader before
 * they read.
 */
#include "account_records/auth.hpp"

#include <fmt/format.h>

#include "server_records/json.hpp"


namespace auth_api {

namespace {

using namespace zorv_server_api::json;

constexpr auto kAccount = record<Account>("Account",
    required("createdAt", &Account::createdAt),
    optional("displayName", &Account::displayName),
    optional("email", &Account::email),
    optional("emailVerified", &Account::emailVerified),
    required("id", &Account::id));

constexpr auto kAuthenticatedSession = record<AuthenticatedSession>("AuthenticatedSession",
    required("accessToken", &AuthenticatedSession::accessToken),
    required("account", &AuthenticatedSession::account),
    required("expiresIn", &AuthenticatedSession::expiresIn),
    required("refreshExpiresAt", &AuthenticatedSession::refreshExpiresAt),
    required("refreshToken", &AuthenticatedSession::refreshToken),
    required("tokenType", &AuthenticatedSession::tokenType));

constexpr auto kError = record<Error>("Error",
    required("code", &Error::code),
    required("message", &Error::message));

constexpr auto kEmailCredentials = record<EmailCredentials>("EmailCredentials",
    required("email", &EmailCredentials::email),
    required("password", &EmailCredentials::password));

// The key here must stay the same as the literal in RefreshTokenRequest::json(), which does not
// use this table.
constexpr auto kRefreshTokenRequest = record<RefreshTokenRequest>("RefreshTokenRequest",
    required("refreshToken", &RefreshTokenRequest::refreshToken));

}  // namespace

// With one listed name the position carries no information, so it is dropped. A second token type
// would need index mapped to a value here. On failure out keeps its old value.
bool read_json(Reader& in, AuthenticatedSessionTokenType& out) {
    std::size_t index = 0;
    if (!in.read_unit_variant(index, {"Bearer"})) return false;
    out = AuthenticatedSessionTokenType::Bearer;
    return true;
}

bool read_json(Reader& in, Account& out) { return read_record(in, out, kAccount); }
bool read_json(Reader& in, AuthenticatedSession& out) {
    // A sign-in or refresh reply with a fault may hold a token anywhere, in any key's place.
    in.quote_no_values();
    // Quoting must already be off at this point, because a fault's text is made while the record
    // is being read.
    return read_record(in, out, kAuthenticatedSession);
}
bool read_json(Reader& in, Error& out) { return read_record(in, out, kError); }
bool read_json(Reader& in, EmailCredentials& out) {
    in.quote_no_values();
    return read_record(in, out, kEmailCredentials);
}
bool read_json(Reader& in, RefreshTokenRequest& out) {
    in.quote_no_values();
    return read_record(in, out, kRefreshTokenRequest);
}

// Takes the text with reveal(), since shown() would put "<redacted>" into a reply that must carry
// the token.
void write_value(std::string& out, const Secret& secret) { write_string(out, secret.reveal()); }
void write_value(std::string& out, AuthenticatedSessionTokenType) { out += "\"Bearer\""; }

void Account::serialize(std::string& out) const { write_record(out, *this, kAccount); }
void AuthenticatedSession::serialize(std::string& out) const { write_record(out, *this, kAuthenticatedSession); }
void Error::serialize(std::string& out) const { write_record(out, *this, kError); }
std::string Error::json() const { return zorv_server_api::json::write(*this); }

// The literals hold no quotes around the values, because write_string adds them: email "x" and
// password "y" give {"email":"x","password":"y"}. The result holds the password in clear, so it
// must not be logged.
std::string EmailCredentials::json() const {
    std::string out = "{\"email\":";
    write_string(out, email);
    out += ",\"password\":";
    write_string(out, password.reveal());
    out += '}';
    return out;
}

std::string RefreshTokenRequest::json() const {
    std::string out = "{\"refreshToken\":";
    write_string(out, refreshToken.reveal());
    out += '}';
    return out;
}

// The status matters only when the body does not read, and it is not checked here. An empty body
// with status 502 gives "internal_error" and "The server answered 502."; the read error itself is
// dropped.
Error Error::from_reply(int status, std::string_view body) {
    if (auto error = read_error_json(body)) return std::move(*error);
    return {"internal_error", fmt::format("The server answered {}.", status)};
}

std::expected<AuthenticatedSession, std::string> read_authenticated_session_json(std::string_view text) { return zorv_server_api::json::read<AuthenticatedSession>(text); }
std::expected<Account, std::string> read_account_json(std::string_view text) { return zorv_server_api::json::read<Account>(text); }
std::expected<Error, std::string> read_error_json(std::string_view text) { return zorv_server_api::json::read<Error>(text); }
std::expected<EmailCredentials, std::string> read_email_credentials_json(std::string_view text) { return zorv_server_api::json::read<EmailCredentials>(text); }
std::expected<RefreshTokenRequest, std::string> read_refresh_token_request_json(std::string_view text) { return zorv_server_api::json::read<RefreshTokenRequest>(text); }

}  // namespace auth_api

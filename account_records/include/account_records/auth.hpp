#pragma once
// The sign-in service's replies: the session of a sign-in or a token refresh with its account,
// and the error body that every failed server call carries. Also the two bodies the client
// sends to it. The client reads the replies and writes the bodies; the server the other way.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "account_records/secret.hpp"
#include "server_records/json_fwd.hpp"

namespace auth_api {

// The one token type the server issues; written "Bearer".
enum class AuthenticatedSessionTokenType : std::uint8_t { Bearer };

struct Account {
    std::string createdAt;
    std::optional<std::string> displayName;
    std::optional<std::string> email;
    std::optional<bool> emailVerified;
    std::string id;
    friend bool operator==(const Account&, const Account&) = default;
    void serialize(std::string& out) const;
};

// The reply of a sign-in or a refresh. The client keeps only the two tokens; the other keys
// must still read for the reply to count. Its read errors quote no value, not even the
// account's or the token type's, since a shifted or misplaced token could stand there.
struct AuthenticatedSession {
    Secret accessToken;  // sent as "Bearer {}" in the authorization header
    Account account;
    std::int32_t expiresIn = 0;
    std::string refreshExpiresAt;
    Secret refreshToken;
    AuthenticatedSessionTokenType tokenType = AuthenticatedSessionTokenType::Bearer;
    friend bool operator==(const AuthenticatedSession&, const AuthenticatedSession&) = default;
    // The server's reply; the only place the tokens' texts are written.
    void serialize(std::string& out) const;
};

// The body of a failed reply: a snake_case code the session reacts to, and a sentence for the
// player.
struct Error {
    std::string code;
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
    void serialize(std::string& out) const;
    std::string json() const;

    // The error of a reply with status 400 or above (401, signed out, is the caller's own case):
    // the body as read, or "internal_error" with "The server answered {status}." when it does
    // not read.
    static Error from_reply(int status, std::string_view body);
};

// The body of a sign-in or a registration: "email", then "password".
struct EmailCredentials {
    std::string email;
    Secret password;
    // Compact JSON; the password's text is taken only here.
    std::string json() const;
};

// The body of a token refresh and of a sign-out.
struct RefreshTokenRequest {
    Secret refreshToken;
    std::string json() const;
};

// The tokens' texts as JSON strings, and the token type as "Bearer".
void write_value(std::string& out, const Secret& secret);
void write_value(std::string& out, AuthenticatedSessionTokenType type);

// "Bearer", or its object form {"Bearer": null}.
bool read_json(zorv_server_api::json::Reader& in, AuthenticatedSessionTokenType& out);
bool read_json(zorv_server_api::json::Reader& in, Account& out);
bool read_json(zorv_server_api::json::Reader& in, AuthenticatedSession& out);
bool read_json(zorv_server_api::json::Reader& in, Error& out);
// The server reads the two bodies. Their faults quote no value: a password or token stands there.
bool read_json(zorv_server_api::json::Reader& in, EmailCredentials& out);
bool read_json(zorv_server_api::json::Reader& in, RefreshTokenRequest& out);

std::expected<AuthenticatedSession, std::string> read_authenticated_session_json(std::string_view text);
std::expected<Account, std::string> read_account_json(std::string_view text);
std::expected<Error, std::string> read_error_json(std::string_view text);
std::expected<EmailCredentials, std::string> read_email_credentials_json(std::string_view text);
std::expected<RefreshTokenRequest, std::string> read_refresh_token_request_json(std::string_view text);

}  // namespace auth_api

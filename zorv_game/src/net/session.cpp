// Sign-in, the token pair and the two session files.

#include <fmt/format.h>

#include "engine/log.hpp"
#include "platform/files.hpp"
#include "platform/lock.hpp"
#include "platform/private_folder.hpp"
#include "platform/protect.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::net::client {
namespace {

// A sealed refresh token is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kTokenFileCap = 16 * 1024;

const NetError kSignedOut{NetError::SignedOut{}};
const NetError kUnavailable{NetError::SessionUnavailable{}};

// "a.token" gives "a.lock". The lock needs a file of its own because forget deletes the token
// file.
std::filesystem::path lock_path(const std::filesystem::path& token) {
    auto path = token;
    path.replace_extension("lock");
    return path;
}

NetError refused(const platform::Refusal& why) { return {NetError::SessionUnavailable{why.reason, why.fix}}; }

// Per-user protection keeps its key beside the sessions, in the same private data folder.
std::filesystem::path key_folder(const std::filesystem::path& data) { return data / "keys"; }

}  // namespace

// Rewrites only the message of a server error and leaves its status and code, so callers can still
// branch on those. Other kinds of error pass through unchanged.
NetError readable_credentials(NetError error) {
    auto* server = std::get_if<NetError::Server>(&error.value);
    if (!server) return error;
    if (server->code == "email_not_verified") {
        server->message = "Verify your email with the link we sent, then sign in.";
    } else if (server->message.find("email:") != std::string::npos) {
        server->message = "Enter an email address, like name@example.com.";
    }
    return error;
}

// Takes the lock that lets one process at a time use this session's files. Calling it again after
// success is free, and nothing here releases the lock, so it also survives a sign-out. Success
// means that token_path_ and data_dir are both set, which resume relies on.
Result<void> Client::claim_session() {
    std::lock_guard lock(session_mutex_);
    if (session_lock_) return {};
    // No data folder, or a session name that would leave "sessions".
    if (!token_path_ || !settings_.data_dir) return std::unexpected(kUnavailable);
    if (auto private_folder = platform::make_private_folder(token_path_->parent_path(), *settings_.data_dir);
        !private_folder) {
        engine::log::warn("net", "the session stays in memory only: {}", private_folder.error().reason);
        return std::unexpected(refused(private_folder.error()));
    }
    const auto lock_file = lock_path(*token_path_);
    auto locked = platform::lock_file_exclusive(lock_file);
    if (!locked) {
        // A lock held elsewhere gets its own error, so callers can tell it from a folder or file
        // that cannot be used.
        if (locked.error() == platform::LockRefusal::InUse) return std::unexpected(NetError{NetError::SessionInUse{}});
        const platform::Refusal why = platform::why_unavailable(lock_file);
        engine::log::warn("net", "the session stays in memory only: {}", why.reason);
        return std::unexpected(refused(why));
    }
    session_lock_.emplace(std::move(*locked));
    return {};
}

// The session is claimed before the password is sent, so a client that cannot hold the session
// does not sign in at all.
Result<void> Client::login(std::string_view email, const auth_api::Secret& password) {
    if (auto claimed = claim_session(); !claimed) return claimed;
    const auth_api::EmailCredentials credentials{std::string(email), password};
    const auto body = erased::record(credentials);
    auto reply = send<auth_api::AuthenticatedSession>("POST", "/v1/auth/email/login", &body, nullptr);
    // Two checks: the request succeeded, and the reply had a body. Success without a body brings
    // no tokens and is reported as an error below.
    if (reply && *reply) {
        keep(**reply);
        return {};
    }
    if (reply) return std::unexpected(unexpected_answer("login had no body"));
    // Here nobody was signed in yet, so a SignedOut answer means the credentials were refused and
    // is given as a server error with a fitting sentence.
    if (reply.error().is<NetError::SignedOut>()) {
        return std::unexpected(NetError{
            NetError::Server{401, "invalid_credentials", "That email and password do not match an account."}});
    }
    return std::unexpected(readable_credentials(std::move(reply.error())));
}

// Does not sign in: the reply's content is dropped and no tokens are kept, so a login has to
// follow.
Result<void> Client::register_(std::string_view email, const auth_api::Secret& password) {
    if (auto claimed = claim_session(); !claimed) return claimed;
    const auth_api::EmailCredentials credentials{std::string(email), password};
    const auto body = erased::record(credentials);
    auto reply = send<AnyJson>("POST", "/v1/auth/email/register", &body, nullptr);
    if (!reply) return std::unexpected(readable_credentials(std::move(reply.error())));
    return {};
}

Result<void> Client::refresh() { return renew(std::nullopt); }

// Trades the refresh token for a new pair. `used` is the access token that a caller saw refused;
// without it the server is asked in any case.
Result<void> Client::renew(const std::optional<auth_api::Secret>& used) {
    // Held through the whole request, so a second caller waits and then finds the pair already
    // renewed. If two callers hold access token A and the first gets B, the second sees that B
    // differs from A and returns without a request.
    std::lock_guard one_at_a_time(refresh_mutex_);
    auth_api::Secret refresh_token;
    {
        std::lock_guard lock(tokens_mutex_);
        if (!tokens_) return std::unexpected(kSignedOut);
        if (used && tokens_->access != *used) return {};  // renewed meanwhile: retry with that
        refresh_token = tokens_->refresh;
    }
    const auth_api::RefreshTokenRequest request{refresh_token};
    const auto body = erased::record(request);
    auto reply = send<auth_api::AuthenticatedSession>("POST", "/v1/auth/token/refresh", &body, nullptr);
    if (reply && *reply) {
        keep(**reply);
        return {};
    }
    // A success without a body counts as a refusal too, since it brought no new pair. Other
    // errors, such as a lost connection, fall through and leave the sign-in in place.
    if (reply || reply.error().is<NetError::SignedOut>()) {
        bool refused_pair = false;
        {
            std::lock_guard lock(tokens_mutex_);
            // Compared again because a login may have stored another pair while the request was
            // under way, and that pair must not be forgotten for this refusal.
            refused_pair = tokens_ && tokens_->refresh == refresh_token;
        }
        if (refused_pair) forget();
        return std::unexpected(kSignedOut);
    }
    return std::unexpected(std::move(reply.error()));  // the pair and the file stay
}

// Gives true once the saved token has been renewed, false when there is no usable sign-in, and an
// error when the answer is not known, for example with the server out of reach.
Result<bool> Client::resume() {
    if (auto claimed = claim_session(); !claimed) return std::unexpected(std::move(claimed.error()));
    const auto saved = platform::read_file(*token_path_, kTokenFileCap);
    if (!saved) return false;
    const auto opened = platform::unprotect_for_user(*saved, key_folder(*settings_.data_dir));
    if (!opened) {
        engine::log::warn("net", "the saved sign-in does not open: {}", opened.error());
        return std::unexpected(kUnavailable);  // the file stays; a sign-in replaces it
    }
    if (!unicode::is_utf8(*opened)) return false;
    {
        std::lock_guard lock(tokens_mutex_);
        // Only the refresh token is saved on disk, so the access token starts empty and the
        // refresh below has to fetch one.
        tokens_ = Tokens{auth_api::Secret(), auth_api::Secret(std::string(unicode::trim(*opened)))};
    }
    auto renewed = refresh();
    if (renewed) return true;
    if (renewed.error().is<NetError::SignedOut>()) return false;
    return std::unexpected(std::move(renewed.error()));
}

// Local tokens go whatever the server says, so signing out also works offline. If the claim fails,
// nothing is changed.
void Client::sign_out() {
    if (!claim_session()) return;  // the window that holds the session keeps it
    std::optional<auth_api::Secret> refresh_token;
    {
        std::lock_guard lock(tokens_mutex_);
        if (tokens_) refresh_token = tokens_->refresh;
    }
    if (refresh_token) {
        const auth_api::RefreshTokenRequest request{*refresh_token};
        const auto body = erased::record(request);
        (void)send<AnyJson>("POST", "/v1/auth/logout", &body, nullptr);  // whatever it answers
    }
    forget();
}

// Memory comes first, so a failure to save leaves the user signed in for this run and only costs
// the next resume.
void Client::keep(const auth_api::AuthenticatedSession& session) {
    {
        std::lock_guard lock(tokens_mutex_);
        tokens_ = Tokens{session.accessToken, session.refreshToken};
    }
    if (!token_path_ || !settings_.data_dir) return;
    // The folder is checked again before the secret goes in: it may have changed since the claim.
    if (auto private_folder = platform::make_private_folder(token_path_->parent_path(), *settings_.data_dir);
        !private_folder) {
        engine::log::warn("net", "the session stays in memory only: {}", private_folder.error().reason);
        return;
    }
    // Only the refresh token is sealed and written; the access token stays in memory.
    const auto sealed = platform::protect_for_user(session.refreshToken.reveal(), key_folder(*settings_.data_dir));
    if (!sealed) {
        engine::log::warn("net", "the session stays in memory only: {}", sealed.error());
        return;
    }
    // Atomic, so a crash mid-write never destroys the only valid (rotated) refresh token.
    (void)platform::write_file_atomically(*token_path_, *sealed);
}

// Clears memory and then the file, so a later resume finds nothing to renew. A file that is
// already gone is not an error.
void Client::forget() {
    {
        std::lock_guard lock(tokens_mutex_);
        tokens_.reset();
    }
    if (!token_path_) return;
    std::error_code ignored;
    std::filesystem::remove(*token_path_, ignored);
}

}  // namespace zorv_game::net::client

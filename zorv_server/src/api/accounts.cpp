#include "api/accounts.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <cctype>

#include "account_records/auth.hpp"
#include "engine/log.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/live/live.hpp"

namespace zorv_server::accounts {

namespace {

constexpr std::size_t kPasswordMin = 8;
constexpr std::size_t kPasswordMax = 256;

// The client shows its own prompt for any message that names the e-mail field with "email:".
const ApiError kBadEmail{400, "invalid_email", "email: That is not an email address."};
const ApiError kBadPassword{400, "invalid_password", "Choose a password of at least 8 characters and at most 256 bytes."};
const ApiError kEmailTaken{409, "email_taken", "That email already has an account. Sign in instead."};
const ApiError kWrongCredentials{401, "invalid_credentials", "That email and password do not match an account."};
const ApiError kTooManySignUps{429, "too_many_sign_ups",
                               "Too many accounts were made from this address; try again later."};

bool domain_fits(std::string_view domain) {
    if (domain.size() > 253 || domain.find('.') == std::string_view::npos) return false;
    std::size_t label = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            if (label == 0 || label > 63 || domain[i - 1] == '-' || domain[i - label] == '-') return false;
            label = 0;
            continue;
        }
        const auto c = static_cast<unsigned char>(domain[i]);
        // Letters, digits, hyphens; bytes of an internationalised name pass as they are.
        if (!(std::isalnum(c) || c == '-' || c >= 0x80)) return false;
        ++label;
    }
    return true;
}

auth_api::Account account_record(const store::Account& account) {
    auth_api::Account out;
    out.createdAt = account.created_at;
    out.email = account.email;
    out.id = account.id;
    return out;
}

// A fresh token pair of `sign_in_id`, stored by hash only; the reply is the one place the
// tokens' texts leave the server.
auth_api::AuthenticatedSession issue(store::Tx& tx, const store::Account& account, std::string_view sign_in_id,
                                     Time now) {
    const auto access = random_token();
    const auto refresh = random_token();
    const auto at = unix_seconds(now);
    tx.insert_access_token({token_hash(access), std::string(sign_in_id), account.id, at + kAccessLife.count()});
    tx.insert_refresh_token({token_hash(refresh), std::string(sign_in_id), account.id, at + kRefreshLife.count(), {}});
    auth_api::AuthenticatedSession session;
    session.accessToken = auth_api::Secret(access);
    session.account = account_record(account);
    session.expiresIn = static_cast<std::int32_t>(kAccessLife.count());
    session.refreshExpiresAt = rfc3339(now + kRefreshLife);
    session.refreshToken = auth_api::Secret(refresh);
    return session;
}

Response session_reply(const auth_api::AuthenticatedSession& session) {
    return Response::json(zorv_server_api::json::write(session));
}

}  // namespace

std::optional<std::string> checked_email(std::string_view typed) {
    const auto text = text::trimmed(typed);
    if (text.size() > 254) return std::nullopt;
    const auto at = text.rfind('@');
    if (at == std::string_view::npos || at == 0 || at > 64) return std::nullopt;
    const auto local = text.substr(0, at);
    const bool local_fits = std::all_of(local.begin(), local.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7f && c != '@' && c != '"' && c != '(' && c != ')' && c != ',' && c != ';' &&
               c != '<' && c != '>' && c != '[' && c != ']' && c != '\\';
    });
    if (!local_fits || !domain_fits(text.substr(at + 1))) return std::nullopt;
    return std::string(text);
}

std::string email_key(std::string_view email) { return text::folded(email); }

Reply register_(Call& call) {
    auto body = read_body<auth_api::EmailCredentials>(call.request);
    if (!body) return std::unexpected(body.error());
    const auto email = checked_email(body->email);
    if (!email) return std::unexpected(kBadEmail);
    const auto& password = body->password.reveal();
    if (password.size() < kPasswordMin || password.size() > kPasswordMax) return std::unexpected(kBadPassword);
    const auto key = email_key(*email);
    // Refused before the costly hash when it is plainly taken; the insert decides for certain.
    if (call.read([&](store::Tx& tx) { return tx.account_by_email_key(key).has_value(); }))
        return std::unexpected(kEmailTaken);
    // Counted before the hash: fresh accounts are what multiply a crowd's guesses and matches.
    if (call.sign_ups) {
        if (const auto wait = call.sign_ups->take(address_key(call.request.peer), call.clock.now())) {
            call.refused("a sign-up: too many accounts made from the address");
            return retry_later(kTooManySignUps, *wait);
        }
    }

    const store::Account account{new_id(), *email, key, hash_password(password), rfc3339(call.clock.now())};
    if (!call.tx().insert_account(account)) return std::unexpected(kEmailTaken);
    return Response::json(zorv_server_api::json::write(account_record(account)), 201);
}

Reply login(Call& call) {
    auto body = read_body<auth_api::EmailCredentials>(call.request);
    if (!body) return std::unexpected(body.error());
    const auto email = checked_email(body->email);
    std::optional<store::Account> account;
    if (email) account = call.read([&](store::Tx& tx) { return tx.account_by_email_key(email_key(*email)); });
    // An unknown e-mail costs one hash too, so the answer's time does not tell it apart.
    const bool matches = verify_password(account ? account->password_hash : decoy_password_hash(), body->password.reveal());
    if (!account || !matches) return std::unexpected(kWrongCredentials);

    auto& tx = call.tx();
    // The account could have gone between the check and this transaction.
    if (!tx.account_by_id(account->id)) return std::unexpected(kWrongCredentials);
    const auto now = call.clock.now();
    tx.delete_expired(unix_seconds(now));
    const store::SignIn sign_in{new_id(), account->id, unix_seconds(now), {}};
    tx.insert_sign_in(sign_in);
    return session_reply(issue(tx, *account, sign_in.id, now));
}

Reply refresh(Call& call) {
    auto body = read_body<auth_api::RefreshTokenRequest>(call.request);
    if (!body) return std::unexpected(body.error());
    const auto& token = body->refreshToken.reveal();
    if (!token_shaped(token)) return std::unexpected(ApiError::unauthorized());
    const auto hash = token_hash(token);
    const auto now = call.clock.now();
    auto& tx = call.tx();
    const auto held = tx.refresh_token(hash);
    if (!held) return std::unexpected(ApiError::unauthorized());
    const auto sign_in = tx.sign_in(held->sign_in_id);
    if (!sign_in || sign_in->revoked_at || held->expires_at <= unix_seconds(now))
        return std::unexpected(ApiError::unauthorized());
    if (held->used_at || !tx.use_refresh_token(hash, unix_seconds(now))) {
        // A rotated token came back: someone else holds a copy, so the whole sign-in ends.
        tx.revoke_sign_in(sign_in->id, unix_seconds(now));
        call.end_links(live::Ending::sign_in(sign_in->id));
        call.commit();
        // The refusal drops what waits for a commit; this one was kept.
        call.run_after_commit();
        engine::log::warn("zorv_server::accounts", "a rotated refresh token was presented again; its sign-in is revoked");
        return std::unexpected(ApiError::unauthorized());
    }
    const auto account = tx.account_by_id(held->account_id);
    if (!account) return std::unexpected(ApiError::unauthorized());
    return session_reply(issue(tx, *account, sign_in->id, now));
}

Reply logout(Call& call) {
    auto body = read_body<auth_api::RefreshTokenRequest>(call.request);
    if (!body) return std::unexpected(body.error());
    const auto& token = body->refreshToken.reveal();
    // Whether the token was known is not told: the reply is the same either way.
    if (token_shaped(token)) {
        auto& tx = call.tx();
        if (const auto held = tx.refresh_token(token_hash(token))) {
            tx.revoke_sign_in(held->sign_in_id, unix_seconds(call.clock.now()));
            call.end_links(live::Ending::sign_in(held->sign_in_id));
        }
    }
    return Response::blank(204);
}

}  // namespace zorv_server::accounts

/*
 * Builds the fixed rows that store tests insert and then compare their reads against. The sign-in
 * and both tokens name account a1, and the tokens also name sign-in s1, so one call to
 * write_everything leaves a linked set whose constants can be compared by value.
 */
#pragma once
// The rows the store tests write: an account, its profile, one sign-in with its tokens.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

inline Account account(const std::string& id, const std::string& email_key) {
    return {id, email_key, email_key, "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA",
            "2027-01-15T08:00:00.000Z"};
}

inline zorv_server_api::Profile profile(const std::string& id, const std::string& account_id,
                                        const std::string& handle, std::int32_t coins) {
    zorv_server_api::Profile p;
    p.id = id;
    p.accountId = account_id;
    p.handle = handle;
    p.coins = coins;
    p.primaryColor = "coral";
    p.secondaryColor = "mint";
    p.avatarBot = "punch";
    p.avatarMap = "evergreen_forest";
    p.defaultAiDifficulty = "intermediate";
    p.defaultAiSquad = "random";
    p.effectsVolume = 7;
    p.musicVolume = 7;
    p.showTutorial = true;
    p.createdAt = p.updatedAt = "2027-01-15T08:00:00.000Z";
    return p;
}

inline const SignIn kSignIn{"s1", "a1", 1'000, std::nullopt};
inline const AccessToken kAccess{"aa11", "s1", "a1", 2'000};
inline const RefreshToken kRefresh{"ff11", "s1", "a1", 9'000, std::nullopt};

// The account goes in before the rows that name it. ASSERT_TRUE returns from this function alone,
// so after a refused account the caller still runs on; committing is also left to the caller.
inline void write_everything(Tx& tx) {
    ASSERT_TRUE(tx.insert_account(account("a1", "ada@example.com")));
    tx.insert_sign_in(kSignIn);
    tx.insert_access_token(kAccess);
    tx.insert_refresh_token(kRefresh);
}

}  // namespace zorv_server::store

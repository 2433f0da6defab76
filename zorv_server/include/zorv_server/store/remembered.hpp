#pragma once
// What a store remembers of the rows its reads found, so that a request that names only them
// needs no transaction: the rows that never change once written (an access token, deleted only
// once past its end; the profile an account has), and, where the store alone writes its
// database, the sign-ins not revoked, each forgotten as its revocation commits.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

class Remembered {
public:
    // `sole`: nothing but this store writes its database, so every revocation passes here.
    explicit Remembered(bool sole) : sole_(sole) {}
    Remembered(const Remembered&) = delete;
    Remembered& operator=(const Remembered&) = delete;

    // Taken before a read transaction begins: a sign-in it reads is kept only if no
    // revocation was committed since, which its snapshot may not have seen.
    std::uint64_t mark() const;

    std::optional<AccessToken> access_token(std::string_view hash) const;
    // Only sign-ins not revoked are kept.
    std::optional<SignIn> sign_in(std::string_view id) const;
    std::optional<std::string> profile_id_of_account(std::string_view account_id) const;

    void keep(const AccessToken& token);
    void keep(const SignIn& sign_in, std::uint64_t mark);
    void keep_profile_id(std::string_view account_id, std::string_view profile_id);
    // Once a transaction that revoked them has committed, or failed in its commit.
    void revoked(std::span<const std::string> sign_in_ids);

private:
    template <class Map, class Value>
    static void put(Map& map, std::string_view key, Value value);

    const bool sole_;
    mutable std::mutex mutex_;
    std::atomic<std::uint64_t> revocations_{0};
    std::unordered_map<std::string, AccessToken> tokens_;  // by hash
    std::unordered_map<std::string, SignIn> sign_ins_;
    std::unordered_map<std::string, std::string> profiles_;  // profile id by account id
};

}  // namespace zorv_server::store

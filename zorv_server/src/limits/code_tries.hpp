#pragma once
// Wrong lobby codes, counted per account and per remote address: a lobby's six-character code
// is all that keeps an open lobby to the players it was given to, so guessing it is made slow.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zorv_server/base/clock.hpp"

namespace zorv_server::lobbies {

// A bucket of tries per key, one back every `refill` up to `burst`; read on the server's clock.
struct TryLimit {
    int burst = 1;
    std::chrono::milliseconds refill{1000};
};

// Codes are 6 of 32 characters: 32^6, about 1.07e9 of them. An address gets 30 wrong ones, then
// one every 10 s (8,640 a day), an account 10, then one every 30 s: finding the code of one
// given lobby from one address takes about 170 years on average, and even among ten thousand
// open lobbies the first hit takes about twelve days, while a lobby stays open for hours.
inline constexpr TryLimit kCodesPerAccount{10, std::chrono::seconds(30)};
inline constexpr TryLimit kCodesPerAddress{30, std::chrono::seconds(10)};

class CodeTries {
public:
    explicit CodeTries(TryLimit per_account = kCodesPerAccount, TryLimit per_address = kCodesPerAddress);

    // None while the account and the address both have a try left; otherwise the whole seconds
    // (at least 1) until both have one again.
    std::optional<std::int64_t> wait(std::string_view account, std::string_view address, Time now);
    // Counts a wrong code against both; true when that spent the last try of either.
    bool missed(std::string_view account, std::string_view address, Time now);

private:
    class Buckets {
    public:
        explicit Buckets(TryLimit limit) : limit_(limit) {}
        std::optional<std::int64_t> wait(std::string_view key, Time now);
        bool take(std::string_view key, Time now);

    private:
        struct Bucket {
            double tries = 0;
            Time at;
        };
        double refilled(const Bucket& bucket, Time now) const;

        TryLimit limit_;
        std::mutex mutex_;
        std::unordered_map<std::string, Bucket> buckets_;
    };

    Buckets accounts_;
    Buckets addresses_;
};

}  // namespace zorv_server::lobbies

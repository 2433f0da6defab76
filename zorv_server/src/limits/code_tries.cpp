/*
 * Slows the guessing of codes with two sets of token buckets, one keyed by account and one by
 * remote address. wait() spends nothing and missed() takes a try from both, so the limit holds
 * only if wait() is asked before a code is checked and missed() is told of each wrong one. Refill
 * is worked out from the time passed, with no timer.
 */
#include "limits/code_tries.hpp"

#include <algorithm>
#include <cmath>

namespace zorv_server::lobbies {

namespace {

// Past this many buckets the full ones are swept, so passers-by do not pile up.
constexpr std::size_t kSweepAt = 10'000;

}  // namespace

CodeTries::CodeTries(TryLimit per_account, TryLimit per_address) : accounts_(per_account), addresses_(per_address) {}

std::optional<std::int64_t> CodeTries::wait(std::string_view account, std::string_view address, Time now) {
    const auto a = accounts_.wait(account, now);
    const auto b = addresses_.wait(address, now);
    if (!a && !b) return std::nullopt;
    return std::max(a.value_or(0), b.value_or(0));
}

bool CodeTries::missed(std::string_view account, std::string_view address, Time now) {
    const bool a = accounts_.take(account, now);
    // Taken before the results are joined: with || on the calls themselves, the address would go
    // uncharged whenever the account ran out.
    const bool b = addresses_.take(address, now);
    return a || b;
}

double CodeTries::Buckets::refilled(const Bucket& bucket, Time now) const {
    const double gained = std::chrono::duration<double>(now - bucket.at) / std::chrono::duration<double>(limit_.refill);
    return std::min<double>(limit_.burst, bucket.tries + std::max(gained, 0.0));
}

std::optional<std::int64_t> CodeTries::Buckets::wait(std::string_view key, Time now) {
    std::lock_guard lock(mutex_);
    const auto found = buckets_.find(std::string(key));
    if (found == buckets_.end()) return std::nullopt;
    const double tries = refilled(found->second, now);
    if (tries >= 1.0) return std::nullopt;
    // With a refill of 30 s and 0.25 tries left, 0.75 of a try is missing: 22.5 s, rounded up to
    // 23.
    const double seconds = (1.0 - tries) * std::chrono::duration<double>(limit_.refill).count();
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds)));
}

bool CodeTries::Buckets::take(std::string_view key, Time now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kSweepAt)
        std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= limit_.burst; });
    auto [it, fresh] = buckets_.try_emplace(std::string(key), Bucket{static_cast<double>(limit_.burst), now});
    Bucket& bucket = it->second;
    const double before = refilled(bucket, now);
    bucket.tries = std::max(before - 1.0, 0.0);
    bucket.at = std::max(bucket.at, now);
    // True only for the take that crosses below one: going from 1.5 to 0.5 is reported, from 0.5
    // to 0 is not.
    return before >= 1.0 && bucket.tries < 1.0;
}

}  // namespace zorv_server::lobbies

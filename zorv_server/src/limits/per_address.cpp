/*
 * Limits how often a key may act and how often refusals are logged. RateLimit spends one token per
 * granted take() on whatever key it is given, while RefusalLog derives its key with address_key()
 * and writes one warning per key and period, counting the rest for the next line. Both guard their
 * map with a mutex and sweep idle entries once it grows large.
 */
#include "zorv_server/limits/per_address.hpp"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"

namespace zorv_server {

namespace {

// Entries past this many are swept of the ones whose period is over, so passers-by do not pile up.
constexpr std::size_t kSweep = 10'000;

}  // namespace

std::string address_key(std::string_view peer) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(peer), ec);
    if (ec) return std::string(peer);
    if (address.is_v4()) return address.to_string();
    auto v6 = address.to_v6();
    // A v4 address wrapped in v6 gets the same key as the plain one, so one client does not get
    // two keys by the kind of socket it came in on.
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // Clears the last 8 of the 16 bytes: a host can often pick addresses freely within its /64,
    // and each would otherwise be a fresh key.
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

// Both are raised to at least 1: take() divides by the refill, and a burst of zero would never
// grant anything.
RateLimit::RateLimit(std::size_t burst, std::chrono::milliseconds refill)
    : burst_(static_cast<double>(std::max<std::size_t>(burst, 1))), refill_(std::max(refill, std::chrono::milliseconds(1))) {}

std::optional<std::int64_t> RateLimit::take(const std::string& key, Time now) {
    std::lock_guard lock(mutex_);
    const auto refilled = [&](const Bucket& b) {
        const double gained = std::chrono::duration<double>(now - b.at) / std::chrono::duration<double>(refill_);
        return std::min(burst_, b.tries + std::max(gained, 0.0));
    };
    if (buckets_.size() >= kSweep) {
        std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second) >= burst_; });
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        bucket.tries = refilled(bucket);
        // Never moves back, or the same stretch of time would be credited twice after an earlier
        // `now`.
        bucket.at = std::max(bucket.at, now);
    }
    if (bucket.tries >= 1.0) {
        bucket.tries -= 1.0;
        return std::nullopt;
    }
    // A refusal spends nothing, so asking again does not lengthen the wait. With 0.5 tries and a
    // refill of 10 s the answer is 5.
    const double seconds = (1.0 - bucket.tries) * std::chrono::duration<double>(refill_).count();
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds)));
}

RefusalLog::RefusalLog(const Clock& clock, std::chrono::milliseconds period) : clock_(clock), period_(period) {}

bool RefusalLog::note(std::string_view peer, std::string_view what) {
    const Time now = clock_.now();
    // Carried out of the locked block, so the log line is written without holding up other
    // callers.
    std::uint64_t skipped = 0;
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kSweep)
            std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.written >= period_; });
        auto [it, fresh] = entries_.try_emplace(address_key(peer), Entry{now, 0});
        Entry& entry = it->second;
        if (!fresh) {
            if (now - entry.written < period_) {
                ++entry.skipped;
                return false;
            }
            skipped = entry.skipped;
            entry = Entry{now, 0};
        }
    }
    if (skipped == 0) {
        engine::log::warn("zorv_server::http", "{} refused {}", peer, what);
    } else {
        engine::log::warn("zorv_server::http", "{} refused {} ({} more since the last line)", peer, what, skipped);
    }
    return true;
}

}  // namespace zorv_server

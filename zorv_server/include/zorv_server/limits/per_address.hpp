#pragma once
// What the front keeps per client address: the key an address is counted under, and a log of
// refusals that writes at most one line a period for each address.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zorv_server/base/clock.hpp"

namespace zorv_server {

// The key the per-address limits count under: an IPv4 address as it stands (an IPv4-mapped
// IPv6 one in its IPv4 form), an IPv6 address as its /64, the block one subscriber is given.
// Text that is no address stays as it is.
std::string address_key(std::string_view peer);

// A burst of `burst` tries per key, one more back every `refill`, read on the server's clock so
// tests move it by hand: sign-in tries and sign-ups per address, matches made per account.
class RateLimit {
public:
    RateLimit(std::size_t burst, std::chrono::milliseconds refill);
    // None when the try may go on; otherwise the whole seconds until the next one (at least 1).
    std::optional<std::int64_t> take(const std::string& key, Time now);

private:
    struct Bucket {
        double tries = 0;
        Time at;
    };
    double burst_;
    std::chrono::milliseconds refill_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// Refusals (turned-away connections, rate limits) as warnings, at most one line per address
// key each period on the server's clock; the refusals skipped meanwhile are counted in the
// next line. Safe from every thread; handlers reach the front's own through Call::refused.
class RefusalLog {
public:
    explicit RefusalLog(const Clock& clock, std::chrono::milliseconds period = std::chrono::seconds(1));
    // `what` reads after "refused", as "a sign-in: too many tries". True when a line was written.
    bool note(std::string_view peer, std::string_view what);

private:
    struct Entry {
        Time written;
        std::uint64_t skipped = 0;
    };
    const Clock& clock_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zorv_server

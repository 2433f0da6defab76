/*
 * Keeps the log of refused requests short: note() writes a line for an address at most once per
 * period and counts the refusals in between for the next line. Addresses are grouped by
 * address_key, so one IPv6 /64 network counts as one.
 */
#include "zorv_server/per_address.hpp"

#include <boost/asio/ip/address.hpp>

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
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // Bytes 8 to 15 are the lower half; clearing them gives every host of one /64 network the same
    // key.
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

RefusalLog::RefusalLog(const Clock& clock, std::chrono::milliseconds period) : clock_(clock), period_(period) {}

bool RefusalLog::note(std::string_view peer, std::string_view what) {
    const Time now = clock_.now();
    std::uint64_t skipped = 0;
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kSweep)
            std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.written >= period_; });
        auto [it, fresh] = entries_.try_emplace(address_key(peer), Entry{now, 0});
        Entry& entry = it->second;
        if (!fresh) {
            if (now - entry.written < period_) {
                // `written` stays as it is, so steady refusals do not push the next line further
                // away.
                ++entry.skipped;
                return false;
            }
            // Read before the entry is replaced, which sets the count back to zero.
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

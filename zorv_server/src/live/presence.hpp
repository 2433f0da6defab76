#pragma once
// Who holds a live link on which channel, across every server instance on one database. Each
// instance counts its own links in memory, which is the truth about them there, and keeps one
// row per channel and account in storage for the others: held while a link is open, refreshed
// while held, and set to the time of the close once the last link there ends. A held row that
// its instance stopped refreshing (the instance died) counts as closed when it was last
// refreshed, once that is a lease ago. Times are unix ms on the injected clock.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zorv_server/base/clock.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::presence {

// A player with no live link open on a match this long counts as gone from it.
inline constexpr std::chrono::seconds kGoneAfter{60};
// Held rows are refreshed this often; another instance's held row not refreshed for a lease
// counts as closed at its last refresh.
inline constexpr std::chrono::seconds kRefreshEvery{15};
inline constexpr std::chrono::seconds kHeldLease{120};

// What the links of this instance changed since the last write: the rows to keep, and whether
// the held ones are due a refresh.
struct Batch {
    std::vector<store::PresenceRow> rows;
    std::optional<std::int64_t> refresh_at;
    bool empty() const { return rows.empty() && !refresh_at; }
};

class Presence {
public:
    Presence(std::shared_ptr<const Clock> clock, std::string instance);

    // A link of the account opened on the channel; the handle ends it.
    std::uint64_t opened(std::string_view channel, std::string_view account_id);
    void closed(std::uint64_t handle);
    // Every link of this instance as closed now: the instance stops serving them.
    void close_all();

    // The rows to write now; nothing is marked written until written() is told.
    Batch batch();
    // Writes the batch in `tx`, as this instance's rows.
    void write(store::Tx& tx, const Batch& batch) const;
    // The batch's transaction was kept: its rows need no writing again unless they change.
    void written(const Batch& batch);

    // Whether a link of the account is open here on one of the channels.
    bool open_here(std::span<const std::string> channels, std::string_view account_id);
    // When the account counts as gone from all of the channels: kGoneAfter after its last link on
    // them was seen open, and no earlier than kGoneAfter after `since`. None while a link of
    // it is open here. While only another instance's held row says it is there, the time that
    // row goes stale, when it is to be looked at again.
    std::optional<std::int64_t> gone_at(store::Tx& tx, std::span<const std::string> channels,
                                        std::string_view account_id, std::int64_t since);

private:
    using Key = std::pair<std::string, std::string>;  // channel, account
    struct Local {
        int open = 0;
        std::int64_t seen_at = 0;  // the last open or close
        bool dirty = true;         // storage does not hold it as it stands
    };

    std::int64_t now_ms() const { return unix_ms(clock_->now()); }

    std::shared_ptr<const Clock> clock_;
    std::string instance_;
    std::mutex mutex_;
    std::map<Key, Local> keys_;
    std::unordered_map<std::uint64_t, Key> handles_;
    std::uint64_t next_ = 1;
    std::int64_t refreshed_at_ = 0;
};

}  // namespace zorv_server::presence

/*
 * Tracks which accounts hold links on which channels, with counts in memory for this instance and
 * rows in the store for the others. Opening and closing mark a key dirty, batch() copies the dirty
 * keys, write() puts them in a transaction and written() clears the marks, so it must be called
 * only once that transaction is kept. gone_at() weighs memory and rows together. mutex_ guards the
 * maps and is not held during store calls.
 */
#include "live/presence.hpp"

#include <algorithm>

namespace zorv_server::presence {

namespace {

constexpr std::int64_t ms(std::chrono::seconds s) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
}

}  // namespace

Presence::Presence(std::shared_ptr<const Clock> clock, std::string instance)
    : clock_(std::move(clock)), instance_(std::move(instance)) {}

std::uint64_t Presence::opened(std::string_view channel, std::string_view account_id) {
    const std::int64_t now = now_ms();
    std::lock_guard lock(mutex_);
    Key key{std::string(channel), std::string(account_id)};
    Local& local = keys_[key];
    // Storage needs to hear of the first link only; the others change nothing there.
    if (local.open++ == 0) {
        local.seen_at = now;
        local.dirty = true;
    }
    const std::uint64_t handle = next_++;
    handles_.emplace(handle, std::move(key));
    return handle;
}

void Presence::closed(std::uint64_t handle) {
    const std::int64_t now = now_ms();
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    // A handle closed before, or dropped by close_all(), is ignored, so a late close cannot lower
    // the count twice.
    if (found == handles_.end()) return;
    const auto local = keys_.find(found->second);
    handles_.erase(found);
    if (local == keys_.end() || local->second.open == 0) return;
    if (--local->second.open == 0) {
        local->second.seen_at = now;
        local->second.dirty = true;
    }
}

void Presence::close_all() {
    const std::int64_t now = now_ms();
    std::lock_guard lock(mutex_);
    handles_.clear();
    for (auto& [key, local] : keys_) {
        // A key already closed keeps the time of its own close, which may still be waiting to be
        // written.
        if (local.open == 0) continue;
        local.open = 0;
        local.seen_at = now;
        local.dirty = true;
    }
}

Batch Presence::batch() {
    const std::int64_t now = now_ms();
    std::lock_guard lock(mutex_);
    Batch out;
    bool holding = false;
    for (const auto& [key, local] : keys_) {
        holding |= local.open > 0;
        if (!local.dirty) continue;
        const bool held = local.open > 0;
        // A held row carries the time of the batch, from which others reckon its lease; a closed
        // one keeps the time of the close, however late it is written.
        out.rows.push_back({key.first, key.second, instance_, held, held ? now : local.seen_at});
    }
    // refreshed_at_ moves only in written(), so a refresh whose transaction failed stays due. It
    // starts at 0, which makes the first batch with an open link ask for one at once.
    if (holding && now - refreshed_at_ >= ms(kRefreshEvery)) out.refresh_at = now;
    return out;
}

void Presence::write(store::Tx& tx, const Batch& batch) const {
    for (const auto& row : batch.rows) tx.put_presence(row);
    if (batch.refresh_at) tx.refresh_presence(instance_, *batch.refresh_at);
}

void Presence::written(const Batch& batch) {
    std::lock_guard lock(mutex_);
    if (batch.refresh_at) refreshed_at_ = *batch.refresh_at;
    for (const auto& row : batch.rows) {
        const auto local = keys_.find({row.channel, row.account_id});
        if (local == keys_.end()) continue;
        // Changed again since the batch was taken: written with the next one.
        const bool held = local->second.open > 0;
        // Times are compared for closed keys only, as a held row carries the batch's time and not
        // the key's.
        if (held != row.held || (!held && local->second.seen_at != row.seen_at)) continue;
        local->second.dirty = false;
        // From here on the stored row alone tells of the close, and gone_at() finds it there.
        if (!held) keys_.erase(local);
    }
}

bool Presence::open_here(std::span<const std::string> channels, std::string_view account_id) {
    std::lock_guard lock(mutex_);
    return std::any_of(channels.begin(), channels.end(), [&](const std::string& channel) {
        const auto local = keys_.find({channel, std::string(account_id)});
        return local != keys_.end() && local->second.open > 0;
    });
}

std::optional<std::int64_t> Presence::gone_at(store::Tx& tx, std::span<const std::string> channels,
                                              std::string_view account_id, std::int64_t since) {
    std::int64_t last = since;
    {
        std::lock_guard lock(mutex_);
        for (const auto& channel : channels) {
            const auto local = keys_.find({channel, std::string(account_id)});
            if (local == keys_.end()) continue;
            // One link open here settles it, whatever the rows say.
            if (local->second.open > 0) return std::nullopt;
            last = std::max(last, local->second.seen_at);
        }
    }
    const std::int64_t now = now_ms();
    std::optional<std::int64_t> stale_at;
    for (const auto& channel : channels) {
        for (const auto& row : tx.presence(channel, account_id)) {
            // This instance's own rows say no more than its memory: a held one is a close not
            // yet written.
            const bool fresh = row.held && row.instance != instance_ && row.seen_at + ms(kHeldLease) > now;
            if (fresh)
                stale_at = std::max(stale_at.value_or(0), row.seen_at + ms(kHeldLease));
            else
                last = std::max(last, row.seen_at);
        }
    }
    // With a lease of 120 s, a row refreshed at 100 s gives 220 s. If it is not refreshed by then,
    // it counts as closed at 100 s, and with nothing later the answer becomes 160 s.
    if (stale_at) return stale_at;
    return last + ms(kGoneAfter);
}

}  // namespace zorv_server::presence

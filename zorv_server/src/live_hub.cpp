/*
 * Delivers live events to open links and carries them between relays on one store. Relay records
 * an event in a store transaction with a notification, and heard() answers a notification by
 * reading the channel's unsent events back from the store and passing them to Hub, which sends
 * them to the subscribers. The relay's mutex_ covers reading, sending and the update of sent_, so
 * a channel's events go out in order. Hub locks only to pick its targets and calls them unlocked.
 */
#include "zorv_server/live.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/log.hpp"

namespace zorv_server::live {

namespace {

constexpr std::string_view kEventPrefix = "live ";

}  // namespace

std::uint64_t Hub::subscribe(std::string channel, std::shared_ptr<Subscriber> subscriber) {
    std::uint64_t handle = 0;
    std::function<void(std::string_view)> hook;
    // `channel` is moved into the entry below, and the hook still needs the name.
    const std::string name = channel;
    {
        std::lock_guard lock(mutex_);
        handle = next_++;
        entries_.emplace(handle, Entry{std::move(channel), std::move(subscriber)});
        hook = joined_;
    }
    // Runs after the lock is released and the link is in place, so the hook may use the hub and
    // what it publishes reaches the new link.
    if (hook) hook(name);
    return handle;
}

void Hub::on_subscribe(std::function<void(std::string_view channel)> hook) {
    std::lock_guard lock(mutex_);
    joined_ = std::move(hook);
}

// A handle that is unknown or already ended is ignored, so ending a link twice does no harm.
void Hub::unsubscribe(std::uint64_t handle) {
    std::shared_ptr<Subscriber> gone;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(handle);
        if (found == entries_.end()) return;
        gone = std::move(found->second.subscriber);
        entries_.erase(found);
    }
    // `gone` dies outside the lock: a subscriber's last owner may be what calls back in.
}

// Goes through all the links to find the channel's own, and holds shared pointers to them, so a
// subscriber that is unsubscribed during the sends stays alive until they are done.
std::size_t Hub::publish(std::string_view channel, const std::string& text) {
    std::vector<std::shared_ptr<Subscriber>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, entry] : entries_)
            if (entry.channel == channel) targets.push_back(entry.subscriber);
    }
    // Sends run outside the lock so a subscriber may subscribe or unsubscribe from within.
    for (const auto& target : targets)
        if (target->send) target->send(text);
    // Counts the subscribers picked, including those with no `send` set.
    return targets.size();
}

std::size_t Hub::followers(std::string_view channel) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [handle, entry] : entries_)
        if (entry.channel == channel) ++n;
    return n;
}

std::size_t Hub::links() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// ---- the relay ----------------------------------------------------------------------------

Relay::Relay(store::Store& store, Hub& hub, std::shared_ptr<const Clock> clock)
    : store_(store), hub_(hub), clock_(std::move(clock)) {
    listening_ = store_.listen([this](std::string_view payload) { heard(payload); });
}

// The callback holds `this`, so listening is ended while the members still stand.
Relay::~Relay() { store_.unlisten(listening_); }

// The notification is "live <sequence> <channel>": the channel last, as it may hold anything.
std::int64_t Relay::emit(store::Tx& tx, std::string_view channel, std::string_view text) const {
    // Appended first, as the notification has to carry the sequence this returns.
    const std::int64_t sequence = tx.append_event(channel, text, unix_ms(clock_->now()));
    tx.notify(fmt::format("{}{} {}", kEventPrefix, sequence, channel));
    return sequence;
}

void Relay::post(store::Tx& tx, std::string_view channel, std::string_view text) const {
    // Only the prefix is given here; the sequence and the channel have to follow it in the
    // notification for heard() to read it.
    tx.keep_event(channel, text, unix_ms(clock_->now()), kEventPrefix);
}

void Relay::catch_up(std::string_view channel, std::int64_t after) {
    const std::string name(channel);
    std::lock_guard lock(mutex_);
    const auto known = sent_.find(name);
    // The later of the two wins, so nothing this relay has sent on the channel goes out again:
    // asked for events after 5 with 8 already sent, it starts past 8.
    if (known != sent_.end()) after = std::max(after, known->second);
    std::vector<store::EventRow> rows;
    try {
        auto tx = store_.begin(store::Mode::Read);
        rows = tx->events(channel, after, std::numeric_limits<std::int64_t>::max());
    } catch (const std::exception& e) {
        engine::log::error("zorv_server::live", "live events of {} could not be read: {}", channel, e.what());
        // sent_ is left alone, so events that were not read do not count as sent.
        return;
    }
    for (const auto& row : rows) hub_.publish(channel, row.text);
    if (!rows.empty()) sent_[name] = rows.back().sequence;
}

void Relay::send(std::string_view channel, std::string_view text) const {
    // Wraps post() in a write transaction of its own, for callers that have none open.
    store::with_write(store_, [&](store::Tx& tx) { post(tx, channel, text); });
}

void Relay::heard(std::string_view payload) {
    if (!payload.starts_with(kEventPrefix)) return;
    payload.remove_prefix(kEventPrefix.size());
    const auto space = payload.find(' ');
    if (space == std::string_view::npos) return;
    std::int64_t sequence = 0;
    const auto [end, error] = std::from_chars(payload.data(), payload.data() + space, sequence);
    // The digits must run right up to the space, so "4x2 lobby" is dropped and not taken as 4.
    if (error != std::errc() || end != payload.data() + space) return;
    const std::string channel(payload.substr(space + 1));

    std::lock_guard lock(mutex_);
    // Nobody here follows it: nothing to send, and nothing to remember.
    if (hub_.followers(channel) == 0) {
        sent_.erase(channel);
        return;
    }
    const auto known = sent_.find(channel);
    // A channel first heard now starts with this event: its links joined after the ones before.
    const std::int64_t after = known == sent_.end() ? sequence - 1 : known->second;
    // With 7 sent, hearing 10 reads 8 to 10 in one go; 8 and 9 heard afterwards stop here.
    if (sequence <= after) return;
    std::vector<store::EventRow> rows;
    try {
        auto tx = store_.begin(store::Mode::Read);
        rows = tx->events(channel, after, sequence);
    } catch (const std::exception& e) {
        engine::log::error("zorv_server::live", "live events of {} could not be read: {}", channel, e.what());
        // For a channel already in sent_, the next notification reads from the same place and so
        // covers this event too.
        return;
    }
    // Events past the gap a lost notification left are sent all the same, in order.
    for (const auto& row : rows) hub_.publish(channel, row.text);
    sent_[channel] = sequence;
}

}  // namespace zorv_server::live

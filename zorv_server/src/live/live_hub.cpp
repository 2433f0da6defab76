/*
 * Delivers live events to open links and carries them between relays on one store. Relay records
 * an event in a store transaction along with a notification; heard() works out which sequences the
 * channel still lacks and hands their texts to Hub, which sends them to the channel's subscribers.
 * A relay keeps the texts it posted for a while, so its own notifications often need no read. The
 * relay's mutex_ is held through reading and sending, which keeps a channel's events in order,
 * while Hub locks only to pick its targets and calls them unlocked.
 */
#include "zorv_server/live/live.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/log.hpp"
#include "zorv_server/base/crypto.hpp"

namespace zorv_server::live {

namespace {

constexpr std::string_view kEventPrefix = "live ";
// "live ~<relay>.<post> <sequence> <channel>" for a post whose relay keeps its text.
constexpr char kPostMark = '~';
// A kept post not heard this long came from a transaction that did not commit.
constexpr std::int64_t kPostedForMs = 60'000;
// "end <sign-in> <account> <channel>", "-" for a field left empty; the channel last.
constexpr std::string_view kEndPrefix = "end ";
constexpr std::uint16_t kNormalClose = 1000;
constexpr std::uint16_t kPolicyClose = 1008;

// Undone by `filled` in ending_of(), which turns the dash back into an empty string.
std::string_view field(std::string_view text) { return text.empty() ? std::string_view("-") : text; }

// Cuts off two fields at their spaces and takes all that is left as the channel, which may thus
// hold spaces itself. "- acc7 lobby 3" gives no sign-in, the account "acc7" and the channel "lobby
// 3".
std::optional<Ending> ending_of(std::string_view payload) {
    std::string_view parts[2];
    for (auto& part : parts) {
        const auto space = payload.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        part = payload.substr(0, space);
        payload.remove_prefix(space + 1);
    }
    const auto filled = [](std::string_view text) { return text == "-" ? std::string() : std::string(text); };
    Ending ending{filled(parts[0]), filled(parts[1]), filled(payload)};
    // With nothing filled in, ends() would match every subscriber, so such a payload ends nobody.
    if (ending == Ending{}) return std::nullopt;
    return ending;
}

// An empty field matches anything and the filled ones must all match: an account with a channel
// ends that account's links on that channel and leaves its others open.
bool ends(const Ending& ending, const std::string& channel, const Subscriber& s) {
    return (ending.sign_in_id.empty() || ending.sign_in_id == s.sign_in_id) &&
           (ending.account_id.empty() || ending.account_id == s.account_id) &&
           (ending.channel.empty() || ending.channel == channel);
}

}  // namespace

std::uint16_t Ending::close_code() const {
    // Ending a channel as a whole is a normal close; naming a sign-in or an account makes it a
    // policy one, even when a channel is given too.
    return sign_in_id.empty() && account_id.empty() ? kNormalClose : kPolicyClose;
}

std::uint64_t Hub::subscribe(std::string channel, std::shared_ptr<Subscriber> subscriber) {
    std::uint64_t handle = 0;
    std::function<void(std::string_view)> hook;
    // Copied for the hook, as `channel` is moved into the entry below.
    const std::string name = channel;
    {
        std::lock_guard lock(mutex_);
        handle = next_++;
        // Links without an account are not counted, so unsubscribe() finds no count to lower for
        // them.
        if (!subscriber->account_id.empty()) ++per_account_[subscriber->account_id];
        by_channel_[channel].insert(handle);
        entries_.emplace(handle, Entry{std::move(channel), std::move(subscriber)});
        hook = joined_;
    }
    // Runs unlocked and after the link is in place: the hook may call back into the hub, and what
    // it publishes reaches the new link.
    if (hook) hook(name);
    return handle;
}

void Hub::on_subscribe(std::function<void(std::string_view channel)> hook) {
    std::lock_guard lock(mutex_);
    joined_ = std::move(hook);
}

// Takes the link out of by_channel_, entries_ and per_account_ under one lock, since publish()
// looks up each handle of a channel with at() and would throw on one without an entry. An unknown
// handle, or one ended before, changes nothing.
void Hub::unsubscribe(std::uint64_t handle) {
    std::shared_ptr<Subscriber> gone;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(handle);
        if (found == entries_.end()) return;
        gone = std::move(found->second.subscriber);
        if (const auto links = by_channel_.find(found->second.channel); links != by_channel_.end()) {
            links->second.erase(handle);
            if (links->second.empty()) by_channel_.erase(links);
        }
        entries_.erase(found);
        if (const auto held = per_account_.find(gone->account_id); held != per_account_.end() && --held->second == 0)
            per_account_.erase(held);
    }
    // `gone` dies outside the lock: a subscriber's last owner may be what calls back in.
}

std::size_t Hub::publish(std::string_view channel, const std::string& text) {
    std::vector<std::shared_ptr<Subscriber>> targets;
    {
        std::lock_guard lock(mutex_);
        if (const auto links = by_channel_.find(channel); links != by_channel_.end())
            for (const auto handle : links->second) targets.push_back(entries_.at(handle).subscriber);
    }
    // Sends run outside the lock so a subscriber may subscribe or unsubscribe from within.
    for (const auto& target : targets)
        if (target->send) target->send(text);
    // Counts the subscribers picked, including those with no `send` set.
    return targets.size();
}

std::size_t Hub::followers(std::string_view channel) const {
    std::lock_guard lock(mutex_);
    const auto links = by_channel_.find(channel);
    return links == by_channel_.end() ? 0 : links->second.size();
}

std::size_t Hub::links() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t Hub::links_of(std::string_view account_id) const {
    std::lock_guard lock(mutex_);
    const auto held = per_account_.find(std::string(account_id));
    return held == per_account_.end() ? 0 : held->second;
}

// Picks the matching links under the lock and tells them outside it, so a target may unsubscribe
// from within. The links are not removed here: they count in links() and followers() until
// unsubscribe() is called for them.
std::size_t Hub::end(const Ending& ending) {
    std::vector<std::shared_ptr<Subscriber>> targets;
    {
        std::lock_guard lock(mutex_);
        endings_.fetch_add(1);
        for (const auto& [handle, entry] : entries_)
            if (ends(ending, entry.channel, *entry.subscriber)) targets.push_back(entry.subscriber);
    }
    const std::uint16_t code = ending.close_code();
    for (const auto& target : targets)
        if (target->end) target->end(code);
    return targets.size();
}

// ---- the relay ----------------------------------------------------------------------------

Relay::Relay(store::Store& store, Hub& hub, std::shared_ptr<const Clock> clock)
    : store_(store), hub_(hub), clock_(std::move(clock)), mark_(new_id()) {
    listening_ = store_.listen([this](std::string_view payload) { heard(payload); });
}

// The callback holds `this`, so listening is ended while the members still stand.
Relay::~Relay() { store_.unlisten(listening_); }

// The notification is "live <sequence> <channel>": the channel last, as it may hold anything.
std::int64_t Relay::emit(store::Tx& tx, std::string_view channel, std::string_view text) const {
    // The append comes first because the notification has to carry the sequence it returns.
    const std::int64_t sequence = tx.append_event(channel, text, unix_ms(clock_->now()));
    tx.notify(fmt::format("{}{} {}", kEventPrefix, sequence, channel));
    return sequence;
}

std::string Relay::keep_posted(std::string text) const {
    const std::int64_t now = unix_ms(clock_->now());
    std::lock_guard lock(posted_mutex_);
    // Relies on the first entry being the oldest, so the loop can stop at one that is young
    // enough. Comparing with >= leaves room for the post added below.
    while (!posted_.empty() &&
           (posted_.size() >= kKeptPosts || now - posted_.begin()->second.at > kPostedForMs))
        posted_.erase(posted_.begin());
    const std::uint64_t number = next_post_++;
    posted_.emplace(number, Posted{std::move(text), now});
    return fmt::format("{}{}{}.{} ", kEventPrefix, kPostMark, mark_, number);
}

// Gives a kept text out once and forgets it. A mark from another relay, a malformed one or one
// already dropped gives none, and heard() then falls back on storage.
std::optional<std::string> Relay::take_posted(std::string_view mark) {
    const auto dot = mark.rfind('.');
    if (dot == std::string_view::npos || mark.substr(0, dot) != mark_) return std::nullopt;
    std::uint64_t number = 0;
    const auto digits = mark.substr(dot + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Parsing stops at the first character that is no digit, so the end is checked too: "12x"
    // would otherwise pass as 12.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    std::lock_guard lock(posted_mutex_);
    const auto found = posted_.find(number);
    if (found == posted_.end()) return std::nullopt;
    std::string text = std::move(found->second.text);
    posted_.erase(found);
    return text;
}

void Relay::post(store::Tx& tx, std::string_view channel, std::string_view text) const {
    tx.keep_event(channel, text, unix_ms(clock_->now()), keep_posted(std::string(text)));
}

void Relay::post_command(store::Tx& tx, std::string_view channel, std::string_view match_id, std::int64_t sequence,
                         std::string_view command, std::string_view state) const {
    // The kept text must equal what storage yields for this event: links served by this relay may
    // get the copy, while others get the row.
    tx.keep_command_event(channel, match_id, sequence, command, state, unix_ms(clock_->now()),
                          keep_posted(store::command_event_text(command, state, sequence)));
}

void Relay::post_record(store::Tx& tx, std::string_view channel, std::string_view match_id, std::int64_t version,
                        std::string_view text, store::StatePlace state) const {
    tx.keep_record_event(channel, match_id, version, text, state, unix_ms(clock_->now()),
                         keep_posted(std::string(text)));
}

// Sends the stored events after `after`, or after the last one sent here if that is later: asked
// for those after 5 with 8 already sent, it starts past 8. The lock is held throughout, so heard()
// cannot send a newer event in the middle.
void Relay::catch_up(std::string_view channel, std::int64_t after) {
    const std::string name(channel);
    std::lock_guard lock(mutex_);
    const auto known = sent_.find(name);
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
    store::with_write(store_, [&](store::Tx& tx) { post(tx, channel, text); });
}

void Relay::end(store::Tx& tx, const Ending& ending) const {
    // The order of the fields must stay the one ending_of() reads, with the channel last.
    tx.notify(fmt::format("{}{} {} {}", kEndPrefix, field(ending.sign_in_id), field(ending.account_id),
                          field(ending.channel)));
}

void Relay::end(const Ending& ending) const {
    store::with_write(store_, [&](store::Tx& tx) { end(tx, ending); });
}

// Runs for each notification of the store. "live 42 a b" and "live ~r1.5 42 a b" both mean
// sequence 42 on the channel "a b"; the second also names a kept post. A payload that does not
// parse is dropped.
void Relay::heard(std::string_view payload) {
    if (payload.starts_with(kEndPrefix)) {
        if (const auto ending = ending_of(payload.substr(kEndPrefix.size()))) hub_.end(*ending);
        return;
    }
    if (!payload.starts_with(kEventPrefix)) return;
    payload.remove_prefix(kEventPrefix.size());
    std::string_view mark;
    if (payload.starts_with(kPostMark)) {
        const auto ends = payload.find(' ');
        if (ends == std::string_view::npos) return;
        mark = payload.substr(1, ends - 1);
        payload.remove_prefix(ends + 1);
    }
    // Taken at once, so a post heard when nobody follows leaves nothing behind.
    std::optional<std::string> text = mark.empty() ? std::nullopt : take_posted(mark);
    const auto space = payload.find(' ');
    if (space == std::string_view::npos) return;
    std::int64_t sequence = 0;
    const auto [end, error] = std::from_chars(payload.data(), payload.data() + space, sequence);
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
    // With 7 sent, 8 follows directly and may go out from memory. If 10 is heard next, 9 and 10
    // are read from storage, and a 9 heard late stops here.
    if (sequence <= after) return;
    // The next one, and this relay's own: sent as posted, with no read.
    if (text && sequence == after + 1) {
        hub_.publish(channel, *text);
        sent_[channel] = sequence;
        return;
    }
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

#pragma once
// Live fan-out apart from the handlers: a handler publishes a text to a channel, and every
// live link following that channel gets it. Channels are names such as "matchmaking/{account}".

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zorv_server/api/routes.hpp"
#include "zorv_server/base/api_error.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::live {

// One followed link: `send` queues a text frame on its connection and must not block; `end`
// closes the link with the close code once the texts queued before it are sent. A link of a
// signed-in caller names its account and sign-in.
struct Subscriber {
    std::function<void(std::string text)> send;
    std::function<void(std::uint16_t close_code)> end;
    std::string account_id;
    std::string sign_in_id;
};

// The links that lose their right to follow: a sign-in's, an account's on a channel, or all of
// a channel's. An empty field matches every link; at least one is filled.
struct Ending {
    std::string sign_in_id;
    std::string account_id;
    std::string channel;
    friend bool operator==(const Ending&, const Ending&) = default;

    static Ending sign_in(std::string id) { return {std::move(id), {}, {}}; }
    static Ending member(std::string account_id, std::string channel) {
        return {{}, std::move(account_id), std::move(channel)};
    }
    static Ending whole(std::string channel) { return {{}, {}, std::move(channel)}; }

    // A link whose right ended is closed with the code for a refusal of policy; one whose
    // channel itself ended (a closed lobby), with a normal close.
    std::uint16_t close_code() const;
};

class Hub {
public:
    // Returns a handle; the link is followed until unsubscribe(handle).
    std::uint64_t subscribe(std::string channel, std::shared_ptr<Subscriber> subscriber);
    void unsubscribe(std::uint64_t handle);
    // Sends to every link of the channel; returns how many got it.
    std::size_t publish(std::string_view channel, const std::string& text);
    std::size_t links() const;
    // The links of one account, on every channel.
    std::size_t links_of(std::string_view account_id) const;
    // The links following the channel.
    std::size_t followers(std::string_view channel) const;
    // Ends the links `ending` matches (see Subscriber::end); how many. They stay followed until
    // their connections unsubscribe.
    std::size_t end(const Ending& ending);
    // Counts every end(): a link whose right was checked before a change of it may have missed
    // that end, and checks again.
    std::uint64_t endings() const { return endings_.load(); }
    // Called with the channel after every subscribe, outside the hub's lock.
    void on_subscribe(std::function<void(std::string_view channel)> hook);

private:
    std::function<void(std::string_view)> joined_;
    struct Entry {
        std::string channel;
        std::shared_ptr<Subscriber> subscriber;
    };
    mutable std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::unordered_map<std::uint64_t, Entry> entries_;
    // The handles of each channel's links: a publish looks at its own channel's alone.
    std::map<std::string, std::set<std::uint64_t>, std::less<>> by_channel_;
    std::unordered_map<std::string, std::size_t> per_account_;
    std::atomic<std::uint64_t> endings_{0};
};

// Live events across every server instance on the database: an event is kept in the
// transaction that makes it and announced by a notification naming its channel and sequence;
// each instance's relay reads it back and sends it to the links of its own hub, in each
// channel's order, once.
class Relay {
public:
    Relay(store::Store& store, Hub& hub, std::shared_ptr<const Clock> clock);
    ~Relay();  // stops listening
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Keeps the event in `tx`, a write; it goes out once `tx` commits. Its sequence.
    std::int64_t emit(store::Tx& tx, std::string_view channel, std::string_view text) const;
    // The same for a caller that needs no sequence, which the database may then keep with
    // what follows.
    void post(store::Tx& tx, std::string_view channel, std::string_view text) const;
    // post for the event of a match's command stored in `tx` before it, which names the
    // command's row (store::Tx::keep_command_event).
    void post_command(store::Tx& tx, std::string_view channel, std::string_view match_id, std::int64_t sequence,
                      std::string_view command, std::string_view state) const;
    // post for an event of a match's record at `version`, which names the state stored for that
    // version rather than copying it (store::Tx::keep_record_event); `state` is where it stands
    // in `text`.
    void post_record(store::Tx& tx, std::string_view channel, std::string_view match_id, std::int64_t version,
                     std::string_view text, store::StatePlace state) const;
    // The same in a write transaction of its own.
    void send(std::string_view channel, std::string_view text) const;
    // Ends the matching links of every instance once `tx` commits, after the events `tx` kept
    // before it (Hub::end).
    void end(store::Tx& tx, const Ending& ending) const;
    // The same in a write transaction of its own.
    void end(const Ending& ending) const;

    // Sends this hub's links of the channel its kept events after `after` that the relay has
    // not sent them yet, and goes on from there: for a link that joined after an event it must
    // hear was made, which hears it once whether or not the relay was told of it yet.
    void catch_up(std::string_view channel, std::int64_t after);

    // How long a kept event stays readable: far longer than any instance takes to read it.
    static constexpr std::chrono::minutes kKeepFor{10};

    // Posted texts this relay keeps until it hears them: past these many, the oldest go.
    static constexpr std::size_t kKeptPosts = 8192;

private:
    struct Posted {
        std::string text;
        std::int64_t at = 0;  // unix ms
    };
    void heard(std::string_view payload);
    // The prefix of the notification of a post whose text it keeps.
    std::string keep_posted(std::string text) const;
    // The text of a post heard now, if this relay made it and kept it.
    std::optional<std::string> take_posted(std::string_view mark);

    store::Store& store_;
    Hub& hub_;
    std::shared_ptr<const Clock> clock_;
    std::mutex mutex_;
    // The last sequence sent to this hub's links, by channel; only channels someone follows.
    std::unordered_map<std::string, std::int64_t> sent_;
    // What its own posts kept, by the number its notification carries, so that hearing them
    // reads nothing back; a transaction that did not commit leaves one behind, dropped later.
    const std::string mark_;
    mutable std::mutex posted_mutex_;
    mutable std::uint64_t next_post_ = 1;
    mutable std::map<std::uint64_t, Posted> posted_;
    std::uint64_t listening_ = 0;
};

// A live path: the pattern, and the channel it follows for a caller, or the refusal (404 for an
// id that does not exist, 403 for one that is not the caller's).
struct LiveRoute {
    std::string_view pattern;
    std::expected<std::string, ApiError> (*channel)(store::Tx& tx, const Caller& caller,
                                                    const std::vector<std::string>& params);
};

std::span<const LiveRoute> live_routes();

// The answer to a client's {"type":"ping","nonce":"N"}: {"nonce":"N","type":"pong"}, or none
// when the text is not a ping.
std::optional<std::string> answer_ping(std::string_view text);

}  // namespace zorv_server::live

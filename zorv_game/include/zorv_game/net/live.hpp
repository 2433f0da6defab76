#pragma once
// Live links: one detached thread per WebSocket subscription (a lobby, a match or the
// matchmaking search) that pings, publishes a small status, hands server events to the main
// thread through a bounded queue and reconnects on its own. Nothing here ever blocks the main
// thread, and no server can make a link hold more than the queue's bound.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/live.hpp"
#include "zorv_game/net/client.hpp"

namespace zorv_game::net::live {

enum class LinkState : std::uint32_t { Connecting = 0, Connected = 1, Stalled = 2, Reconnecting = 3, Stopped = 4 };

// A state and a value; the value means something only for Connected (round trip in ms) and
// Reconnecting (attempt number), and is 0 otherwise.
struct LinkStatus {
    LinkState state = LinkState::Connecting;
    std::uint32_t value = 0;

    static constexpr LinkStatus connecting() { return {LinkState::Connecting, 0}; }
    static constexpr LinkStatus connected(std::uint32_t rtt_ms) { return {LinkState::Connected, rtt_ms}; }
    static constexpr LinkStatus stalled() { return {LinkState::Stalled, 0}; }
    static constexpr LinkStatus reconnecting(std::uint32_t attempt) { return {LinkState::Reconnecting, attempt}; }
    static constexpr LinkStatus stopped() { return {LinkState::Stopped, 0}; }

    friend bool operator==(const LinkStatus&, const LinkStatus&) = default;
};

// The link's intervals. The defaults are the game's; tests shorten them.
struct LiveTiming {
    std::chrono::milliseconds ping{2000};
    std::chrono::milliseconds stall{6000};
    std::chrono::milliseconds backoff_step{250};
    std::chrono::milliseconds backoff_cap{4000};
    std::chrono::milliseconds heartbeat{100};
};

// The wait before the next attempt: min(attempt × step, cap).
std::chrono::milliseconds backoff(std::uint32_t attempt, const LiveTiming& timing = {});

// What one attempt's connection came to; all zero when none opened.
struct Served {
    bool delivered = false;              // a valid event or pong arrived
    std::chrono::milliseconds lasted{};  // from the open to the end
};

// The next attempt's number: 1 again after a connection that delivered something valid and
// stayed up a whole back-off cap, one more (never wrapping) after any other, so the waits grow
// to the cap against a server that keeps failing however it fails.
std::uint32_t next_attempt(std::uint32_t previous, Served served, const LiveTiming& timing = {});

// ---- what a link holds for the main thread ---------------------------------------------------

// Four frames of the most a drain gives: a burst outlasts a slow frame before the socket waits.
inline constexpr std::size_t kQueueCapacity = 256;
// Wire bytes held: a few of the largest lobby records, so a link holds megabytes, never gigabytes.
inline constexpr std::size_t kQueueBytes = std::size_t{4} << 20;
// More than a match sends in a frame, few enough that applying them never holds a frame up.
inline constexpr std::size_t kMostPerDrain = 64;

// Whether a newer event of its type makes this one worthless: a whole lobby, readiness or turn
// record, or a search not matched yet (a found match ends the search, so it is always kept).
bool replaceable(const zorv_server_api::LiveEvent& event);

// What an event queue may hold.
struct QueueLimits {
    std::size_t events = kQueueCapacity;
    std::size_t bytes = kQueueBytes;
};

// The events a link holds, in arrival order, bounded by count and by wire bytes (an empty queue
// takes any one event, so every message the link reads fits). A replaceable event takes the place
// of the held one of its type, at the end; every other event waits for room, none is dropped.
class EventQueue {
public:
    enum class Push : std::uint8_t { Queued, Full, Closed };

    explicit EventQueue(QueueLimits limits = {});

    // Queues `event`, `bytes` long on the wire, waiting at most `patience` for room. `event` is
    // moved from only when Queued; a Full one is offered again later.
    Push push(zorv_server_api::LiveEvent& event, std::size_t bytes, std::chrono::milliseconds patience = {});
    // The oldest events, at most `most`, without waiting.
    std::vector<zorv_server_api::LiveEvent> drain(std::size_t most = kMostPerDrain);
    std::size_t size() const;
    // The most events held at once since the start.
    std::size_t most_held() const;
    // Drops what is held; every later push is Closed.
    void close();

private:
    struct Held {
        zorv_server_api::LiveEvent event;
        std::size_t bytes = 0;
        bool replaceable = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Held> held_;
    QueueLimits limits_;
    std::size_t bytes_ = 0;
    std::size_t most_held_ = 0;
    bool closed_ = false;
};

// The base URL with its first "http://" made "ws://", then its first "https://" made
// "wss://", and the path appended.
std::string link_url(std::string_view base_url, std::string_view path);

// The published status: the thread stores, the screens copy.
struct StatusCell {
    mutable std::mutex mutex;
    LinkStatus value;
};

using Stop = std::atomic<bool>;

void set(StatusCell& cell, LinkStatus status);

// The thread body. A refused path makes every attempt fail with its refusal. While `events` is
// full the socket is not read, so TCP slows the sender. Returns only after publishing Stopped.
void run(std::shared_ptr<client::Client> client, client::Result<std::string> path,
         std::shared_ptr<EventQueue> events, std::shared_ptr<StatusCell> status, std::shared_ptr<Stop> stop,
         LiveTiming timing = {});

class LiveLink {
public:
    // Starts the link's thread and returns at once.
    static LiveLink follow(std::shared_ptr<client::Client> client, client::Result<std::string> path,
                           LiveTiming timing = {});
    static LiveLink matchmaking(std::shared_ptr<client::Client> client, LiveTiming timing = {});
    // For the screens' tests: no thread; the status is whatever the test writes into the cell,
    // and the events are waiting to be drained, queued as a link queues them.
    static LiveLink with_status(std::shared_ptr<StatusCell> status, std::vector<zorv_server_api::LiveEvent> events = {});

    LiveLink(LiveLink&&) noexcept = default;
    LiveLink& operator=(LiveLink&& other) noexcept;
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;
    // Raises the stop flag, drops the held events and lets go; the thread ends on its own.
    ~LiveLink();

    // The oldest events that have arrived, at most kMostPerDrain, in arrival order, without
    // waiting; the rest wait for the next call.
    std::vector<zorv_server_api::LiveEvent> drain();
    LinkStatus status() const;

private:
    LiveLink(std::shared_ptr<StatusCell> status, std::shared_ptr<Stop> stop, std::shared_ptr<EventQueue> events);
    void let_go();

    std::shared_ptr<StatusCell> status_;
    std::shared_ptr<Stop> stop_;
    std::shared_ptr<EventQueue> events_;
};

}  // namespace zorv_game::net::live

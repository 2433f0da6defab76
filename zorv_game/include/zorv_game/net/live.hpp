#pragma once
// Live links: one detached thread per WebSocket subscription (a lobby, a match or the
// matchmaking search) that pings, publishes a small status, hands server events to the main
// thread through a channel and reconnects on its own. Nothing here ever blocks the main thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/channel.hpp"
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

// The thread body. A refused path makes every attempt fail with its refusal. Returns only
// after publishing Stopped.
void run(std::shared_ptr<client::Client> client, client::Result<std::string> path,
         engine::Sender<zorv_server_api::LiveEvent> events, std::shared_ptr<StatusCell> status,
         std::shared_ptr<Stop> stop, LiveTiming timing = {});

class LiveLink {
public:
    // Starts the link's thread and returns at once.
    static LiveLink follow(std::shared_ptr<client::Client> client, client::Result<std::string> path,
                           LiveTiming timing = {});
    static LiveLink matchmaking(std::shared_ptr<client::Client> client, LiveTiming timing = {});
    // For the screens' tests: no thread; the status is whatever the test writes into the cell,
    // and the events are waiting to be drained.
    static LiveLink with_status(std::shared_ptr<StatusCell> status, std::vector<zorv_server_api::LiveEvent> events = {});

    LiveLink(LiveLink&&) noexcept = default;
    LiveLink& operator=(LiveLink&& other) noexcept;
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;
    // Raises the stop flag and lets go; the thread ends on its own.
    ~LiveLink();

    // Every event that has arrived, in arrival order, without waiting.
    std::vector<zorv_server_api::LiveEvent> drain();
    LinkStatus status() const;

private:
    LiveLink(std::shared_ptr<StatusCell> status, std::shared_ptr<Stop> stop,
             engine::Receiver<zorv_server_api::LiveEvent> events);
    void raise_stop();

    std::shared_ptr<StatusCell> status_;
    std::shared_ptr<Stop> stop_;
    // Behind a lock so the link can be shared with the engine's systems.
    std::unique_ptr<std::mutex> events_mutex_;
    engine::Receiver<zorv_server_api::LiveEvent> events_;
};

}  // namespace zorv_game::net::live

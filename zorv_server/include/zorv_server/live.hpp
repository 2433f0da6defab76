#pragma once
// Live fan-out apart from the handlers: a handler publishes a text to a channel, and every
// live link following that channel gets it. Channels are names such as "matchmaking/{account}".

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zorv_server/api_error.hpp"
#include "zorv_server/routes.hpp"

namespace zorv_server::live {

// One followed link: `send` queues a text frame on its connection and must not block.
struct Subscriber {
    std::function<void(std::string text)> send;
};

class Hub {
public:
    // Returns a handle; the link is followed until unsubscribe(handle).
    std::uint64_t subscribe(std::string channel, std::shared_ptr<Subscriber> subscriber);
    void unsubscribe(std::uint64_t handle);
    // Sends to every link of the channel; returns how many got it.
    std::size_t publish(std::string_view channel, const std::string& text);
    std::size_t links() const;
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

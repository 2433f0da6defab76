#pragma once
// What both stores share: the listeners a Store calls with its notifications, the row limit a
// query takes, and the order claimed timers come back in.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/log.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

class ListenerSet {
public:
    std::uint64_t add(std::function<void(std::string_view)> listener) {
        std::lock_guard lock(mutex_);
        const std::uint64_t handle = next_++;
        listeners_.emplace(handle, std::move(listener));
        return handle;
    }
    void remove(std::uint64_t handle) {
        // Taken whole, so a delivery under way ends first; recursive for a listener that
        // unlistens itself.
        std::lock_guard deliveries(delivering_);
        std::lock_guard lock(mutex_);
        listeners_.erase(handle);
    }
    // Every payload to every listener, in order; one caller at a time.
    void deliver(const std::vector<std::string>& payloads) {
        if (payloads.empty()) return;
        std::lock_guard deliveries(delivering_);
        for (const auto& payload : payloads) {
            std::vector<std::function<void(std::string_view)>*> targets;
            {
                std::lock_guard lock(mutex_);
                for (auto& [handle, listener] : listeners_) targets.push_back(&listener);
            }
            for (auto* listener : targets) {
                try {
                    (*listener)(payload);
                } catch (const std::exception& e) {
                    engine::log::error("zorv_server::store", "a listener failed: {}", e.what());
                }
            }
        }
    }

private:
    std::recursive_mutex delivering_;
    std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, std::function<void(std::string_view)>> listeners_;
};

// A row limit as a query takes it: held at the largest 64-bit integer rather than left to wrap.
inline std::int64_t row_limit(std::size_t limit) {
    return static_cast<std::int64_t>(
        std::min<std::size_t>(limit, static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())));
}

// Claimed timers soonest due first, by name among those due together.
inline void sort_soonest_first(std::vector<TimerRow>& timers) {
    std::sort(timers.begin(), timers.end(), [](const TimerRow& a, const TimerRow& b) {
        return std::tie(a.due_at, a.name) < std::tie(b.due_at, b.name);
    });
}

}  // namespace zorv_server::store

#pragma once
// Work queued by key and taken in turns: each key with work waiting gives up one job, then goes
// to the back of the line. A key's flood therefore delays a newcomer by at most one job, not by
// all it queued. Bounded in all and per key. Not locked: its owner holds the lock.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace zorv_server {

template <class Job>
class FairQueue {
public:
    FairQueue(std::size_t total, std::size_t per_key) : total_(total), per_key_(per_key) {}

    // False when the queue is full, or this key's share of it is.
    bool has_room(const std::string& key) const {
        if (size_ >= total_) return false;
        const auto it = waiting_.find(key);
        return it == waiting_.end() || it->second.size() < per_key_;
    }
    // Queues `job` when there is room; false, and the job left as it was, otherwise.
    bool push(const std::string& key, Job&& job) {
        if (!has_room(key)) return false;
        auto [it, fresh] = waiting_.try_emplace(key);
        if (fresh) turns_.push_back(key);
        it->second.push_back(std::move(job));
        ++size_;
        return true;
    }
    // The oldest job of the key whose turn it is.
    std::optional<Job> pop() {
        if (turns_.empty()) return std::nullopt;
        std::string key = std::move(turns_.front());
        turns_.pop_front();
        const auto it = waiting_.find(key);
        Job job = std::move(it->second.front());
        it->second.pop_front();
        --size_;
        if (it->second.empty()) {
            waiting_.erase(it);
        } else {
            turns_.push_back(std::move(key));
        }
        return job;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::size_t total_;
    std::size_t per_key_;
    std::size_t size_ = 0;
    std::unordered_map<std::string, std::deque<Job>> waiting_;
    std::deque<std::string> turns_;  // the keys with work waiting, in turn order
};

}  // namespace zorv_server

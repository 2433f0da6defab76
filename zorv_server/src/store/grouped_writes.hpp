#pragma once
// Requests' writes that come together share one transaction: while one batch is written, the
// writes that arrive wait, and the first of them then writes them all, in one write turn with
// one commit; its sync goes on beside the next batch. A batch that fails is written again one
// write at a time, so a write's fault stays its own.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

class GroupedWrites {
public:
    // At most `most` writes a transaction: each one holds the writers behind it for its share.
    explicit GroupedWrites(Store& store, std::size_t most = 16) : store_(store), most_(most) {}

    // Runs `work` in a write transaction and returns once it is kept, as with_write does; what
    // `work` throws comes out here, and nothing of it is kept then. `work` may run more than
    // once, each time in a transaction that keeps nothing of the runs before. Writes of one
    // non-empty `key` never share a transaction. Background work and a thread whose syncs are
    // deferred write alone: a batch is written and synced as a request's.
    void write(std::string_view key, const std::function<void(Tx&)>& work) {
        if (writes_in_background() || syncs_deferred()) {
            with_write(store_, work);
            return;
        }
        Job job{std::string(key), &work, false, false, nullptr};
        std::unique_lock lock(mutex_);
        queue_.push_back(&job);
        while (!job.done) {
            // A write taken into a batch waits for that batch alone.
            changed_.wait(lock, [&] { return job.done || (!job.taken && !writing_); });
            if (job.done) break;
            writing_ = true;
            std::vector<Job*> batch = next_batch();
            lock.unlock();
            {
                // Committed, the next batch may begin while this one's sync goes on: one sync
                // may cover both.
                DeferredSyncs deferred(store_);
                run(batch);
                lock.lock();
                writing_ = false;
                changed_.notify_all();
                lock.unlock();
                try {
                    deferred.done();
                } catch (...) {
                    for (Job* j : batch)
                        if (!j->error) j->error = std::current_exception();
                }
            }
            lock.lock();
            for (Job* j : batch) j->done = true;
            changed_.notify_all();
        }
        if (job.error) std::rethrow_exception(job.error);
    }

    // The writes queued and not yet taken into a transaction.
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    struct Job {
        std::string key;
        const std::function<void(Tx&)>* work;
        bool taken = false;
        bool done = false;
        std::exception_ptr error;
    };

    // Under the mutex: the first writes queued, each key once.
    std::vector<Job*> next_batch() {
        std::vector<Job*> batch;
        for (auto it = queue_.begin(); it != queue_.end() && batch.size() < most_;) {
            const bool clash = !(*it)->key.empty() && std::any_of(batch.begin(), batch.end(), [&](const Job* j) {
                return j->key == (*it)->key;
            });
            if (clash) {
                ++it;
                continue;
            }
            (*it)->taken = true;
            batch.push_back(*it);
            it = queue_.erase(it);
        }
        return batch;
    }

    void run(const std::vector<Job*>& batch) {
        if (batch.size() > 1) {
            try {
                with_write(store_, [&](Tx& tx) {
                    for (const Job* j : batch) (*j->work)(tx);
                });
                return;
            } catch (...) {
                // Nothing of the batch was kept: each write meets its own fault alone.
            }
        }
        for (Job* j : batch) {
            try {
                with_write(store_, *j->work);
            } catch (...) {
                j->error = std::current_exception();
            }
        }
    }

    Store& store_;
    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job*> queue_;
    bool writing_ = false;
};

}  // namespace zorv_server::store

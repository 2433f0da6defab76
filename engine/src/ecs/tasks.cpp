/*
 * Runs queued jobs on worker threads, adding one per enqueue() until wanted_ is reached. mutex_
 * guards the queue, the thread list and the stop flag; destruction drops waiting jobs but joins
 * running ones.
 */
#include "engine/tasks.hpp"

namespace engine {

IoTaskPool::~IoTaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void IoTaskPool::enqueue(std::move_only_function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (threads_.size() < wanted_) {
            threads_.emplace_back([this] { work(); });
        }
    }
    wake_.notify_one();
}

void IoTaskPool::work() {
    while (true) {
        std::move_only_function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the lock, so other workers and enqueue() can go on meanwhile.
        job();
    }
}

}  // namespace engine

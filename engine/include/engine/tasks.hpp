#pragma once
// Background work for blocking I/O (file dialogs, file jobs). The pool is a resource; a job
// runs on one of its threads and its handle is polled once per frame without waiting.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// The handle of one background job; empty once its result has been taken.
template <class T>
class Task {
public:
    Task() = default;
    explicit Task(std::future<T> future) : future_(std::move(future)) {}

    bool is_running() const {
        return future_.valid() && future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
    bool is_empty() const { return !future_.valid(); }
    // The result when the job has finished (once), otherwise nothing; never blocks.
    std::optional<T> poll() {
        if (!future_.valid() || future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return std::nullopt;
        }
        return future_.get();
    }

private:
    std::future<T> future_;
};

class IoTaskPool {
public:
    explicit IoTaskPool(std::size_t threads = 2) : wanted_(threads == 0 ? 1 : threads) {}
    IoTaskPool(const IoTaskPool&) = delete;
    IoTaskPool& operator=(const IoTaskPool&) = delete;
    // Waits for the running jobs; jobs not started yet are dropped.
    ~IoTaskPool();

    // Threads start with the first job, so an app that never spawns one pays nothing.
    template <class F>
    Task<std::invoke_result_t<F&>> spawn(F&& job) {
        using T = std::invoke_result_t<F&>;
        std::promise<T> promise;
        Task<T> task(promise.get_future());
        enqueue([job = std::forward<F>(job), promise = std::move(promise)]() mutable {
            if constexpr (std::is_void_v<T>) {
                job();
                promise.set_value();
            } else {
                promise.set_value(job());
            }
        });
        return task;
    }

private:
    void enqueue(std::move_only_function<void()> job);
    void work();

    std::size_t wanted_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::move_only_function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace engine

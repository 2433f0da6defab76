#pragma once
// The writers of one process take turns here before they meet the database's own lock, so a
// request waiting to write goes before background work and a waiting writer holds nothing of
// the database.

#include <fmt/core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

class WriteTurns {
public:
    // A turn not had within `bound` fails as Busy; with no bound it is waited for.
    explicit WriteTurns(std::optional<std::chrono::milliseconds> bound = std::nullopt) : bound_(bound) {}

    // False, and nothing taken, when this thread is inside a write already: the second write
    // then meets the database's own lock wait and fails as Busy, rather than hang.
    bool enter(bool background) {
        if (holding_) return false;
        std::unique_lock lock(mutex_);
        const auto until = std::chrono::steady_clock::now() + bound_.value_or(std::chrono::milliseconds(0));
        const auto wait = [&](std::condition_variable& turn, auto free) {
            if (!bound_) {
                turn.wait(lock, free);
                return true;
            }
            return turn.wait_until(lock, until, free);
        };
        // Requests go first, but a waiting background writer gets every kRequestsAhead-th
        // turn, so computers' moves and clocks keep up under a steady stream of requests.
        const auto background_due = [&] { return waiting_background_ > 0 && passed_ >= kRequestsAhead; };
        bool free = false;
        if (background) {
            ++waiting_background_;
            counted_.notify_all();
            free = wait(background_turn_, [&] { return !held_ && (waiting_requests_ == 0 || background_due()); });
            --waiting_background_;
            if (free) passed_ = 0;
        } else {
            ++waiting_requests_;
            counted_.notify_all();
            free = wait(request_turn_, [&] { return !held_ && !background_due(); });
            --waiting_requests_;
            if (free && waiting_background_ > 0) ++passed_;
        }
        if (!free) {
            lock.unlock();
            pass_on();  // a background writer may wait on this request alone
            throw Busy(fmt::format("the database stayed locked past {} ms while trying to begin a transaction",
                                   bound_->count()));
        }
        held_ = true;
        holding_ = true;
        return true;
    }

    void leave() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        holding_ = false;
        pass_on();
    }

    // Whether the request holding the turn may write another request's write in it, as the
    // turn that write would take: false when another request waits here, or when a waiting
    // background writer is due its turn; the holder then leaves it.
    bool go_on() {
        std::lock_guard lock(mutex_);
        if (waiting_requests_ > 0 || (waiting_background_ > 0 && passed_ >= kRequestsAhead)) return false;
        if (waiting_background_ > 0) ++passed_;
        return true;
    }

    // Whether the calling thread holds a turn.
    static bool held_here() { return holding_; }

    // Returns once `n` writers of the kind wait for a turn.
    void await_waiting(bool background, unsigned n) {
        std::unique_lock lock(mutex_);
        counted_.wait(lock, [&] { return (background ? waiting_background_ : waiting_requests_) >= n; });
    }

private:
    // The writers of a kind wait on the same terms, so one of each woken is enough: whichever
    // the turn falls to takes it, and the other waits again.
    void pass_on() {
        request_turn_.notify_one();
        background_turn_.notify_one();
    }

    static inline thread_local bool holding_ = false;
    std::optional<std::chrono::milliseconds> bound_;
    std::mutex mutex_;
    std::condition_variable request_turn_, background_turn_;
    std::condition_variable counted_;  // a writer began to wait
    static constexpr unsigned kRequestsAhead = 4;
    bool held_ = false;
    unsigned waiting_requests_ = 0;
    unsigned waiting_background_ = 0;
    unsigned passed_ = 0;  // request turns taken while a background writer waited
};

// A write's turn, held from its start until it ends.
class HeldTurn {
public:
    HeldTurn() = default;
    ~HeldTurn() { leave(); }
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;

    void take(WriteTurns& turns) {
        if (turns.enter(writes_in_background())) turns_ = &turns;
    }
    void leave() {
        if (turns_) turns_->leave();
        turns_ = nullptr;
    }

private:
    WriteTurns* turns_ = nullptr;
};

}  // namespace zorv_server::store

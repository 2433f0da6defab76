#pragma once
// The runner's workers and the stored timers they fire: claimed under a lease by this instance,
// queued, fired one match at a time, and handed back with their next due time; a keeper thread
// renews the leases while the runner runs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "zorv_server/base/clock.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::matches::running {

class Timers {
public:
    // Fires a match's timer and hands it back; true, and the timer kept, when the match has
    // more to do at once.
    using Fire = std::function<bool(const store::TimerRow&)>;
    // The keeper's write, about once a second.
    using Keep = std::function<void()>;

    Timers(store::Store& store, std::shared_ptr<const Clock> clock, const RunnerOptions& options,
           const std::string& instance, Fire fire, Keep keep)
        : store_(store), clock_(std::move(clock)), options_(options), instance_(instance),
          fire_(std::move(fire)), keep_(std::move(keep)) {}

    std::int64_t lease_ms() const;

    // Starts `workers` threads and the keeper, unless they run.
    void start(unsigned workers);
    // Finishes the timers in hand and joins the threads; true when they ran.
    bool stop();

    // Takes the timers due now that nobody holds, and notes when the next can be had. A fired
    // timer given as `back` is handed back first, with its next due time, in the same write.
    void claim(const store::TimerRow* back = nullptr, std::optional<std::int64_t> back_due = std::nullopt);
    // Claims at once: another instance's timers are due, or a test moved the clock.
    void ask_claim();
    // Timers a write claimed, once it is kept: for the workers.
    void take(std::vector<store::TimerRow> got);
    // A timer this instance wrote comes due at `due`: claimed then, not at the next claim's
    // time from storage.
    void expect(std::optional<std::int64_t> due);

    // Work for the workers that must not hold up its caller (an I/O thread): run before the
    // timers queued, in the order posted; dropped when the runner stops first. False, and
    // nothing posted, while the workers do not run.
    bool post(std::function<void()> chore);

    // The timers whose names start with `prefix` are fired by `hook`.
    void on_timer(std::string prefix, TimerHook hook);

    // Blocks until no timer has work that is due now and what the workers wrote has been heard,
    // or `limit` has passed.
    bool settle(std::chrono::milliseconds limit);

private:
    std::int64_t now_ms() const { return unix_ms(clock_->now()); }
    void claim_next(std::optional<std::int64_t> due);
    void enqueue(store::TimerRow t);
    void enqueue_all(std::vector<store::TimerRow> got);
    void work();
    void keep();
    bool fire(const store::TimerRow& timer);
    TimerHook timer_hook(std::string_view name);
    void fire_hooked(const store::TimerRow& timer, const TimerHook& hook);

    store::Store& store_;
    std::shared_ptr<const Clock> clock_;
    const RunnerOptions& options_;
    const std::string& instance_;  // the owner of the timers this instance claims
    const Fire fire_;
    const Keep keep_;

    // Work: the claimed timers to fire, and when storage next has one to claim.
    std::mutex work_mutex_;
    std::condition_variable work_changed_;  // the workers alone wait here
    std::condition_variable keeper_woken_;
    std::condition_variable quiet_;  // no timer queued or being fired
    std::deque<store::TimerRow> queue_;
    std::deque<std::function<void()>> chores_;
    std::set<std::string> queued_;  // in the queue or being fired
    // Claimed again while queued or being fired: fired once more after that, under this claim.
    std::map<std::string, store::TimerRow> claimed_again_;
    // A worker claims when asked (another instance's timers are due, a poke), or once storage
    // next has one due, at most a second on; not each time it wakes.
    bool claim_asked_ = true;
    std::chrono::steady_clock::time_point claim_at_{};
    bool claiming_ = false;
    // The claim time an idle worker waits for, if any: the others wait to be woken for work.
    static constexpr std::chrono::steady_clock::time_point kUnwatched = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point watched_until_ = kUnwatched;
    unsigned busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::thread keeper_;  // renews the leases and drops old live events

    std::mutex hook_mutex_;
    std::vector<std::pair<std::string, TimerHook>> hooks_;  // by name prefix
};

}  // namespace zorv_server::matches::running

#include "play/timers.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "play/live_match.hpp"

namespace zorv_server::matches::running {
namespace {
// Timers one claim takes at most.
constexpr std::size_t kClaimBatch = 16;
}  // namespace

void Timers::claim(const store::TimerRow* back, std::optional<std::int64_t> back_due) {
    std::vector<store::TimerRow> got;
    std::optional<std::int64_t> next;
    try {
        const std::int64_t now = now_ms();
        with_match_write(store_, [&](store::Tx& tx) {
            if (back) tx.finish_timer(back->name, instance_, back->generation, back_due);
            got = tx.claim_timers(instance_, now, now + lease_ms(), kClaimBatch);
            next = tx.next_timer_at();
        });
    } catch (const std::exception& e) {
        if (back)
            engine::log::error(kLogTarget, "the timer {} could not be handed back: {}", back->name, e.what());
        else
            engine::log::error(kLogTarget, "the timers could not be claimed: {}", e.what());
        // A timer not handed back is claimed again once its claim runs out; the rest are
        // claimed again at once after a hand-back, a second on after a failed claim.
        std::lock_guard lock(work_mutex_);
        if (back)
            claim_asked_ = true;
        else
            claim_next(std::nullopt);
        return;
    }
    std::lock_guard lock(work_mutex_);
    claim_next(next);
    enqueue_all(std::move(got));
}

// Under work_mutex_: the next claim's time, from storage's next due timer.
void Timers::claim_next(std::optional<std::int64_t> due) {
    const std::int64_t wait = std::clamp<std::int64_t>(due ? *due - now_ms() : 1000, 1, 1000);
    claim_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
}

void Timers::ask_claim() {
    {
        std::lock_guard lock(work_mutex_);
        claim_asked_ = true;
    }
    work_changed_.notify_all();
}

// Under work_mutex_. Each timer queued wakes one worker, not all of them, so an idle worker is
// not woken for work another takes.
void Timers::enqueue_all(std::vector<store::TimerRow> got) {
    const std::size_t before = queue_.size();
    for (auto& t : got) enqueue(std::move(t));
    if (queue_.size() == before + 1)
        work_changed_.notify_one();
    else if (queue_.size() > before + 1)
        work_changed_.notify_all();
}

// Under work_mutex_. A timer claimed while its last claim is still queued or firing would
// otherwise be held with nobody to fire it until its lease ran out.
void Timers::enqueue(store::TimerRow t) {
    if (queued_.insert(t.name).second)
        queue_.push_back(std::move(t));
    else
        claimed_again_.insert_or_assign(t.name, std::move(t));
}

std::int64_t Timers::lease_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(options_.timer_lease).count();
}

void Timers::work() {
    // A player's request that waits to write goes before the computers' moves.
    const store::BackgroundWrites background;
    std::unique_lock lock(work_mutex_);
    while (!stopping_) {
        // A fired timer goes back in its match's own write, with no claim after it, so the
        // claims come when due, work queued or not.
        if (!claiming_ && (claim_asked_ || std::chrono::steady_clock::now() >= claim_at_)) {
            claim_asked_ = false;
            claiming_ = true;
            lock.unlock();
            claim();
            lock.lock();
            claiming_ = false;
        }
        if (!chores_.empty()) {
            auto chore = std::move(chores_.front());
            chores_.pop_front();
            ++busy_;
            lock.unlock();
            chore();
            lock.lock();
            --busy_;
            continue;
        }
        if (queue_.empty()) {
            // One idle worker waits for the next claim's time; the others wait to be woken for
            // work, so that time wakes one. While another claims, it is the one to wake the rest
            // if it finds work.
            if (!claiming_ && claim_at_ < watched_until_) {
                const auto until = claim_at_;
                watched_until_ = until;
                work_changed_.wait_until(lock, until);
                if (watched_until_ == until) watched_until_ = kUnwatched;
            } else {
                work_changed_.wait_for(lock, std::chrono::milliseconds(1000));
            }
            continue;
        }
        store::TimerRow timer = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        const bool again = fire(timer);
        lock.lock();
        // More to do at once, or claimed again meanwhile: to the back of the line, still held.
        if (auto it = claimed_again_.find(timer.name); it != claimed_again_.end()) {
            if (!stopping_) queue_.push_back(std::move(it->second));
            else queued_.erase(timer.name);
            claimed_again_.erase(it);
        } else if (again && !stopping_) {
            queue_.push_back(std::move(timer));
        } else {
            queued_.erase(timer.name);
        }
        --busy_;
        // A timer queued meanwhile woke a worker of its own; one put back is this one's next.
        if (queue_.empty() && busy_ == 0) quiet_.notify_all();
    }
}

TimerHook Timers::timer_hook(std::string_view name) {
    std::lock_guard lock(hook_mutex_);
    for (const auto& [prefix, hook] : hooks_)
        if (name.starts_with(prefix)) return hook;
    return {};
}

// Another part's timer: fired by its hook, then handed back with its next due time.
void Timers::fire_hooked(const store::TimerRow& timer, const TimerHook& hook) {
    std::optional<std::int64_t> next;
    try {
        next = hook(timer);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "the timer {} could not be fired: {}", timer.name, e.what());
        next = now_ms() + 1000;
    }
    claim(&timer, next);
}

bool Timers::fire(const store::TimerRow& timer) {
    if (!timer.name.starts_with(kTimerPrefix)) {
        if (const auto hook = timer_hook(timer.name)) {
            fire_hooked(timer, hook);
            return false;
        }
    }
    return fire_(timer);
}

// While the runner runs: the keeper's write, well before the leases end.
void Timers::keep() {
    auto renewed = std::chrono::steady_clock::now();
    std::unique_lock lock(work_mutex_);
    while (!stopping_) {
        keeper_woken_.wait_for(lock, std::chrono::milliseconds(250));
        if (stopping_) break;
        // A renewal a second is plenty against the lease.
        if (std::chrono::steady_clock::now() - renewed < std::chrono::seconds(1)) continue;
        renewed = std::chrono::steady_clock::now();
        lock.unlock();
        keep_();
        lock.lock();
    }
}

void Timers::start(unsigned workers) {
    std::lock_guard lock(work_mutex_);
    if (!threads_.empty()) return;
    stopping_ = false;
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    keeper_ = std::thread([this] { keep(); });
}

bool Timers::stop() {
    {
        std::lock_guard lock(work_mutex_);
        stopping_ = true;
    }
    work_changed_.notify_all();
    keeper_woken_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    const bool ran = !threads_.empty();
    threads_.clear();
    if (keeper_.joinable()) keeper_.join();
    std::lock_guard lock(work_mutex_);
    queue_.clear();
    chores_.clear();
    queued_.clear();
    claimed_again_.clear();
    return ran;
}

void Timers::take(std::vector<store::TimerRow> got) {
    if (got.empty()) return;
    std::lock_guard lock(work_mutex_);
    enqueue_all(std::move(got));
}

void Timers::expect(std::optional<std::int64_t> due) {
    if (!due) return;
    const auto at = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(std::clamp<std::int64_t>(*due - now_ms(), 1, 1000));
    {
        std::lock_guard lock(work_mutex_);
        if (at >= claim_at_) return;
        claim_at_ = at;
    }
    // An idle worker woken finds the claim's time earlier than the one watched, and watches it.
    work_changed_.notify_one();
}

bool Timers::post(std::function<void()> chore) {
    {
        std::lock_guard lock(work_mutex_);
        if (threads_.empty() || stopping_) return false;
        chores_.push_back(std::move(chore));
    }
    work_changed_.notify_one();
    return true;
}

void Timers::on_timer(std::string prefix, TimerHook hook) {
    std::lock_guard lock(hook_mutex_);
    hooks_.emplace_back(std::move(prefix), std::move(hook));
}

bool Timers::settle(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(work_mutex_);
    for (;;) {
        if (queue_.empty() && chores_.empty() && busy_ == 0 && !claiming_) {
            lock.unlock();
            std::optional<std::int64_t> next;
            {
                auto tx = store_.begin(store::Mode::Read);
                next = tx->next_timer_at();
            }
            lock.lock();
            const bool due = next && *next <= now_ms();
            if (!due && queue_.empty() && chores_.empty() && busy_ == 0 && !claiming_) {
                // What the workers wrote is heard too.
                lock.unlock();
                store_.await_deferred();
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        claim_asked_ = true;
        work_changed_.notify_all();
        quiet_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

}  // namespace zorv_server::matches::running

#pragma once
// Requests' writes that come while another request writes wait in line, and the thread writing
// writes theirs after its own, each in a transaction of its own, within the turn it holds; each
// waiting thread, told once the writer has let the turn go, then waits for its own commit's
// sync. Handed from thread to thread, the turn waited for the next thread to be woken and given a
// core, which on a busy machine took half as long as the write itself, and the writer stood idle
// meanwhile.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "store/write_turns.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

class QueuedWrites {
public:
    // Writes one write in the turn the calling thread holds, leaving its sync owed: the ticket
    // the sync is waited for by.
    using WriteOne = std::function<std::uint64_t(Mode, WriteWork)>;

    // A thread writes at most `most` writes, its own first, before the next in line takes over.
    QueuedWrites(WriteTurns& turns, WriteOne write_one, std::size_t most = 8)
        : turns_(turns), write_one_(std::move(write_one)), most_(most) {}

    // Writes `work`, on this thread or the one writing; the ticket of its commit, whose sync
    // the caller waits for. What `work` or its commit throws comes out here.
    std::uint64_t write(Mode mode, WriteWork work) {
        Job job(mode, work);
        std::unique_lock lock(mutex_);
        queue_.push_back(&job);
        if (writing_) {
            job.changed.wait(lock, [&] { return job.state != State::Waiting; });
        } else {
            writing_ = true;
            job.state = State::Writes;
        }
        if (job.state == State::Writes) {
            lock.unlock();
            write_queue(job);
        }
        if (job.error) std::rethrow_exception(job.error);
        return job.ticket;
    }

    // The writes in line, not yet begun.
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    enum class State : std::uint8_t { Waiting, Writes, Written };
    struct Job {
        Job(Mode m, WriteWork w) : mode(m), work(w) {}
        Mode mode;
        WriteWork work;
        State state = State::Waiting;
        std::uint64_t ticket = 0;
        std::exception_ptr error;
        std::condition_variable changed;
    };

    // The writer's part: `own` heads the line.
    void write_queue(Job& own) {
        HeldTurn turn;
        try {
            turn.take(turns_);
        } catch (...) {
            own.error = std::current_exception();
            std::lock_guard lock(mutex_);
            queue_.pop_front();
            own.state = State::Written;
            hand_on();
            return;
        }
        std::size_t written = 0;
        std::unique_lock lock(mutex_);
        done_.clear();
        while (!queue_.empty() && written < most_) {
            Job* job = queue_.front();
            if (written > 0 && !turns_.go_on()) break;
            queue_.pop_front();
            lock.unlock();
            try {
                job->ticket = write_one_(job->mode, job->work);
            } catch (...) {
                job->error = std::current_exception();
            }
            ++written;
            lock.lock();
            if (job == &own)
                job->state = State::Written;
            else
                done_.push_back(job);
        }
        lock.unlock();
        turn.leave();
        lock.lock();
        // Told once the turn is let go: a thread woken meanwhile would take the holder's core
        // while every writer waits. Under the lock: its thread cannot end the job before this
        // returns.
        for (Job* job : done_) {
            job->state = State::Written;
            job->changed.notify_one();
        }
        hand_on();
    }

    // Under the lock: the line goes to its first, or nobody writes it.
    void hand_on() {
        if (queue_.empty()) {
            writing_ = false;
            return;
        }
        Job* next = queue_.front();
        next->state = State::Writes;
        next->changed.notify_one();
    }

    WriteTurns& turns_;
    const WriteOne write_one_;
    const std::size_t most_;
    std::mutex mutex_;
    std::deque<Job*> queue_;
    bool writing_ = false;  // a thread writes the line, or is woken to
    // Others' jobs the writing thread wrote, told once it has let the turn go; kept from turn
    // to turn, only ever the one writing thread's.
    std::vector<Job*> done_;
};

}  // namespace zorv_server::store

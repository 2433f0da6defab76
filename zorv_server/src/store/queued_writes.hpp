#pragma once
// Requests' writes that come while another request writes wait in line, and the thread writing
// writes theirs after its own, within the turn it holds: each in a part of the turn's one
// transaction, undone alone when it fails, and all of them committed together. Each waiting
// thread, told once the writer has let the turn go, then waits for that commit's sync. Handed
// from thread to thread, the turn waited for the next thread to be woken and given a core, which
// on a busy machine took half as long as the write itself, and the writer stood idle meanwhile.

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

// A write's failure that undid every write of the turn before it, not its own part alone.
struct TurnUndone {
    std::exception_ptr cause;
};

class QueuedWrites {
public:
    // Writes one write in the turn the calling thread holds, in the turn's transaction; what it
    // throws undid that write alone, or, thrown as TurnUndone, the turn's writes before it too.
    using WriteOne = std::function<void(Mode, WriteWork)>;
    // Commits the turn's writes, the turn still held: the ticket their sync is waited for by.
    // What it throws, every write it was to keep meets.
    using CommitTurn = std::function<std::uint64_t()>;

    // A thread writes at most `most` writes, its own first, before the next in line takes over.
    QueuedWrites(WriteTurns& turns, WriteOne write_one, CommitTurn commit, std::size_t most = 8)
        : turns_(turns), write_one_(std::move(write_one)), commit_(std::move(commit)), most_(most) {}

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
        kept_.clear();
        while (!queue_.empty() && written < most_) {
            Job* job = queue_.front();
            if (written > 0 && !turns_.go_on()) break;
            queue_.pop_front();
            lock.unlock();
            try {
                write_one_(job->mode, job->work);
                kept_.push_back(job);
            } catch (const TurnUndone& undone) {
                job->error = undone.cause;
                for (Job* before : kept_) before->error = undone.cause;
                kept_.clear();
            } catch (...) {
                job->error = std::current_exception();
            }
            ++written;
            lock.lock();
            if (job != &own) done_.push_back(job);
        }
        lock.unlock();
        try {
            const std::uint64_t ticket = commit_();
            for (Job* job : kept_) job->ticket = ticket;
        } catch (...) {
            for (Job* job : kept_) job->error = std::current_exception();
        }
        turn.leave();
        lock.lock();
        own.state = State::Written;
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
    const CommitTurn commit_;
    const std::size_t most_;
    std::mutex mutex_;
    std::deque<Job*> queue_;
    bool writing_ = false;  // a thread writes the line, or is woken to
    // Others' jobs the writing thread wrote, told once it has let the turn go, and the jobs its
    // commit is to keep; kept from turn to turn, only ever the one writing thread's.
    std::vector<Job*> done_, kept_;
};

}  // namespace zorv_server::store

#pragma once
// A connection out of a backend's pool for one transaction, given back when it ends; the pool
// closes one that is not fit for the next caller. Transactions hold the pool too, so one that
// outlives its Store still has somewhere to return its connection.

#include <memory>
#include <utility>

namespace zorv_server::store {

template <class Pool>
class Lease {
public:
    explicit Lease(std::shared_ptr<Pool> pool) : pool_(std::move(pool)), connection_(pool_->take()) {}
    // For a pool that keeps its writers' connections apart from its readers'.
    Lease(std::shared_ptr<Pool> pool, bool writes)
        : pool_(std::move(pool)), writes_(writes), connection_(pool_->take(writes)) {}
    ~Lease() { give_back(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    auto& operator*() const { return *connection_; }
    // Before the lease ends; nothing is left to use then.
    void give_back() {
        if (connection_ == nullptr) return;
        if constexpr (requires { pool_->give_back(std::move(connection_), writes_); })
            pool_->give_back(std::move(connection_), writes_);
        else
            pool_->give_back(std::move(connection_));
    }
    // Swaps a connection found dead for a new one. The idle ones most likely died with it
    // (the database restarted), so they go too.
    void renew() {
        pool_->give_back(std::move(connection_));
        pool_->drop_idle();
        connection_ = pool_->take();
    }

private:
    std::shared_ptr<Pool> pool_;
    bool writes_ = false;
    decltype(std::declval<Pool&>().take()) connection_;
};

}  // namespace zorv_server::store

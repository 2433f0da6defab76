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
    ~Lease() {
        if (connection_ != nullptr) pool_->give_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    auto& operator*() const { return *connection_; }
    // Swaps a connection found dead for a new one. The idle ones most likely died with it
    // (the database restarted), so they go too.
    void renew() {
        pool_->give_back(std::move(connection_));
        pool_->drop_idle();
        connection_ = pool_->take();
    }

private:
    std::shared_ptr<Pool> pool_;
    decltype(std::declval<Pool&>().take()) connection_;
};

}  // namespace zorv_server::store

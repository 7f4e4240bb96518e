// Where a request gets its store. A lease lends one connection to one thread for as long as it is
// held: a thread's own SQLite connection, or one of a fixed number of PostgreSQL connections.
#pragma once

#include <utility>

#include "store/store.h"

namespace pimlow::server {

class StorePool {
public:
    class Lease {
    public:
        Lease(StorePool& pool, Store& store, int slot) : pool_(&pool), store_(&store), slot_(slot) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)), store_(other.store_), slot_(other.slot_) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool_ != nullptr) pool_->giveBack(slot_);
        }
        Store* operator->() const { return store_; }
        Store& operator*() const { return *store_; }

    private:
        StorePool* pool_;
        Store* store_;
        int slot_;
    };

    StorePool() = default;
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;
    virtual ~StorePool() = default;

    // A store for this thread until the lease ends, whose waits for the database end at `deadline`;
    // a StoreFailure (busy) when no connection is free by then, or when none can be opened.
    virtual Lease lease(Deadline deadline) = 0;
    // How many threads may do database work at once without waiting for a connection.
    virtual int connections() const = 0;

protected:
    virtual void giveBack(int slot) = 0;
};

}  // namespace pimlow::server

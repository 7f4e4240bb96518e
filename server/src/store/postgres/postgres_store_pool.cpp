/*
 * Lends a fixed set of PostgresStore objects by slot index: lease() takes a free slot under the
 * mutex, and giveBack() returns one and wakes one waiter. Slots are reused last-in first-out.
 */
#include "store/postgres/postgres_store_pool.h"

namespace pimlow::server {

PostgresStorePool::PostgresStorePool(PostgresAddress address, int size) : address_(std::move(address)) {
    for (int i = 0; i < size; ++i) {
        stores_.push_back(std::make_unique<PostgresStore>(address_));
        free_.push_back(i);
    }
}

StorePool::Lease PostgresStorePool::lease(Deadline deadline) {
    std::unique_lock lock(mutex_);
    if (!returned_.wait_until(lock, deadline, [&] { return !free_.empty(); })) {
        throw StoreFailure(StorageCause::Busy, "every database connection stayed in use");
    }
    const int slot = free_.back();
    free_.pop_back();
    PostgresStore& store = *stores_[static_cast<std::size_t>(slot)];
    // The leased store keeps the caller's deadline for the work done under this lease.
    store.setDeadline(deadline);
    return Lease(*this, store, slot);
}

void PostgresStorePool::giveBack(int slot) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(slot);
    }
    returned_.notify_one();
}

}  // namespace pimlow::server

#include "store/sqlite/sqlite_store_pool.h"

#include "store/sqlite/sqlite_errors.h"

namespace pimlow::server {

SqliteStore& SqliteStorePool::forThisThread() {
    const auto thread = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        if (auto it = stores_.find(thread); it != stores_.end()) return *it->second;
    }
    // Opened outside the lock: opening may wait for another server's write lock.
    auto store = std::make_unique<SqliteStore>(file_);
    std::lock_guard lock(mutex_);
    return *(stores_[thread] = std::move(store));
}

StorePool::Lease SqliteStorePool::lease(Deadline deadline) {
    try {
        SqliteStore& store = forThisThread();
        store.setDeadline(deadline);
        return Lease(*this, store, 0);
    } catch (const StoreFailure&) {
        throw;
    } catch (const SQLite::Exception& e) {
        throw sqliteFailure(e);
    } catch (const std::exception& e) {
        // The folder or the file could not be prepared: to its callers, the database cannot be opened.
        throw StoreFailure(StorageCause::CannotOpen, e.what());
    }
}

}  // namespace pimlow::server

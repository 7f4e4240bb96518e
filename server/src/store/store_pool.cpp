#include "store/store_pool.h"

#include <sqlite3.h>

namespace pimlow::server {

SqliteStore& SqliteStorePool::forThisThread() {
    const auto thread = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        if (auto it = stores_.find(thread); it != stores_.end()) return *it->second;
    }
    // Opened outside the lock: opening may wait for another server's write lock.
    std::unique_ptr<SqliteStore> store;
    try {
        store = std::make_unique<SqliteStore>(file_);
    } catch (const SQLite::Exception&) {
        throw;
    } catch (const std::exception& e) {
        // The folder or the file could not be prepared: to its callers, the database cannot be opened.
        throw SQLite::Exception(e.what(), SQLITE_CANTOPEN);
    }
    std::lock_guard lock(mutex_);
    return *(stores_[thread] = std::move(store));
}

}  // namespace pimlow::server

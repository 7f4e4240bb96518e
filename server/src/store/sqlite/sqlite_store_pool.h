// One SQLite connection per worker thread (a connection must not be shared between threads), owned
// by its pool: a second pool on another file never lends its connections, and closing the pool
// closes them all, the last one checkpointing the WAL away.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "store/sqlite/sqlite_store.h"
#include "store/store_pool.h"

namespace pimlow::server {

class SqliteStorePool final : public StorePool {
public:
    explicit SqliteStorePool(std::filesystem::path file) : file_(std::move(file)) {}

    // Opened on a thread's first call; whatever fails to open it is thrown as it comes.
    SqliteStore& forThisThread();
    // This thread's connection; one that cannot be opened is a StoreFailure.
    Lease lease(Deadline deadline) override;
    int connections() const override { return 4; }

private:
    void giveBack(int) override {}

    std::filesystem::path file_;
    std::mutex mutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<SqliteStore>> stores_;
};

}  // namespace pimlow::server

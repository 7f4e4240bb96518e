// Where a request gets its store. A lease lends one connection to one thread for as long as it is
// held: a thread's own SQLite connection, or one of a fixed number of PostgreSQL connections.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "store/sqlite/sqlite_store.h"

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

    // A store for this thread until the lease ends. Failures are thrown as the store throws them.
    virtual Lease lease() = 0;
    // How many threads may do database work at once without waiting for a connection.
    virtual int connections() const = 0;

protected:
    virtual void giveBack(int slot) = 0;
};

// One SQLite connection per worker thread (a connection must not be shared between threads),
// owned by its pool: a second pool on another file never lends its connections, and closing the
// pool closes them all, the last one checkpointing the WAL away.
class SqliteStorePool final : public StorePool {
public:
    explicit SqliteStorePool(std::filesystem::path file) : file_(std::move(file)) {}

    // Opened on a thread's first call. Whatever fails to open it is thrown as a SQLite::Exception.
    SqliteStore& forThisThread();
    Lease lease() override { return Lease(*this, forThisThread(), 0); }
    int connections() const override { return 4; }

private:
    void giveBack(int) override {}

    std::filesystem::path file_;
    std::mutex mutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<SqliteStore>> stores_;
};

}  // namespace pimlow::server

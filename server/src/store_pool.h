// One SQLite connection per worker thread (a connection must not be shared between threads),
// owned by its pool: a second pool on another file never lends its connections, and closing the
// pool closes them all, the last one checkpointing the WAL away.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "store.h"

namespace pimlow::server {

class StorePool {
public:
    explicit StorePool(std::filesystem::path file) : file_(std::move(file)) {}
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;

    // Opened on a thread's first call. Whatever fails to open it is thrown as a SQLite::Exception.
    Store& forThisThread();

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<Store>> stores_;
};

}  // namespace pimlow::server

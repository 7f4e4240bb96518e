#include "store/storage_faults.h"

#include <spdlog/spdlog.h>

#include <chrono>

namespace pimlow::server {

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StorageFault storageFault(StorageCause cause) {
    switch (cause) {
        case StorageCause::Unreachable: return {503, "The database cannot be reached. Try again in a moment."};
        case StorageCause::InDoubt:
            return {503, "The database stopped answering before it confirmed the change. Try again in a moment."};
        case StorageCause::Busy: return {503, "The database is busy. Try again in a moment."};
        case StorageCause::DiskFull:
            return {507, "The disk is full, so nothing was saved. Free some space and try again."};
        case StorageCause::ReadOnly: return {503, "The database is read-only, so nothing was saved."};
        case StorageCause::Damaged: return {500, "The database file is damaged."};
        case StorageCause::DiskError: return {500, "The disk holding the database could not be read or written."};
        case StorageCause::CannotOpen: return {500, "The database file cannot be opened."};
        case StorageCause::Unexpected: break;
    }
    return {500, "The database failed unexpectedly."};
}

HttpResponse StorageHealth::failed(const StoreFailure& failure) {
    const StorageFault fault = storageFault(failure.cause());
    // A connection that broke during a commit is the same outage as the ones that broke before it.
    const StorageCause logged = failure.cause() == StorageCause::InDoubt ? StorageCause::Unreachable : failure.cause();
    if (log_.report(logged, steadyMs())) spdlog::error("database: {} ({})", fault.message, failure.what());
    return errorResponse(fault.status, fault.message);
}

void StorageHealth::served() {
    log_.served(steadyMs());
}

bool FaultLog::report(StorageCause cause, std::int64_t nowMs) {
    lastFailureMs_.store(nowMs, std::memory_order_relaxed);
    return reported_.exchange(static_cast<int>(cause), std::memory_order_relaxed) != static_cast<int>(cause);
}

void FaultLog::served(std::int64_t nowMs) {
    if (reported_.load(std::memory_order_relaxed) == 0) return;
    if (nowMs - lastFailureMs_.load(std::memory_order_relaxed) >= kQuietMs)
        reported_.store(0, std::memory_order_relaxed);
}

}  // namespace pimlow::server

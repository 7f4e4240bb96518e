#include "store/storage_faults.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>

namespace pimlow::server {

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StorageFault storageFault(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_FULL: return {507, "The disk is full, so nothing was saved. Free some space and try again."};
        case SQLITE_READONLY: return {503, "The database is read-only, so nothing was saved."};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return {500, "The database file is damaged."};
        case SQLITE_IOERR: return {500, "The disk holding the database could not be read or written."};
        case SQLITE_CANTOPEN: return {500, "The database file cannot be opened."};
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return {503, "The database is busy. Try again in a moment."};
        default: return {500, "The database failed unexpectedly."};
    }
}

StorageFault storageFault(StorageCause cause) {
    switch (cause) {
        case StorageCause::Unreachable: return {503, "The database cannot be reached. Try again in a moment."};
        case StorageCause::InDoubt:
            return {503, "The database stopped answering before it confirmed the change. Try again in a moment."};
        case StorageCause::Busy: return storageFault(SQLITE_BUSY);
        case StorageCause::DiskFull: return storageFault(SQLITE_FULL);
        case StorageCause::ReadOnly: return storageFault(SQLITE_READONLY);
        case StorageCause::Unexpected: break;
    }
    return storageFault(SQLITE_INTERNAL);
}

HttpResponse StorageHealth::failed(int resultCode, std::string_view detail) {
    // | 0x100: never 0, which stands for "none reported"
    return failed(storageFault(resultCode), (resultCode & 0xff) | 0x100, detail);
}

HttpResponse StorageHealth::failed(const StorageFault& fault, int cause, std::string_view detail) {
    if (log_.report(cause, steadyMs())) spdlog::error("database: {} ({})", fault.message, detail);
    return errorResponse(fault.status, fault.message);
}

void StorageHealth::served() {
    if (const auto outageMs = log_.served(steadyMs())) {
        spdlog::info("database: back, requests are served again ({} s after the first failure)",
                     (*outageMs + 500) / 1000);
    }
}

bool FaultLog::report(int cause, std::int64_t nowMs) {
    lastFailureMs_.store(nowMs, std::memory_order_relaxed);
    const int before = reported_.exchange(cause, std::memory_order_relaxed);
    if (before == 0) firstFailureMs_.store(nowMs, std::memory_order_relaxed);
    return before != cause;
}

std::optional<std::int64_t> FaultLog::served(std::int64_t nowMs) {
    if (reported_.load(std::memory_order_relaxed) == 0) return std::nullopt;
    if (nowMs - lastFailureMs_.load(std::memory_order_relaxed) < kQuietMs) return std::nullopt;
    // Of requests served at once, the one that clears the outage says it ended.
    if (reported_.exchange(0, std::memory_order_relaxed) == 0) return std::nullopt;
    return nowMs - firstFailureMs_.load(std::memory_order_relaxed);
}

}  // namespace pimlow::server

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
        case SQLITE_FULL:
            return {507, "The disk is full, so nothing was saved. Free some space and try again.",
                    "serverErrorDiskFull"};
        case SQLITE_READONLY:
            return {503, "The database is read-only, so nothing was saved.", "serverErrorDatabaseReadOnly"};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return {500, "The database file is damaged.", "serverErrorDatabaseDamaged"};
        case SQLITE_IOERR:
            return {500, "The disk holding the database could not be read or written.", "serverErrorDiskFailed"};
        case SQLITE_CANTOPEN: return {500, "The database file cannot be opened.", "serverErrorDatabaseNotOpened"};
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return {503, "The database is busy. Try again in a moment.", "serverErrorDatabaseBusy"};
        default: return {500, "The database failed unexpectedly.", "serverErrorDatabaseFailed"};
    }
}

StorageFault storageFault(StorageCause cause) {
    switch (cause) {
        case StorageCause::Unreachable:
            return {503, "The database cannot be reached. Try again in a moment.", "serverErrorDatabaseUnreachable"};
        case StorageCause::InDoubt:
            return {503, "The database stopped answering before it confirmed the change. Try again in a moment.",
                    "serverErrorDatabaseInDoubt"};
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
    return errorResponse(fault.status, fault.message, fault.code);
}

void StorageHealth::served() {
    log_.served(steadyMs());
}

bool FaultLog::report(int cause, std::int64_t nowMs) {
    lastFailureMs_.store(nowMs, std::memory_order_relaxed);
    return reported_.exchange(cause, std::memory_order_relaxed) != cause;
}

void FaultLog::served(std::int64_t nowMs) {
    if (reported_.load(std::memory_order_relaxed) == 0) return;
    if (nowMs - lastFailureMs_.load(std::memory_order_relaxed) >= kQuietMs)
        reported_.store(0, std::memory_order_relaxed);
}

}  // namespace pimlow::server

#include "storage_faults.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace pimlow::server {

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

HttpResponse StorageHealth::failed(int resultCode, std::string_view detail) {
    const StorageFault fault = storageFault(resultCode);
    const int cause = (resultCode & 0xff) | 0x100;  // never 0, which stands for "none reported"
    if (reported_.exchange(cause, std::memory_order_relaxed) != cause) {
        spdlog::error("database: {} ({})", fault.message, detail);
    }
    return errorResponse(fault.status, fault.message);
}

}  // namespace pimlow::server

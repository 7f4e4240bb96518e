/*
 * Turns SQLite result codes and SQLiteCpp exceptions into the stores' StorageCause and
 * StoreFailure, so callers see one kind of failure.
 */
#include "store/sqlite/sqlite_errors.h"

#include <sqlite3.h>

namespace pimlow::server {

StorageCause sqliteCause(int resultCode) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ (266) & 0xff is 10,
    // SQLITE_IOERR.
    switch (resultCode & 0xff) {
        case SQLITE_FULL: return StorageCause::DiskFull;
        case SQLITE_READONLY: return StorageCause::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return StorageCause::Damaged;
        case SQLITE_IOERR: return StorageCause::DiskError;
        case SQLITE_CANTOPEN: return StorageCause::CannotOpen;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StorageCause::Busy;
        default: return StorageCause::Unexpected;
    }
}

StoreFailure sqliteFailure(const SQLite::Exception& error) {
    // The exception's message is kept as the failure's text.
    return StoreFailure(sqliteCause(error.getErrorCode()), error.what());
}

}  // namespace pimlow::server

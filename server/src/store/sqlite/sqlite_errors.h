// SQLite's errors in the stores' one failure language.
#pragma once

#include <SQLiteCpp/Exception.h>

#include "store/storage_faults.h"

namespace pimlow::server {

// By SQLite's result code; an extended code is read by its primary code.
StorageCause sqliteCause(int resultCode);
StoreFailure sqliteFailure(const SQLite::Exception& error);

}  // namespace pimlow::server

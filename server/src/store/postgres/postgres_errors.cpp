#include "store/postgres/postgres_errors.h"

#include <string_view>

namespace pimlow::server {

StorageCause sqlstateCause(const std::string& sqlstate) {
    const std::string_view code = sqlstate;
    if (code.substr(0, 2) == "08" || code.substr(0, 3) == "57P" || code == "53300") return StorageCause::Unreachable;
    // Serialization failure and deadlock (what remains after the tries), a statement cancelled by
    // statement_timeout, a lock not available.
    if (code == "40001" || code == "40P01" || code == "57014" || code == "55P03") return StorageCause::Busy;
    if (code == "53100") return StorageCause::DiskFull;
    if (code == "25006") return StorageCause::ReadOnly;
    return StorageCause::Unexpected;
}

StoreFailure postgresFailure(StorageCause cause, const PostgresAddress& address, const std::exception& error) {
    return StoreFailure(cause, address.redacted(error.what()));
}

}  // namespace pimlow::server

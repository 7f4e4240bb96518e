// PostgreSQL's failures in the stores' one failure language.
#pragma once

#include <exception>
#include <string>

#include "store/postgres/postgres_address.h"
#include "store/storage_faults.h"

namespace pimlow::server {

// By SQLSTATE: the connection, not the request, failed (connection exceptions 08, operator
// intervention such as a shutdown 57P, too many connections 53300); conflicts that went on, a lock or
// a statement that outlasted the wait; a full disk; a read-only database; anything else.
StorageCause sqlstateCause(const std::string& sqlstate);

// A failure of `cause` whose detail, for the log, never holds the address's password.
StoreFailure postgresFailure(StorageCause cause, const PostgresAddress& address, const std::exception& error);

}  // namespace pimlow::server

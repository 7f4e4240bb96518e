// The PostgreSQL store's schema: the same steps as the SQLite store's, each in this dialect.
#pragma once

#include <pqxx/connection>

namespace pimlow::server {

// Brings the schema up to date in one transaction, under a lock that a second server starting at the
// same time waits for, and makes the name forms again when the ICU data they come from has changed.
// A database that holds other tables, or that a newer Pimlow has written, is refused with a
// StoreRefusal and left untouched.
void migratePostgres(pqxx::connection& connection);

}  // namespace pimlow::server

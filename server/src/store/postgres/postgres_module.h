// The PostgreSQL store is a module of its own, modules/pimlow-postgres-store.so beside pimlow-server (in
// the package and in the build tree alike), loaded only when DATABASE_URL asks for it: the desktop's server
// never maps libpq, libpqxx and what they need (TLS, Kerberos, LDAP). The module takes the server's own
// code (the store's shared rules, the core) from the server, which exports it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "store/postgres/postgres_address.h"
#include "store/store_pool.h"

namespace pimlow::server {

// What the module offers the server.
struct PostgresModule {
    const char* serverVersion;  // of the build it belongs to
    std::variant<PostgresAddress, std::string> (*readAddress)(const std::string& text);
    // Brings the schema up to date; StoreFailure or StoreRefusal when it cannot.
    void (*prepareDatabase)(const PostgresAddress& address);
    std::unique_ptr<StorePool> (*openPool)(const PostgresAddress& address, int connections);
};

// In a folder of its own: a shared object right in a folder of /usr/lib would make the package run
// ldconfig for a library nothing else links.
inline constexpr const char* kPostgresModuleFile = "modules/pimlow-postgres-store.so";
// The module's one exported function, which returns its PostgresModule.
inline constexpr const char* kPostgresModuleEntry = "pimlow_postgres_module";

// The module beside `directory` (the server's own), loaded once and kept for the life of the process;
// why it cannot be used, otherwise.
std::variant<const PostgresModule*, std::string> loadPostgresModule(const std::filesystem::path& directory);

}  // namespace pimlow::server

// The PostgreSQL module's entry: the one name the server looks up in it.
#include "store/postgres/postgres_module.h"

#include "store/postgres/postgres_store.h"
#include "store/postgres/postgres_store_pool.h"

namespace pimlow::server {
namespace {

std::unique_ptr<StorePool> openPool(const PostgresAddress& address, int connections) {
    return std::make_unique<PostgresStorePool>(address, connections);
}

const PostgresModule kModule{PIMLOW_VERSION, &readPostgresAddress, &PostgresStore::prepareDatabase, &openPool};

}  // namespace
}  // namespace pimlow::server

extern "C" __attribute__((visibility("default"))) const pimlow::server::PostgresModule* pimlow_postgres_module() {
    return &pimlow::server::kModule;
}

// A fixed number of PostgreSQL connections (DATABASE_POOL), each lent to one thread at a time; a
// request that finds them all lent waits until its deadline for one, then is refused as busy.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "store/postgres/postgres_address.h"
#include "store/postgres/postgres_store.h"
#include "store/store_pool.h"

namespace pimlow::server {

class PostgresStorePool final : public StorePool {
public:
    PostgresStorePool(PostgresAddress address, int size);

    Lease lease(Deadline deadline) override;
    int connections() const override { return static_cast<int>(stores_.size()); }

private:
    void giveBack(int slot) override;

    PostgresAddress address_;
    std::vector<std::unique_ptr<PostgresStore>> stores_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<int> free_;
};

}  // namespace pimlow::server

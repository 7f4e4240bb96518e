// The PostgreSQL store's guard queries (guard_store.h): throttle states, counted on the database's
// clock so that servers whose clocks differ count alike, and the pace of results.
#include <algorithm>
#include <numeric>
#include <pqxx/pqxx>

#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

ThrottleState stateOf(const pqxx::row& row) {
    return {row[0].as<double>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>()};
}

}  // namespace

// Each key's row is locked until the request's transaction ends, so that servers stepping the same
// keys at once take turns.
ThrottleUpdate PostgresStore::stepThrottles(const std::vector<std::pair<std::string, ThrottleStep>>& keys,
                                            bool unlessLocked) {
    pqxx::transaction_base& tx = open();
    ThrottleUpdate update{false, std::vector<ThrottleState>(keys.size()),
                          tx.exec_prepared1("database_now_ms")[0].as<std::int64_t>()};
    // Locked in one order by every server, so that two stepping the same keys never wait for each other.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].first < keys[b].first; });
    bool locked = false;
    for (std::size_t i : order) {
        tx.exec_prepared("throttle_row", keys[i].first);
        update.before[i] = stateOf(tx.exec_prepared1("lock_throttle", keys[i].first));
        locked = locked || update.before[i].lockedUntilMs > update.nowMs;
    }
    if (unlessLocked && locked) return update;
    for (std::size_t i : order) {
        const ThrottleState state = keys[i].second(update.before[i], update.nowMs);
        tx.exec_prepared("set_throttle", keys[i].first, state.count, state.lockedUntilMs, state.lastFailureMs);
    }
    tx.exec_prepared("purge_throttles", update.nowMs - kThrottleMemoryMs, update.nowMs);
    update.stepped = true;
    return update;
}

void PostgresStore::forgetThrottle(const std::string& key) {
    open().exec_prepared("forget_throttle", key);
}

std::optional<std::int64_t> PostgresStore::nthNewestResultAt(std::int64_t userId, int nth) {
    const pqxx::result row = open().exec_prepared("nth_newest_result", userId, std::max(nth, 1) - 1);
    if (row.empty()) return std::nullopt;
    return row[0][0].as<std::int64_t>();
}

}  // namespace pimlow::server

// The PostgreSQL store's guard queries (guard_store.h): throttle states, counted on the database's
// clock so that servers whose clocks differ count alike, and the pace of results.
#include <algorithm>
#include <pqxx/pqxx>

#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

constexpr const char* kDatabaseNowMs = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";

ThrottleState stateOf(const pqxx::row& row) {
    return {row[0].as<double>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>()};
}

}  // namespace

const std::vector<std::pair<const char*, std::string>>& guardStatements() {
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"database_now_ms", std::string("SELECT ") + kDatabaseNowMs},
        // The row is made first, so that a server counting the same key at the same time waits for its lock.
        {"throttle_row",
         "INSERT INTO throttles (key, count, locked_until, last_failure_at) VALUES ($1, 0, 0, 0) "
         "ON CONFLICT (key) DO NOTHING"},
        {"lock_throttle", "SELECT count, locked_until, last_failure_at FROM throttles WHERE key = $1 FOR UPDATE"},
        {"set_throttle", "UPDATE throttles SET count = $2, locked_until = $3, last_failure_at = $4 WHERE key = $1"},
        {"purge_throttles", "DELETE FROM throttles WHERE last_failure_at < $1 AND locked_until < $2"},
        {"forget_throttle", "DELETE FROM throttles WHERE key = $1"},
        {"nth_newest_result", "SELECT created_at FROM results WHERE user_id = $1 ORDER BY id DESC LIMIT 1 OFFSET $2"},
    };
    return all;
}

ThrottleUpdate PostgresStore::stepThrottles(const std::vector<std::pair<std::string, ThrottleStep>>& keys,
                                            bool unlessLocked) {
    ThrottleUpdate update;
    transact([&](pqxx::transaction_base& tx) {
        update = {false, std::vector<ThrottleState>(keys.size()),
                  tx.exec_prepared1("database_now_ms")[0].as<std::int64_t>()};
        // Locked in one order by every server, so that two stepping the same keys never wait for each other.
        std::vector<std::size_t> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return keys[a].first < keys[b].first; });
        bool locked = false;
        for (std::size_t i : order) {
            tx.exec_prepared("throttle_row", keys[i].first);
            update.before[i] = stateOf(tx.exec_prepared1("lock_throttle", keys[i].first));
            locked = locked || update.before[i].lockedUntilMs > update.nowMs;
        }
        if (unlessLocked && locked) return;
        for (std::size_t i : order) {
            const ThrottleState state = keys[i].second(update.before[i], update.nowMs);
            tx.exec_prepared("set_throttle", keys[i].first, state.count, state.lockedUntilMs, state.lastFailureMs);
        }
        tx.exec_prepared("purge_throttles", update.nowMs - kThrottleMemoryMs, update.nowMs);
        update.stepped = true;
    });
    return update;
}

void PostgresStore::forgetThrottle(const std::string& key) {
    transact([&](pqxx::transaction_base& tx) { tx.exec_prepared("forget_throttle", key); });
}

std::optional<std::int64_t> PostgresStore::nthNewestResultAt(std::int64_t userId, int nth) {
    std::optional<std::int64_t> at;
    transact([&](pqxx::transaction_base& tx) {
        const pqxx::result row = tx.exec_prepared("nth_newest_result", userId, std::max(nth, 1) - 1);
        at = row.empty() ? std::nullopt : std::optional(row[0][0].as<std::int64_t>());
    });
    return at;
}

}  // namespace pimlow::server

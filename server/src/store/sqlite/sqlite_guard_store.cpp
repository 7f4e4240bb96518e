// The SQLite store's guard queries (guard_store.h): throttle states and the pace of results.
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>

#include "api/throttles.h"
#include "store/sqlite/sqlite_store.h"

namespace pimlow::server {

// In the request's write transaction, which every writer of this file waits for: the check and the
// step are one.
ThrottleUpdate SqliteStore::stepThrottles(const std::vector<std::pair<std::string, ThrottleStep>>& keys,
                                          bool unlessLocked) {
    ThrottleUpdate update{false, {}, wallClockMs()};
    bool locked = false;
    for (const auto& entry : keys) {
        auto read = statement("SELECT count, locked_until, last_failure_at FROM throttles WHERE key = ?");
        read->bind(1, entry.first);
        ThrottleState state;
        if (read->executeStep()) {
            state = {read->getColumn(0).getDouble(), read->getColumn(1).getInt64(), read->getColumn(2).getInt64()};
        }
        locked = locked || state.lockedUntilMs > update.nowMs;
        update.before.push_back(state);
    }
    if (unlessLocked && locked) return update;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const ThrottleState state = keys[i].second(update.before[i], update.nowMs);
        auto upsert = statement(
            "INSERT INTO throttles (key, count, locked_until, last_failure_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (key) DO UPDATE SET count = excluded.count, locked_until = excluded.locked_until, "
            "last_failure_at = excluded.last_failure_at");
        SQLite::bind(*upsert, keys[i].first, state.count, state.lockedUntilMs, state.lastFailureMs);
        upsert->exec();
    }
    // Keys that have been quiet for long go, so that the table never grows without bound.
    auto purge = statement("DELETE FROM throttles WHERE last_failure_at < ? AND locked_until < ?");
    SQLite::bind(*purge, update.nowMs - kThrottleMemoryMs, update.nowMs);
    purge->exec();
    update.stepped = true;
    return update;
}

void SqliteStore::forgetThrottle(const std::string& key) {
    auto forget = statement("DELETE FROM throttles WHERE key = ?");
    forget->bind(1, key);
    forget->exec();
}

std::optional<std::int64_t> SqliteStore::nthNewestResultAt(std::int64_t userId, int nth) {
    auto query = statement("SELECT created_at FROM results WHERE user_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?");
    SQLite::bind(*query, userId, std::max(nth, 1) - 1);
    if (!query->executeStep()) return std::nullopt;
    return query->getColumn(0).getInt64();
}

}  // namespace pimlow::server

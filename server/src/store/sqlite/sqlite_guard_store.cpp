// The SQLite store's guard queries (guard_store.h): throttle states and the pace of results.
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>

#include "api/throttles.h"
#include "store/sqlite/sqlite_store.h"

namespace pimlow::server {

ThrottleReading SqliteStore::readThrottles(const std::vector<std::string>& keys) {
    ThrottleReading reading{{}, wallClockMs()};
    auto query = statement("SELECT count, locked_until, last_failure_at FROM throttles WHERE key = ?");
    for (const std::string& key : keys) {
        query->tryReset();
        query->bind(1, key);
        ThrottleState state;
        if (query->executeStep()) {
            state = {query->getColumn(0).getDouble(), query->getColumn(1).getInt64(), query->getColumn(2).getInt64()};
        }
        reading.states.push_back(state);
    }
    return reading;
}

std::vector<ThrottleState> SqliteStore::countFailures(const std::vector<std::pair<std::string, ThrottleStep>>& keys) {
    std::vector<ThrottleState> after;
    writeTransaction([&] {
        const std::int64_t now = wallClockMs();
        const ThrottleReading before = readThrottles([&] {
            std::vector<std::string> names;
            for (const auto& entry : keys) names.push_back(entry.first);
            return names;
        }());
        auto upsert = statement(
            "INSERT INTO throttles (key, count, locked_until, last_failure_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (key) DO UPDATE SET count = excluded.count, locked_until = excluded.locked_until, "
            "last_failure_at = excluded.last_failure_at");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const ThrottleState state = keys[i].second(before.states[i], now);
            upsert->tryReset();
            SQLite::bind(*upsert, keys[i].first, state.count, state.lockedUntilMs, state.lastFailureMs);
            upsert->exec();
            after.push_back(state);
        }
        // Keys that have been quiet for long go, so that the table never grows without bound.
        auto purge = statement("DELETE FROM throttles WHERE last_failure_at < ? AND locked_until < ?");
        SQLite::bind(*purge, now - kThrottleMemoryMs, now);
        purge->exec();
        return true;
    });
    return after;
}

void SqliteStore::forgetThrottle(const std::string& key) {
    writeTransaction([&] {
        auto forget = statement("DELETE FROM throttles WHERE key = ?");
        forget->bind(1, key);
        forget->exec();
        return true;
    });
}

std::optional<std::int64_t> SqliteStore::nthNewestResultAt(std::int64_t userId, int nth) {
    auto query = statement("SELECT created_at FROM results WHERE user_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?");
    SQLite::bind(*query, userId, std::max(nth, 1) - 1);
    if (!query->executeStep()) return std::nullopt;
    return query->getColumn(0).getInt64();
}

}  // namespace pimlow::server

#include "store.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "pimlow/curriculum.h"
#include "pimlow/mastery.h"

namespace pimlow::server {
namespace {

// Each step moves the schema one version up; never edit a released step, add a new one.
constexpr std::array<const char*, 1> kMigrations{
    R"sql(
    CREATE TABLE users (
      id INTEGER PRIMARY KEY,
      username TEXT NOT NULL,
      username_key TEXT NOT NULL UNIQUE,
      password_hash TEXT NOT NULL,
      created_at INTEGER NOT NULL
    );
    CREATE TABLE sessions (
      token_hash TEXT PRIMARY KEY,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      expires_at INTEGER NOT NULL
    ) WITHOUT ROWID;
    CREATE TABLE account_settings (
      user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
      default_level INTEGER NOT NULL,
      iterations_per_level INTEGER NOT NULL,
      response_time_seconds INTEGER NOT NULL,
      note_nomenclature TEXT NOT NULL
    );
    CREATE TABLE results (
      id INTEGER PRIMARY KEY,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      created_at INTEGER NOT NULL,
      level INTEGER NOT NULL,
      lesson INTEGER NOT NULL,
      note TEXT NOT NULL,
      correct INTEGER NOT NULL,
      timed_out INTEGER NOT NULL,
      attempts INTEGER NOT NULL,
      response_time_ms INTEGER,
      octaves TEXT NOT NULL,
      key TEXT NOT NULL,
      mode TEXT NOT NULL,
      success INTEGER NOT NULL
    );
    CREATE INDEX results_by_user ON results(user_id, id);
    CREATE INDEX results_by_lesson ON results(user_id, mode, lesson, id);
    -- Running totals, kept in the same transaction as each result, so that the summary never
    -- has to read a user's whole history.
    CREATE TABLE result_totals (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      level INTEGER NOT NULL,
      mode TEXT NOT NULL,
      lesson INTEGER NOT NULL,
      exercises INTEGER NOT NULL,
      successes INTEGER NOT NULL,
      response_time_sum INTEGER NOT NULL,
      response_time_count INTEGER NOT NULL,
      last_result_id INTEGER NOT NULL,
      last_key TEXT NOT NULL,
      PRIMARY KEY (user_id, level, mode, lesson)
    ) WITHOUT ROWID;
    )sql",
};

// SQLite lets one writer in at a time and makes the others poll with growing sleeps. Writers of
// this process queue on a mutex instead; only a second server (another window) ever polls.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

// BEGIN IMMEDIATE takes the write lock up front, so a second server waits (busy timeout) instead of
// failing on a lock upgrade half-way through.
class WriteTransaction {
public:
    explicit WriteTransaction(SQLite::Database& db) : lock_(writeMutex()), db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~WriteTransaction() {
        if (!done_) {
            try {
                db_.exec("ROLLBACK");
            } catch (...) {  // nothing more can be done in a destructor
            }
        }
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
    SQLite::Database& db_;
    bool done_ = false;
};

std::filesystem::path ensureParent(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    return file;
}

std::int64_t roundedMean(std::int64_t sum, std::int64_t count) {
    return (2 * sum + count) / (2 * count);
}

nlohmann::json averageOrNull(std::int64_t sum, std::int64_t count) {
    return count > 0 ? nlohmann::json(roundedMean(sum, count)) : nlohmann::json(nullptr);
}

int modeOrder(const std::string& mode) {
    auto parsed = parseMode(mode);
    return parsed ? static_cast<int>(*parsed) : kLevelCount;
}

}  // namespace

std::string usernameKey(std::string_view username) {
    std::string key(username);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string isoTimestamp(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::filesystem::path Store::fileIn(const std::filesystem::path& dataDir) {
    return dataDir / "pimlow.sqlite3";
}

Store::Store(const std::filesystem::path& file)
    : db_(ensureParent(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
    db_.setBusyTimeout(10'000);
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
    db_.exec("PRAGMA foreign_keys = ON");
    migrate();
}

void Store::migrate() {
    auto version = [&] { return db_.execAndGet("PRAGMA user_version").getInt(); };
    if (version() >= static_cast<int>(kMigrations.size())) return;
    WriteTransaction tx(db_);
    // Another server on the same data may have migrated while this one waited for the lock.
    for (int v = version(); v < static_cast<int>(kMigrations.size()); ++v) {
        db_.exec(kMigrations[static_cast<std::size_t>(v)]);
        db_.exec("PRAGMA user_version = " + std::to_string(v + 1));
    }
    tx.commit();
}

Store::Lease Store::statement(const char* sql) {
    for (auto& [text, stmt] : statements_) {
        if (text == sql) return Lease(*stmt);
    }
    statements_.emplace_back(sql, std::make_unique<SQLite::Statement>(db_, sql));
    return Lease(*statements_.back().second);
}

std::pair<CreateUserOutcome, std::int64_t> Store::createUser(const std::string& username,
                                                             const std::string& passwordHash, std::int64_t nowMs) {
    auto insert = statement(
        "INSERT INTO users (username, username_key, password_hash, created_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (username_key) DO NOTHING");
    insert->bind(1, username);
    insert->bind(2, usernameKey(username));
    insert->bind(3, passwordHash);
    insert->bind(4, nowMs);
    WriteTransaction tx(db_);
    if (insert->exec() == 0) return {CreateUserOutcome::NameTaken, 0};
    const std::int64_t id = db_.getLastInsertRowid();
    tx.commit();
    return {CreateUserOutcome::Created, id};
}

std::optional<User> Store::findUser(const std::string& username) {
    auto query = statement("SELECT id, username, password_hash FROM users WHERE username_key = ?");
    query->bind(1, usernameKey(username));
    if (!query->executeStep()) return std::nullopt;
    return User{query->getColumn(0).getInt64(), query->getColumn(1).getString(), query->getColumn(2).getString()};
}

void Store::createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                          std::int64_t nowMs) {
    auto insert = statement("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?, ?, ?)");
    insert->bind(1, tokenHash);
    insert->bind(2, userId);
    insert->bind(3, expiresAtMs);
    WriteTransaction tx(db_);
    insert->exec();
    // Expired sessions go when new ones come, so the table never grows without bound.
    auto purge = statement("DELETE FROM sessions WHERE expires_at <= ?");
    purge->bind(1, nowMs);
    purge->exec();
    tx.commit();
}

std::optional<User> Store::sessionUser(const std::string& tokenHash, std::int64_t nowMs) {
    auto query = statement(
        "SELECT users.id, users.username FROM sessions JOIN users ON users.id = sessions.user_id "
        "WHERE sessions.token_hash = ? AND sessions.expires_at > ?");
    query->bind(1, tokenHash);
    query->bind(2, nowMs);
    if (!query->executeStep()) return std::nullopt;
    return User{query->getColumn(0).getInt64(), query->getColumn(1).getString(), ""};
}

void Store::deleteSession(const std::string& tokenHash) {
    auto del = statement("DELETE FROM sessions WHERE token_hash = ?");
    del->bind(1, tokenHash);
    WriteTransaction tx(db_);
    del->exec();
    tx.commit();
}

std::optional<AccountSettings> Store::accountSettings(std::int64_t userId) {
    auto query = statement(
        "SELECT default_level, iterations_per_level, response_time_seconds, note_nomenclature "
        "FROM account_settings WHERE user_id = ?");
    query->bind(1, userId);
    if (!query->executeStep()) return std::nullopt;
    return AccountSettings{query->getColumn(0).getInt(), query->getColumn(1).getInt(), query->getColumn(2).getInt(),
                           query->getColumn(3).getString()};
}

void Store::saveAccountSettings(std::int64_t userId, const AccountSettings& s) {
    auto upsert = statement(
        "INSERT INTO account_settings (user_id, default_level, iterations_per_level, response_time_seconds, "
        "note_nomenclature) VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
        "default_level = excluded.default_level, iterations_per_level = excluded.iterations_per_level, "
        "response_time_seconds = excluded.response_time_seconds, note_nomenclature = excluded.note_nomenclature");
    upsert->bind(1, userId);
    upsert->bind(2, s.defaultLevel);
    upsert->bind(3, s.iterationsPerLevel);
    upsert->bind(4, s.responseTimeSeconds);
    upsert->bind(5, s.noteNomenclature);
    WriteTransaction tx(db_);
    upsert->exec();
    tx.commit();
}

void Store::addResult(std::int64_t userId, const ExerciseResult& r, std::int64_t nowMs) {
    WriteTransaction tx(db_);
    const bool success = isSuccess(r);
    const std::string mode(modeName(r.mode));
    const std::string key(keyName(r.key));
    auto insert = statement(
        "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, "
        "response_time_ms, octaves, key, mode, success) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert->bind(1, userId);
    insert->bind(2, nowMs);
    insert->bind(3, r.level);
    insert->bind(4, r.lesson);
    insert->bind(5, std::string(degreeName(r.note)));
    insert->bind(6, r.correct ? 1 : 0);
    insert->bind(7, r.timedOut ? 1 : 0);
    insert->bind(8, r.attempts);
    if (r.responseTimeMs) {
        insert->bind(9, *r.responseTimeMs);
    } else {
        insert->bind(9);
    }
    insert->bind(10, std::string(octaveSpreadText(r.octaves)));
    insert->bind(11, key);
    insert->bind(12, mode);
    insert->bind(13, success ? 1 : 0);
    insert->exec();
    const std::int64_t id = db_.getLastInsertRowid();

    auto totals = statement(
        "INSERT INTO result_totals (user_id, level, mode, lesson, exercises, successes, response_time_sum, "
        "response_time_count, last_result_id, last_key) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?) "
        "ON CONFLICT (user_id, level, mode, lesson) DO UPDATE SET exercises = exercises + 1, "
        "successes = successes + excluded.successes, "
        "response_time_sum = response_time_sum + excluded.response_time_sum, "
        "response_time_count = response_time_count + excluded.response_time_count, "
        "last_result_id = excluded.last_result_id, last_key = excluded.last_key");
    totals->bind(1, userId);
    totals->bind(2, r.level);
    totals->bind(3, mode);
    totals->bind(4, r.lesson);
    totals->bind(5, success ? 1 : 0);
    totals->bind(6, static_cast<std::int64_t>(r.responseTimeMs.value_or(0)));
    totals->bind(7, r.responseTimeMs ? 1 : 0);
    totals->bind(8, id);
    totals->bind(9, key);
    totals->exec();
    tx.commit();
}

nlohmann::json Store::resultsSummary(std::int64_t userId) {
    using nlohmann::json;
    struct Totals {
        std::int64_t exercises = 0, successes = 0, rtSum = 0, rtCount = 0, lastId = -1;
        std::string lastKey;
        void add(std::int64_t e, std::int64_t s, std::int64_t sum, std::int64_t count, std::int64_t id,
                 const std::string& key) {
            exercises += e;
            successes += s;
            rtSum += sum;
            rtCount += count;
            if (id > lastId) {
                lastId = id;
                lastKey = key;
            }
        }
    };
    std::map<int, Totals> byLevel;
    std::map<std::pair<int, std::string>, Totals> byMode;          // (mode order, mode)
    std::map<std::tuple<int, std::string, int>, Totals> byLesson;  // (mode order, mode, lesson)

    auto totals = statement(
        "SELECT level, mode, lesson, exercises, successes, response_time_sum, response_time_count, last_result_id, "
        "last_key FROM result_totals WHERE user_id = ?");
    totals->bind(1, userId);
    while (totals->executeStep()) {
        const int level = totals->getColumn(0).getInt();
        const std::string mode = totals->getColumn(1).getString();
        const int lesson = totals->getColumn(2).getInt();
        const std::int64_t e = totals->getColumn(3).getInt64(), s = totals->getColumn(4).getInt64(),
                           sum = totals->getColumn(5).getInt64(), count = totals->getColumn(6).getInt64(),
                           id = totals->getColumn(7).getInt64();
        const std::string key = totals->getColumn(8).getString();
        byLevel[level].add(e, s, sum, count, id, key);
        byMode[{modeOrder(mode), mode}].add(e, s, sum, count, id, key);
        byLesson[{modeOrder(mode), mode, lesson}].add(e, s, sum, count, id, key);
    }

    json summary = json::array();
    for (const auto& [level, t] : byLevel) {
        summary.push_back({{"level", level}, {"successPercentage", successPercentage(t.successes, t.exercises)}});
    }
    json summaryByMode = json::array();
    for (const auto& [k, t] : byMode) {
        summaryByMode.push_back({{"mode", k.second},
                                 {"exercises", t.exercises},
                                 {"successPercentage", successPercentage(t.successes, t.exercises)},
                                 {"avgResponseTimeMs", averageOrNull(t.rtSum, t.rtCount)}});
    }
    json summaryByLesson = json::array();
    auto window = statement(
        "SELECT success FROM results WHERE user_id = ? AND mode = ? AND lesson = ? ORDER BY id DESC LIMIT 20");
    for (const auto& [k, t] : byLesson) {
        const auto& [order, mode, lesson] = k;
        window->tryReset();
        window->bind(1, userId);
        window->bind(2, mode);
        window->bind(3, lesson);
        bool recent[kMasteryWindowMax];
        std::size_t count = 0;
        while (count < kMasteryWindowMax && window->executeStep()) recent[count++] = window->getColumn(0).getInt() != 0;
        const LessonMastery mastery = lessonMastery(t.exercises, t.successes, std::span<const bool>(recent, count));
        summaryByLesson.push_back({{"mode", mode},
                                   {"lesson", lesson},
                                   {"key", t.lastKey},
                                   {"exercises", t.exercises},
                                   {"successPercentage", mastery.successPercentage},
                                   {"avgResponseTimeMs", averageOrNull(t.rtSum, t.rtCount)},
                                   {"mastered", mastery.mastered}});
    }

    json recent = json::array();
    auto latest = statement(
        "SELECT id, created_at, level, note, key, mode, octaves, correct, timed_out FROM results "
        "WHERE user_id = ? ORDER BY id DESC LIMIT 50");
    latest->bind(1, userId);
    while (latest->executeStep()) {
        recent.push_back({{"id", latest->getColumn(0).getInt64()},
                          {"createdAt", isoTimestamp(latest->getColumn(1).getInt64())},
                          {"level", latest->getColumn(2).getInt()},
                          {"note", latest->getColumn(3).getString()},
                          {"key", latest->getColumn(4).getString()},
                          {"mode", latest->getColumn(5).getString()},
                          {"octaves", latest->getColumn(6).getString()},
                          {"correct", latest->getColumn(7).getInt() != 0},
                          {"timedOut", latest->getColumn(8).getInt() != 0}});
    }
    return {{"summary", summary},
            {"summaryByMode", summaryByMode},
            {"summaryByLesson", summaryByLesson},
            {"recent", recent}};
}

}  // namespace pimlow::server

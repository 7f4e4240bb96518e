#include "store/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "api/username.h"
#include "pimlow/melody_stats.h"
#include "store/sqlite/sqlite_errors.h"
#include "store/sqlite/sqlite_migrations.h"

namespace pimlow::server {
namespace {

// Written into the file's header ("PIML"), so that Pimlow knows its own database from any other.
constexpr std::int32_t kApplicationId = 0x50494D4C;
// The tables of the first schema: a file without the application id is a Pimlow database of an
// older version only if it holds them all.
constexpr std::array<const char*, 5> kFirstTables{"users", "sessions", "account_settings", "results", "result_totals"};
constexpr const char* kLeftAlone = "; it was left untouched. Move it away, or set DATA_DIR to another folder";

// SQLite lets one writer in at a time and makes the others poll with growing sleeps. Writers of
// this process queue on a mutex instead; only a second server (another window) or another program
// (the sqlite3 shell, a backup tool) ever polls.
std::timed_mutex& writeMutex() {
    static std::timed_mutex mutex;
    return mutex;
}

// BEGIN IMMEDIATE takes the write lock up front, so a second server waits (busy timeout) instead of
// failing on a lock upgrade half-way through. For the schema at start, which may wait as long as it takes.
class WriteTransaction {
public:
    explicit WriteTransaction(SQLite::Database& db)
        : lock_(writeMutex()), transaction_(db, SQLite::TransactionBehavior::IMMEDIATE) {}
    void commit() { transaction_.commit(); }

private:
    std::lock_guard<std::timed_mutex> lock_;
    SQLite::Transaction transaction_;
};

constexpr mode_t kPrivateDirectory = 0700;
constexpr mode_t kPrivateFile = 0600;

// POSIX locks belong to the process, not to a descriptor: closing any descriptor of the database
// file would drop the locks SQLite holds on it for this process's connections, and another program
// (sqlite3, a second server) closing the file would then take the write-ahead log away from under
// them. So the descriptor opened to check the file is never closed; one per file is kept.
int heldDescriptor(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, int> held;
    std::lock_guard lock(mutex);
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        if (auto found = held.find({info.st_dev, info.st_ino}); found != held.end()) return found->second;
    }
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    if (::fstat(fd, &info) == 0) held.emplace(std::pair{info.st_dev, info.st_ino}, fd);
    return fd;
}

// The folder is the user's alone, whatever the umask. The database file is created when it is
// missing; an existing one must begin like an SQLite file before anything else is done with it.
std::filesystem::path claimFile(const std::filesystem::path& file) {
    const auto dir = file.parent_path();
    std::filesystem::create_directories(dir);
    if (::chmod(dir.c_str(), kPrivateDirectory) != 0) {
        throw std::runtime_error("cannot make " + dir.string() + " private: " + std::strerror(errno));
    }
    const int fd = heldDescriptor(file);
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes
    char head[sizeof kMagic] = {};
    const ssize_t read = ::pread(fd, head, sizeof head, 0);
    if (read != 0 && (read != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0)) {
        throw StoreRefusal(std::string("not a Pimlow database (not an SQLite file)") + kLeftAlone);
    }
    return file;
}

// The database, its WAL and its shared-memory file belong to the user alone. SQLite gives the WAL
// and SHM files the database file's mode.
void makeFilesPrivate(const std::filesystem::path& file) {
    if (::chmod(file.c_str(), kPrivateFile) != 0) {
        throw std::runtime_error("cannot make " + file.string() + " private: " + std::strerror(errno));
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        auto companion = file;
        companion += suffix;
        ::chmod(companion.c_str(), kPrivateFile);  // absent until SQLite makes them
    }
}

std::optional<std::string> optionalText(const SQLite::Column& column) {
    return column.isNull() ? std::nullopt : std::optional<std::string>(column.getString());
}

std::optional<long long> optionalInteger(const SQLite::Column& column) {
    return column.isNull() ? std::nullopt : std::optional<long long>(column.getInt64());
}

}  // namespace

std::filesystem::path SqliteStore::fileIn(const std::filesystem::path& dataDir) {
    return dataDir / "pimlow.sqlite3";
}

SqliteStore::SqliteStore(const std::filesystem::path& file)
    : db_(claimFile(file), SQLite::OPEN_READWRITE | SQLite::OPEN_FULLMUTEX) {
    db_.setBusyTimeout(10'000);
    checkOwnership();
    makeFilesPrivate(file);
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
    db_.exec("PRAGMA foreign_keys = ON");
    migrate();
}

// Reads only: nothing is written to a file until it is known to be Pimlow's, and of a version
// this program can read.
void SqliteStore::checkOwnership() {
    const std::int32_t applicationId = db_.execAndGet("PRAGMA application_id").getInt();
    const int version = db_.execAndGet("PRAGMA user_version").getInt();
    std::vector<std::string> tables;
    {
        SQLite::Statement query(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (query.executeStep()) tables.push_back(query.getColumn(0).getString());
    }
    const bool empty = tables.empty() && version == 0;
    const bool olderPimlow =
        version >= 1 && std::all_of(kFirstTables.begin(), kFirstTables.end(), [&](const char* table) {
            return std::find(tables.begin(), tables.end(), table) != tables.end();
        });
    if (applicationId != kApplicationId && !(applicationId == 0 && (empty || olderPimlow))) {
        throw StoreRefusal(std::string("not a Pimlow database (an SQLite database of another program)") + kLeftAlone);
    }
    const int known = static_cast<int>(sqliteMigrations().size());
    if (version > known) {
        throw StoreRefusal("written by a newer version of Pimlow (data version " + std::to_string(version) +
                           ", this version reads up to " + std::to_string(known) +
                           "); it was left untouched. Update Pimlow to open it, or set DATA_DIR to another folder");
    }
}

void SqliteStore::migrate() {
    auto version = [&] { return db_.execAndGet("PRAGMA user_version").getInt(); };
    auto applicationId = [&] { return db_.execAndGet("PRAGMA application_id").getInt(); };
    const auto& steps = sqliteMigrations();
    if (version() < static_cast<int>(steps.size()) || applicationId() != kApplicationId) {
        WriteTransaction tx(db_);
        // Another server on the same data may have migrated while this one waited for the lock.
        for (int v = version(); v < static_cast<int>(steps.size()); ++v) {
            db_.exec(steps[static_cast<std::size_t>(v)]);
            db_.exec("PRAGMA user_version = " + std::to_string(v + 1));
        }
        db_.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        tx.commit();
    }
    fillNameForms();
}

// Accounts made before a name form existed, or by an older server on the same data, get theirs;
// all of them get both again when the ICU data has changed, so that a name typed at log-in still
// folds to what is stored. Accounts whose forms now coincide keep working: log-in tells them
// apart by the name as typed.
void SqliteStore::fillNameForms() {
    const std::string formsVersion = usernameFormsVersion();
    bool remake = false;
    {
        auto query = statement("SELECT value FROM store_facts WHERE name = 'name_forms'");
        remake = !query->executeStep() || query->getColumn(0).getString() != formsVersion;
    }
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        auto query =
            statement(remake ? "SELECT id, username FROM users"
                             : "SELECT id, username FROM users WHERE name_fold IS NULL OR name_skeleton IS NULL");
        while (query->executeStep())
            names.emplace_back(query->getColumn(0).getInt64(), query->getColumn(1).getString());
    }
    if (names.empty() && !remake) return;
    WriteTransaction tx(db_);
    for (const auto& [id, username] : names) {
        auto update = statement("UPDATE users SET name_fold = ?, name_skeleton = ? WHERE id = ?");
        SQLite::bind(*update, foldedUsername(username), usernameSkeleton(username), id);
        update->exec();
    }
    auto fact = statement(
        "INSERT INTO store_facts (name, value) VALUES ('name_forms', ?) "
        "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    fact->bind(1, formsVersion);
    fact->exec();
    tx.commit();
}

SqliteStore::Lease SqliteStore::statement(const std::string& sql) {
    auto& cached = statements_[sql];
    if (!cached) cached = std::make_unique<SQLite::Statement>(db_, sql);
    return Lease(*cached);
}

void SqliteStore::transaction(Access access, const std::function<void()>& work) {
    const Deadline until = deadline();
    if (millisecondsLeft(until) == 0) {
        throw StoreFailure(StorageCause::Busy, "the request waited for its turn for the whole wait");
    }
    try {
        std::unique_lock writer(writeMutex(), std::defer_lock);
        if (access == Access::Write && !writer.try_lock_until(until)) {
            throw StoreFailure(StorageCause::Busy, "other requests of this server wrote for the whole wait");
        }
        // Another program holding the write lock (the sqlite3 shell, a backup tool) is waited for
        // until the deadline, no longer.
        db_.setBusyTimeout(static_cast<int>(millisecondsLeft(until)));
        SQLite::Transaction tx(db_, access == Access::Write ? SQLite::TransactionBehavior::IMMEDIATE
                                                            : SQLite::TransactionBehavior::DEFERRED);
        work();
        tx.commit();
    } catch (const SQLite::Exception& e) {
        throw sqliteFailure(e);
    }
}

NameClash SqliteStore::nameClash(const std::string& folded, const std::string& skeleton) {
    auto query =
        statement("SELECT max(name_fold = ?) FROM users WHERE name_fold = ? OR name_skeleton = ? HAVING count(*) > 0");
    SQLite::bind(*query, folded, folded, skeleton);
    if (!query->executeStep()) return NameClash::None;
    return query->getColumn(0).getInt() == 1 ? NameClash::Taken : NameClash::LookAlike;
}

CreatedUser SqliteStore::createUser(const std::string& username, const std::string& folded, const std::string& skeleton,
                                    const std::string& passwordHash, std::int64_t nowMs) {
    if (auto clash = nameClash(folded, skeleton); clash != NameClash::None) return {clash, 0};
    // A random id (kRandomIdSql), so that ids tell nothing of how many accounts there are; drawn
    // again in the rare case that it is taken.
    auto insert = statement(std::string("INSERT INTO users (id, username, username_key, name_fold, name_skeleton, "
                                        "password_hash, created_at) VALUES (") +
                            kRandomIdSql + ", ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    auto keyTaken = statement("SELECT 1 FROM users WHERE username_key = ?");
    for (int draws = 0; draws < kIdDraws; ++draws) {
        insert->tryReset();
        SQLite::bind(*insert, username, usernameKey(username), folded, skeleton, passwordHash, nowMs);
        if (insert->exec() > 0) return {NameClash::None, db_.getLastInsertRowid()};
        keyTaken->tryReset();
        keyTaken->bind(1, usernameKey(username));
        if (keyTaken->executeStep()) return {NameClash::Taken, 0};
    }
    throw StoreFailure(StorageCause::Unexpected, "no free account id after " + std::to_string(kIdDraws) + " draws");
}

void SqliteStore::setPasswordHash(std::int64_t userId, const std::string& passwordHash) {
    auto update = statement("UPDATE users SET password_hash = ? WHERE id = ?");
    SQLite::bind(*update, passwordHash, userId);
    update->exec();
}

std::optional<User> SqliteStore::findUser(const std::string& username, const std::string& folded) {
    auto query =
        statement("SELECT id, username, password_hash, username_key FROM users WHERE name_fold = ? ORDER BY id");
    query->bind(1, folded);
    std::vector<UserRow> found;
    while (query->executeStep()) {
        found.push_back(
            {User{query->getColumn(0).getInt64(), query->getColumn(1).getString(), query->getColumn(2).getString()},
             query->getColumn(3).getString()});
    }
    return pickUser(found, username);
}

void SqliteStore::createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                                std::int64_t nowMs) {
    auto insert = statement("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?, ?, ?)");
    SQLite::bind(*insert, tokenHash, userId, expiresAtMs);
    insert->exec();
    // Expired sessions go when new ones come, so the table never grows without bound.
    auto purge = statement("DELETE FROM sessions WHERE expires_at <= ?");
    purge->bind(1, nowMs);
    purge->exec();
}

std::optional<User> SqliteStore::sessionUser(const std::string& tokenHash, std::int64_t nowMs) {
    auto query = statement(
        "SELECT users.id, users.username FROM sessions JOIN users ON users.id = sessions.user_id "
        "WHERE sessions.token_hash = ? AND sessions.expires_at > ?");
    SQLite::bind(*query, tokenHash, nowMs);
    if (!query->executeStep()) return std::nullopt;
    return User{query->getColumn(0).getInt64(), query->getColumn(1).getString(), ""};
}

void SqliteStore::deleteSession(const std::string& tokenHash) {
    auto del = statement("DELETE FROM sessions WHERE token_hash = ?");
    del->bind(1, tokenHash);
    del->exec();
}

std::optional<AccountSettings> SqliteStore::accountSettings(std::int64_t userId) {
    auto query = statement(
        "SELECT default_level, iterations_per_level, response_time_seconds, note_nomenclature "
        "FROM account_settings WHERE user_id = ?");
    query->bind(1, userId);
    if (!query->executeStep()) return std::nullopt;
    // Only the settings check writes the column; a text it never wrote reads as the default.
    return AccountSettings{query->getColumn(0).getInt(), query->getColumn(1).getInt(), query->getColumn(2).getInt(),
                           nomenclatureOrLatin(query->getColumn(3).getText())};
}

void SqliteStore::saveAccountSettings(std::int64_t userId, const AccountSettings& s) {
    auto upsert = statement(
        "INSERT INTO account_settings (user_id, default_level, iterations_per_level, response_time_seconds, "
        "note_nomenclature) VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
        "default_level = excluded.default_level, iterations_per_level = excluded.iterations_per_level, "
        "response_time_seconds = excluded.response_time_seconds, note_nomenclature = excluded.note_nomenclature");
    SQLite::bind(*upsert, userId, s.defaultLevel, s.iterationsPerLevel, s.responseTimeSeconds,
                 std::string(nomenclatureName(s.noteNomenclature)));
    upsert->exec();
}

bool SqliteStore::addResult(std::int64_t userId, const ExerciseResult& r, const std::optional<std::string>& clientId,
                            std::int64_t nowMs) {
    const int success = isSuccess(r) ? 1 : 0;
    const std::string mode(modeName(r.mode));
    const std::string key(keyName(r.key));
    const auto melody = storedMelodyColumns(r);
    auto insert = statement(
        "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, "
        "response_time_ms, octaves, key, mode, success, client_id, notes, note_successes, correct_notes) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, client_id) DO NOTHING");
    SQLite::bind(*insert, userId, nowMs, r.level, r.lesson, std::string(degreeName(r.note)), r.correct ? 1 : 0,
                 r.timedOut ? 1 : 0, r.attempts);
    if (r.responseTimeMs) {
        insert->bind(9, *r.responseTimeMs);
    } else {
        insert->bind(9);
    }
    insert->bind(10, std::string(octaveSpreadText(r.octaves)));
    insert->bind(11, key);
    insert->bind(12, mode);
    insert->bind(13, success);
    if (clientId) {
        insert->bind(14, *clientId);
    } else {
        insert->bind(14);
    }
    if (melody) {
        insert->bind(15, melody->notes);
        insert->bind(16, melody->noteSuccesses);
        insert->bind(17, melody->correctNotes);
    } else {
        insert->bind(15);
        insert->bind(16);
        insert->bind(17);
    }
    // Sent before: the first copy stands, and the totals have counted it already.
    if (insert->exec() == 0) return false;
    auto degree = statement(
        "INSERT INTO result_degree_totals (user_id, mode, note, exercises, successes) VALUES (?, ?, ?, 1, ?) "
        "ON CONFLICT (user_id, mode, note) DO UPDATE "
        "SET exercises = exercises + 1, successes = successes + excluded.successes");
    for (const NoteOutcome& outcome : noteOutcomes(r)) {
        degree->tryReset();
        SQLite::bind(*degree, userId, mode, std::string(degreeName(outcome.degree)), outcome.success ? 1 : 0);
        degree->exec();
    }
    if (melody) {
        auto counted = statement(
            "INSERT INTO melody_quarter_hours (user_id, quarter, notes, exercises, successes, correct_notes) "
            "VALUES (?, ?, ?, 1, ?, ?) ON CONFLICT (user_id, quarter, notes) DO UPDATE "
            "SET exercises = exercises + 1, successes = successes + excluded.successes, "
            "correct_notes = correct_notes + excluded.correct_notes");
        SQLite::bind(*counted, userId, nowMs / kQuarterHourMs, static_cast<int>(r.notes.size()), success,
                     melody->correctNotes);
        counted->exec();
    }
    return true;
}

// Only reads rows: the rules of the summary are the core's.
ResultsSummary SqliteStore::resultsSummary(std::int64_t userId) {
    std::vector<ResultTotals> totals;
    {
        auto query = statement(
            "SELECT level, mode, lesson, exercises, successes, response_time_sum, response_time_count, "
            "last_result_id, last_key FROM result_totals WHERE user_id = ?");
        query->bind(1, userId);
        while (query->executeStep()) totals.push_back(query->getColumns<ResultTotals, 9>());
    }

    std::vector<LessonRecent> lessons = lessonWindows(totals, [&](const std::string& mode, int lesson, int count) {
        auto window = statement(
            "SELECT success FROM results WHERE user_id = ? AND mode = ? AND lesson = ? AND notes IS NULL "
            "ORDER BY id DESC LIMIT ?");
        SQLite::bind(*window, userId, mode, lesson, count);
        std::vector<bool> outcomes;
        while (window->executeStep()) outcomes.push_back(window->getColumn(0).getInt() != 0);
        return outcomes;
    });

    std::vector<RecentResult> recent;
    {
        auto latest = statement(
            "SELECT id, created_at, level, note, key, mode, octaves, correct, timed_out, notes, note_successes, "
            "correct_notes FROM results WHERE user_id = ? ORDER BY id DESC LIMIT 50");
        latest->bind(1, userId);
        while (latest->executeStep()) {
            recent.push_back({latest->getColumn(0).getInt64(), isoTimestamp(latest->getColumn(1).getInt64()),
                              latest->getColumn(2).getInt(), latest->getColumn(3).getString(),
                              latest->getColumn(4).getString(), latest->getColumn(5).getString(),
                              latest->getColumn(6).getString(), latest->getColumn(7).getInt() != 0,
                              latest->getColumn(8).getInt() != 0,
                              readStoredMelody(optionalText(latest->getColumn(9)), optionalText(latest->getColumn(10)),
                                               optionalInteger(latest->getColumn(11)))});
        }
    }
    return summarizeResults(totals, lessons, std::move(recent));
}

ResultsStats SqliteStore::resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes,
                                       std::optional<int> days) {
    ResultsStats stats;
    const int window = days.value_or(kStatsDays);
    const std::int64_t windowStartMs = statsWindowStartMs(nowMs, tzOffsetMinutes, window);
    std::vector<TimedCount> quarters;
    {
        auto query = statement(
            "SELECT quarter, mode, exercises, successes FROM result_quarter_hours WHERE user_id = ? AND quarter >= ?");
        SQLite::bind(*query, userId, static_cast<std::int64_t>(windowStartMs / kQuarterHourMs));
        while (query->executeStep()) {
            quarters.push_back({query->getColumn(0).getInt64() * kQuarterHourMs, query->getColumn(1).getString(),
                                query->getColumn(2).getInt64(), query->getColumn(3).getInt64()});
        }
    }
    stats.daily = countsByLocalDay(quarters, nowMs, tzOffsetMinutes, window);
    std::vector<TimedMelodyCount> melodies;
    {
        auto query = statement(
            "SELECT quarter, notes, exercises, successes, correct_notes FROM melody_quarter_hours "
            "WHERE user_id = ? AND quarter >= ?");
        SQLite::bind(*query, userId, static_cast<std::int64_t>(windowStartMs / kQuarterHourMs));
        while (query->executeStep()) {
            melodies.push_back({query->getColumn(0).getInt64() * kQuarterHourMs, query->getColumn(1).getInt(),
                                query->getColumn(2).getInt64(), query->getColumn(3).getInt64(),
                                query->getColumn(4).getInt64()});
        }
    }
    stats.melodies = melodyCountsByLocalDay(melodies, nowMs, tzOffsetMinutes, window);
    if (days) {
        // The running totals hold every result; a window reads the results themselves, newest first
        // along the user's index, and stops at the first one before it (ids grow with the clock), so
        // that the cost follows the window rather than the history.
        std::vector<StoredResults> rows;
        auto recent = statement(
            "SELECT mode, note, success, created_at, notes, note_successes FROM results WHERE user_id = ? "
            "ORDER BY id DESC");
        recent->bind(1, userId);
        while (recent->executeStep() && recent->getColumn(3).getInt64() >= windowStartMs) {
            rows.push_back({recent->getColumn(0).getString(), recent->getColumn(1).getString(), 1,
                            recent->getColumn(2).getInt(), optionalText(recent->getColumn(4)),
                            optionalText(recent->getColumn(5))});
        }
        stats.byDegree = degreeCounts(rows);
    } else {
        auto degrees = statement("SELECT mode, note, exercises, successes FROM result_degree_totals WHERE user_id = ?");
        SQLite::bind(*degrees, userId);
        while (degrees->executeStep()) {
            stats.byDegree.push_back({degrees->getColumn(0).getString(), degrees->getColumn(1).getString(),
                                      degrees->getColumn(2).getInt64(), degrees->getColumn(3).getInt64()});
        }
    }
    sortDegreeCounts(stats.byDegree);
    return stats;
}

}  // namespace pimlow::server

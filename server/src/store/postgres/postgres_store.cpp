/*
 * Runs the store on PostgreSQL through libpqxx. A PostgresStore keeps at most one connection,
 * opened on first need with every named statement prepared. transaction() runs each unit of work
 * in a read or write transaction bounded by the request's deadline, commits it, and turns failures
 * into a StoreFailure with a cause; it runs the work again only where none of it can have taken
 * effect. The query methods take the running transaction from open(), so they must be called from
 * inside that work; they turn rows into core types and leave ordering, grouping and choosing to
 * the shared helpers they call. prepareDatabase migrates the schema on a connection of its own.
 */
#include "store/postgres/postgres_store.h"

#include <pqxx/pqxx>

#include "pimlow/melody_stats.h"
#include "store/postgres/postgres_errors.h"
#include "store/postgres/postgres_migrations.h"
#include "store/postgres/postgres_statements.h"

namespace pimlow::server {
namespace {

// Work the database rolled back to resolve a conflict runs this many times at most.
constexpr int kAttempts = 4;

// A text or SQL NULL, as libpqxx binds it.
const char* orNull(const std::optional<std::string>& text) {
    // The pointer is into the optional's own string and stays valid only while that optional
    // lives; each caller keeps the optional in a local that outlives the exec_prepared call.
    return text ? text->c_str() : nullptr;
}

// A SQL NULL becomes an empty optional, so a missing melody column is told apart from an empty
// text.
std::optional<std::string> optionalText(const pqxx::field& field) {
    return field.is_null() ? std::nullopt : std::optional<std::string>(field.as<std::string>());
}

}  // namespace

struct PostgresStore::Connection {
    explicit Connection(const std::string& address) : db(address) {}
    pqxx::connection db;
};

PostgresStore::PostgresStore(const PostgresAddress& address) : address_(address) {}

PostgresStore::~PostgresStore() = default;

void PostgresStore::prepareDatabase(const PostgresAddress& address) {
    try {
        pqxx::connection connection(address.connectionString());
        migratePostgres(connection);
    } catch (const StoreRefusal&) {
        throw;
    } catch (const pqxx::broken_connection& e) {
        throw postgresFailure(StorageCause::Unreachable, address, e);
    } catch (const std::exception& e) {
        throw postgresFailure(StorageCause::Unexpected, address, e);
    }
}

PostgresStore::Connection& PostgresStore::connection() {
    if (!connection_) {
        auto fresh = std::make_unique<Connection>(address_.connectionString());
        // All statements are prepared before the connection is kept: if one fails, connection_
        // stays empty and the next call starts again on a new connection.
        for (const auto& [name, sql] : postgresStatements()) fresh->db.prepare(name, sql);
        connection_ = std::move(fresh);
    }
    return *connection_;
}

pqxx::transaction_base& PostgresStore::open() {
    // open_ is set only while transaction() runs its work, so a query made from anywhere else
    // stops here.
    if (open_ == nullptr) throw std::logic_error("a query of the PostgreSQL store outside a transaction");
    return *open_;
}

// A connection that broke before the commit is made again and the work run again (nothing of it took
// effect); so is work the database rolled back to resolve a conflict. A commit whose outcome is
// unknown is not tried again. Every statement ends by the deadline (statement_timeout), lock waits
// included.
void PostgresStore::transaction(Access access, const std::function<void()>& work) {
    const Deadline until = deadline();
    for (int attempt = 1;; ++attempt) {
        const std::int64_t left = millisecondsLeft(until);
        // One deadline covers every attempt. Zero is stopped here because statement_timeout = 0
        // would mean no limit at all in PostgreSQL.
        if (left == 0) throw StoreFailure(StorageCause::Busy, "the request waited for the database for the whole wait");
        // Only a connection opened by an earlier call can have been closed while idle, so only
        // then does a broken connection on the first attempt get one more try.
        const bool reused = connection_ != nullptr;
        try {
            pqxx::connection& db = connection().db;
            std::unique_ptr<pqxx::transaction_base> tx;
            if (access == Access::Read) {
                tx = std::make_unique<pqxx::read_transaction>(db);
            } else {
                tx = std::make_unique<pqxx::work>(db);
            }
            // The limit is in milliseconds, lasts for this transaction only and applies per
            // statement. With 2500 left, each statement, lock waits included, is cancelled after
            // 2.5 s, though the work as a whole can run longer.
            tx->exec0("SET LOCAL statement_timeout = " + std::to_string(left));
            // Close clears open_ whenever this scope ends, whether by return or by exception.
            // Because it is declared after tx, it is destroyed first, so open_ never points at a
            // destroyed transaction.
            open_ = tx.get();
            struct Close {
                pqxx::transaction_base*& open;
                ~Close() { open = nullptr; }
            } close{open_};
            // If work() throws, tx is destroyed uncommitted and its transaction is rolled back.
            work();
            tx->commit();
            return;
        } catch (const pqxx::in_doubt_error& e) {
            connection_.reset();
            throw postgresFailure(StorageCause::InDoubt, address_, e);
        } catch (const pqxx::statement_completion_unknown& e) {
            connection_.reset();
            throw postgresFailure(StorageCause::InDoubt, address_, e);
        } catch (const pqxx::broken_connection& e) {
            connection_.reset();
            // An idle connection the database has since closed (a restart): one more try on a new one.
            if (reused && attempt == 1) continue;
            throw postgresFailure(StorageCause::Unreachable, address_, e);
        } catch (const pqxx::transaction_rollback& e) {
            // A serialization failure or deadlock undid everything, so the work runs again on the
            // same connection: attempts 1 to 3 go round again, and a fourth failure is reported as
            // Busy.
            if (attempt < kAttempts) continue;
            throw postgresFailure(StorageCause::Busy, address_, e);
        } catch (const pqxx::sql_error& e) {
            // Other SQL errors are sorted by SQLSTATE. A connection-level one drops the connection
            // and, like a broken connection, gets one retry; any other keeps the connection and is
            // reported at once.
            const StorageCause cause = sqlstateCause(e.sqlstate());
            if (cause == StorageCause::Unreachable) {
                connection_.reset();
                if (reused && attempt == 1) continue;
            }
            throw postgresFailure(cause, address_, e);
        } catch (const pqxx::failure& e) {
            connection_.reset();
            throw postgresFailure(StorageCause::Unexpected, address_, e);
        }
    }
}

// bool_or is NULL when no user shares the fold or the skeleton, true when one shares the fold, and
// false when only a skeleton matches, which counts as a look-alike.
NameClash PostgresStore::nameClash(const std::string& folded, const std::string& skeleton) {
    pqxx::transaction_base& tx = open();
    const pqxx::row row = tx.exec_prepared1("name_clash", folded, skeleton);
    if (row[0].is_null()) return NameClash::None;
    return row[0].as<bool>() ? NameClash::Taken : NameClash::LookAlike;
}

CreatedUser PostgresStore::createUser(const std::string& username, const std::string& folded,
                                      const std::string& skeleton, const std::string& passwordHash,
                                      std::int64_t nowMs) {
    pqxx::transaction_base& tx = open();
    // The lock is held until the transaction ends, so another server's check and insert cannot
    // fall between this check and this insert.
    tx.exec_prepared("new_account_lock");
    const pqxx::row clash = tx.exec_prepared1("name_clash", folded, skeleton);
    if (!clash[0].is_null()) return {clash[0].as<bool>() ? NameClash::Taken : NameClash::LookAlike, 0};
    // No row back means a unique value clashed. If the username key is taken, so is the name;
    // otherwise the random id clashed, and another is drawn.
    for (int draws = 0; draws < kIdDraws; ++draws) {
        const pqxx::result id =
            tx.exec_prepared("create_user", username, usernameKey(username), folded, skeleton, passwordHash, nowMs);
        if (!id.empty()) return {NameClash::None, id[0][0].as<std::int64_t>()};
        if (!tx.exec_prepared("username_key_taken", usernameKey(username)).empty()) return {NameClash::Taken, 0};
    }
    throw StoreFailure(StorageCause::Unexpected, "no free account id after " + std::to_string(kIdDraws) + " draws");
}

void PostgresStore::setPasswordHash(std::int64_t userId, const std::string& passwordHash) {
    open().exec_prepared("set_password_hash", userId, passwordHash);
}

std::optional<User> PostgresStore::findUser(const std::string& username, const std::string& folded) {
    pqxx::transaction_base& tx = open();
    std::vector<UserRow> rows;
    for (const pqxx::row& row : tx.exec_prepared("find_user", folded)) {
        rows.push_back({User{row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>()},
                        row[3].as<std::string>()});
    }
    // Every user with this fold, lowest id first, goes to pickUser along with the name as typed.
    return pickUser(rows, username);
}

void PostgresStore::createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                                  std::int64_t nowMs) {
    pqxx::transaction_base& tx = open();
    tx.exec_prepared("create_session", tokenHash, userId, expiresAtMs);
    // Expired sessions are swept whenever a new one is made. A session whose expiry equals nowMs
    // is deleted here, and session_user's strict test already refuses it.
    tx.exec_prepared("purge_sessions", nowMs);
}

std::optional<User> PostgresStore::sessionUser(const std::string& tokenHash, std::int64_t nowMs) {
    pqxx::transaction_base& tx = open();
    const pqxx::result row = tx.exec_prepared("session_user", tokenHash, nowMs);
    if (row.empty()) return std::nullopt;
    return User{row[0][0].as<std::int64_t>(), row[0][1].as<std::string>(), ""};
}

void PostgresStore::deleteSession(const std::string& tokenHash) {
    open().exec_prepared("delete_session", tokenHash);
}

std::optional<AccountSettings> PostgresStore::accountSettings(std::int64_t userId) {
    pqxx::transaction_base& tx = open();
    const pqxx::result row = tx.exec_prepared("account_settings", userId);
    if (row.empty()) return std::nullopt;
    const auto nomenclature = row[0][3].as<std::string>();
    return AccountSettings{row[0][0].as<int>(), row[0][1].as<int>(), row[0][2].as<int>(),
                           nomenclatureOrLatin(nomenclature.c_str())};
}

void PostgresStore::saveAccountSettings(std::int64_t userId, const AccountSettings& s) {
    open().exec_prepared("save_account_settings", userId, s.defaultLevel, s.iterationsPerLevel, s.responseTimeSeconds,
                         std::string(nomenclatureName(s.noteNomenclature)));
}

bool PostgresStore::addResult(std::int64_t userId, const ExerciseResult& r, const std::optional<std::string>& clientId,
                              std::int64_t nowMs) {
    // Optional values bind as text or NULL through orNull, so each is held in a local that lives
    // past the insert.
    const std::optional<std::string> responseTime =
        r.responseTimeMs ? std::optional<std::string>(std::to_string(*r.responseTimeMs)) : std::nullopt;
    const auto melody = storedMelodyColumns(r);
    const std::optional<std::string> notes = melody ? std::optional(melody->notes) : std::nullopt;
    const std::optional<std::string> noteSuccesses = melody ? std::optional(melody->noteSuccesses) : std::nullopt;
    const std::optional<std::string> correctNotes =
        melody ? std::optional(std::to_string(melody->correctNotes)) : std::nullopt;
    const std::string mode(modeName(r.mode));
    const int success = isSuccess(r) ? 1 : 0;
    pqxx::transaction_base& tx = open();
    const pqxx::result inserted =
        tx.exec_prepared("add_result", userId, nowMs, r.level, r.lesson, std::string(degreeName(r.note)),
                         r.correct ? 1 : 0, r.timedOut ? 1 : 0, r.attempts, orNull(responseTime),
                         std::string(octaveSpreadText(r.octaves)), std::string(keyName(r.key)), mode, success,
                         orNull(clientId), orNull(notes), orNull(noteSuccesses), orNull(correctNotes));
    // Sent before: the first copy stands, and the totals have counted it already.
    if (inserted.affected_rows() == 0) return false;
    // One upsert per note outcome keeps result_degree_totals a running count, which the stats read
    // when no window is asked for.
    for (const NoteOutcome& outcome : noteOutcomes(r)) {
        tx.exec_prepared("add_degree_outcome", userId, mode, std::string(degreeName(outcome.degree)),
                         outcome.success ? 1 : 0);
    }
    if (melody) {
        // The quarter is the index nowMs / kQuarterHourMs, the same unit the stats use to read
        // melody_quarter_hours.
        tx.exec_prepared("add_melody_count", userId, nowMs / kQuarterHourMs, static_cast<int>(r.notes.size()), success,
                         melody->correctNotes);
    }
    return true;
}

ResultsSummary PostgresStore::resultsSummary(std::int64_t userId) {
    pqxx::transaction_base& tx = open();
    std::vector<ResultTotals> totals;
    for (const pqxx::row& row : tx.exec_prepared("result_totals", userId)) {
        totals.push_back({row[0].as<int>(), row[1].as<std::string>(), row[2].as<int>(), row[3].as<std::int64_t>(),
                          row[4].as<std::int64_t>(), row[5].as<std::int64_t>(), row[6].as<std::int64_t>(),
                          row[7].as<std::int64_t>(), row[8].as<std::string>()});
    }
    // lessonWindows says which lessons need results and how many each needs; this callback reads
    // that many non-melody results of the lesson, highest id first, within the same transaction.
    const std::vector<LessonRecent> lessons =
        lessonWindows(totals, [&](const std::string& mode, int lesson, int count) {
            std::vector<bool> outcomes;
            for (const pqxx::row& outcome : tx.exec_prepared("lesson_window", userId, mode, lesson, count)) {
                outcomes.push_back(outcome[0].as<int>() != 0);
            }
            return outcomes;
        });
    std::vector<RecentResult> recent;
    for (const pqxx::row& row : tx.exec_prepared("latest_results", userId)) {
        recent.push_back(
            {row[0].as<long long>(), isoTimestamp(row[1].as<std::int64_t>()), row[2].as<int>(),
             row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<std::string>(), row[6].as<std::string>(),
             row[7].as<int>() != 0, row[8].as<int>() != 0,
             readStoredMelody(optionalText(row[9]), optionalText(row[10]),
                              row[11].is_null() ? std::nullopt : std::optional<long long>(row[11].as<long long>()))});
    }
    return summarizeResults(totals, lessons, std::move(recent));
}

ResultsStats PostgresStore::resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes,
                                         std::optional<int> days) {
    pqxx::transaction_base& tx = open();
    ResultsStats stats;
    std::vector<TimedCount> quarters;
    // Without days, the default window bounds the daily counts, while the degree counts below
    // cover every result.
    const int window = days.value_or(kStatsDays);
    const std::int64_t windowStartMs = statsWindowStartMs(nowMs, tzOffsetMinutes, window);
    // This is the window's start as a quarter index. Multiplying each row's quarter by
    // kQuarterHourMs turns it back into the millisecond start of that quarter.
    const auto firstQuarter = static_cast<std::int64_t>(windowStartMs / kQuarterHourMs);
    for (const pqxx::row& row : tx.exec_prepared("quarter_hours", userId, firstQuarter)) {
        quarters.push_back({row[0].as<long long>() * kQuarterHourMs, row[1].as<std::string>(), row[2].as<long long>(),
                            row[3].as<long long>()});
    }
    stats.daily = countsByLocalDay(quarters, nowMs, tzOffsetMinutes, window);
    std::vector<TimedMelodyCount> melodies;
    for (const pqxx::row& row : tx.exec_prepared("melody_quarter_hours", userId, firstQuarter)) {
        melodies.push_back({row[0].as<long long>() * kQuarterHourMs, row[1].as<int>(), row[2].as<long long>(),
                            row[3].as<long long>(), row[4].as<long long>()});
    }
    stats.melodies = melodyCountsByLocalDay(melodies, nowMs, tzOffsetMinutes, window);
    if (days) {
        // The running totals hold every result; a window counts the results themselves, alike ones together.
        std::vector<StoredResults> groups;
        for (const pqxx::row& row : tx.exec_prepared("degree_counts_since", userId, windowStartMs)) {
            groups.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<long long>(),
                              row[3].as<long long>(), optionalText(row[4]), optionalText(row[5])});
        }
        stats.byDegree = degreeCounts(groups);
    } else {
        for (const pqxx::row& row : tx.exec_prepared("degree_totals", userId)) {
            stats.byDegree.push_back(
                {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<long long>(), row[3].as<long long>()});
        }
    }
    sortDegreeCounts(stats.byDegree);
    return stats;
}

}  // namespace pimlow::server

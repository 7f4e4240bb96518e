// One failure language for both stores: each store's errors map to a cause, each cause to an answer.
#include "store/storage_faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "store/postgres/postgres_errors.h"
#include "store/sqlite/sqlite_errors.h"

namespace pimlow::server {
namespace {

TEST(StorageFaults, EachCauseIsAnsweredInWordsTheUserCanActOn) {
    struct Case {
        StorageCause cause;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {StorageCause::Unreachable, 503, "The database cannot be reached. Try again in a moment."},
        {StorageCause::InDoubt, 503,
         "The database stopped answering before it confirmed the change. Try again in a moment."},
        {StorageCause::Busy, 503, "The database is busy. Try again in a moment."},
        {StorageCause::DiskFull, 507, "The disk is full, so nothing was saved. Free some space and try again."},
        {StorageCause::ReadOnly, 503, "The database is read-only, so nothing was saved."},
        {StorageCause::Damaged, 500, "The database file is damaged."},
        {StorageCause::DiskError, 500, "The disk holding the database could not be read or written."},
        {StorageCause::CannotOpen, 500, "The database file cannot be opened."},
        {StorageCause::Unexpected, 500, "The database failed unexpectedly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const StorageFault fault = storageFault(c.cause);
        EXPECT_EQ(fault.status, c.status);
        EXPECT_STREQ(fault.message, c.message);
    }
}

// SQLite's result codes (an extended code by its primary code).
TEST(StorageFaults, SqliteResultCodesByCause) {
    struct Case {
        int code;
        StorageCause cause;
    };
    const Case cases[] = {
        {SQLITE_FULL, StorageCause::DiskFull},     {SQLITE_IOERR_WRITE, StorageCause::DiskError},
        {SQLITE_READONLY, StorageCause::ReadOnly}, {SQLITE_READONLY_DBMOVED, StorageCause::ReadOnly},
        {SQLITE_CORRUPT, StorageCause::Damaged},   {SQLITE_CORRUPT_INDEX, StorageCause::Damaged},
        {SQLITE_NOTADB, StorageCause::Damaged},    {SQLITE_CANTOPEN, StorageCause::CannotOpen},
        {SQLITE_BUSY, StorageCause::Busy},         {SQLITE_BUSY_SNAPSHOT, StorageCause::Busy},
        {SQLITE_LOCKED, StorageCause::Busy},       {SQLITE_CONSTRAINT, StorageCause::Unexpected},
        {SQLITE_ERROR, StorageCause::Unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(sqliteCause(c.code), c.cause);
    }
}

// PostgreSQL's SQLSTATEs: a lost connection is told apart from a refused request, and a statement
// that outlasted the wait (statement_timeout) is busy, not unexpected.
TEST(StorageFaults, PostgresSqlstatesByCause) {
    struct Case {
        const char* sqlstate;
        StorageCause cause;
    };
    const Case cases[] = {
        {"08006", StorageCause::Unreachable},  // connection failure
        {"08001", StorageCause::Unreachable},  // unable to connect
        {"57P01", StorageCause::Unreachable},  // administrator shutdown
        {"57P03", StorageCause::Unreachable},  // cannot connect now (starting up)
        {"53300", StorageCause::Unreachable},  // too many connections
        {"57014", StorageCause::Busy},         // cancelled by statement_timeout
        {"55P03", StorageCause::Busy},         // lock not available
        {"40001", StorageCause::Busy},         // serialization failure, after the tries
        {"40P01", StorageCause::Busy},         // deadlock, after the tries
        {"53100", StorageCause::DiskFull},    {"25006", StorageCause::ReadOnly},
        {"53200", StorageCause::Unexpected},  // out of memory
        {"23505", StorageCause::Unexpected},  // unique violation
        {"42P01", StorageCause::Unexpected},  // undefined table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlstate);
        EXPECT_EQ(sqlstateCause(c.sqlstate), c.cause);
    }
}

TEST(StorageFaults, TheAnswerIsJsonNamingTheCause) {
    StorageHealth health;
    const HttpResponse full = health.failed(StoreFailure(StorageCause::DiskFull, "database or disk is full"));
    EXPECT_EQ(full.status, 507);
    EXPECT_EQ(full.body, R"({"error":"The disk is full, so nothing was saved. Free some space and try again."})");
    const HttpResponse busy = health.failed(StoreFailure(StorageCause::Busy, "canceling statement due to timeout"));
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, R"({"error":"The database is busy. Try again in a moment."})");
}

// A cause is logged once per outage: a request served in between, while the database goes down,
// does not make the next failure news; a quiet second of service does, and the request served then
// tells that the outage ended and how long ago it began.
TEST(StorageFaults, EachOutageIsLoggedOnceAndItsEnd) {
    constexpr auto kServed = static_cast<StorageCause>(0);
    struct Step {
        const char* what;
        std::int64_t atMs;
        StorageCause cause;  // kServed: a request served
        bool logged;
        std::optional<std::int64_t> endsOutageOf = std::nullopt;  // for a request served
    };
    const Step steps[] = {
        {"served before any failure", 0, kServed, false},
        {"the first failure", 100, StorageCause::Unreachable, true},
        {"the same again", 105, StorageCause::Unreachable, false},
        {"served while it goes down", 108, kServed, false},
        {"failing again right after", 112, StorageCause::Unreachable, false},
        {"another cause", 120, StorageCause::Busy, true},
        {"served, not yet a quiet second after the last failure", 1119, kServed, false},
        {"the same cause", 1130, StorageCause::Busy, false},
        {"served a quiet second later: the outage ended", 2130, kServed, false, 2030},
        {"served again: nothing more to say", 2140, kServed, false},
        {"a new outage", 3000, StorageCause::Busy, true},
        {"its end, timed from its own first failure", 4500, kServed, false, 1500},
    };
    FaultLog log;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.cause == kServed) {
            EXPECT_EQ(log.served(step.atMs), step.endsOutageOf);
        } else {
            EXPECT_EQ(log.report(step.cause, step.atMs), step.logged);
        }
    }
}

}  // namespace
}  // namespace pimlow::server

#include "store/storage_faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

namespace pimlow::server {
namespace {

TEST(StorageFaults, EachCauseIsNamed) {
    struct Case {
        int code;
        int status;
        const char* mentions;
    };
    const Case cases[] = {
        {SQLITE_FULL, 507, "disk is full"},  {SQLITE_IOERR_WRITE, 500, "could not be read or written"},
        {SQLITE_READONLY, 503, "read-only"}, {SQLITE_READONLY_DBMOVED, 503, "read-only"},
        {SQLITE_CORRUPT, 500, "damaged"},    {SQLITE_CORRUPT_INDEX, 500, "damaged"},
        {SQLITE_NOTADB, 500, "damaged"},     {SQLITE_CANTOPEN, 500, "cannot be opened"},
        {SQLITE_BUSY, 503, "busy"},          {SQLITE_CONSTRAINT, 500, "failed unexpectedly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const StorageFault fault = storageFault(c.code);
        EXPECT_EQ(fault.status, c.status);
        EXPECT_NE(std::string(fault.message).find(c.mentions), std::string::npos) << fault.message;
    }
}

TEST(StorageFaults, TheAnswerIsJsonNamingTheCause) {
    StorageHealth health;
    const HttpResponse res = health.failed(SQLITE_FULL, "database or disk is full");
    EXPECT_EQ(res.status, 507);
    EXPECT_EQ(res.body, std::string("{\"error\":\"") + storageFault(SQLITE_FULL).message + "\"}");
}

// A cause is logged once per outage: a request served in between, while the database goes down,
// does not make the next failure news; a quiet second of service does, and the request served then
// tells that the outage ended and how long ago it began.
TEST(StorageFaults, EachOutageIsLoggedOnceAndItsEnd) {
    struct Step {
        const char* what;
        std::int64_t atMs;
        int cause;  // 0: a request served
        bool logged;
        std::optional<std::int64_t> endsOutageOf = std::nullopt;  // for a request served
    };
    const Step steps[] = {
        {"served before any failure", 0, 0, false},
        {"the first failure", 100, 1, true},
        {"the same again", 105, 1, false},
        {"served while it goes down", 108, 0, false},
        {"failing again right after", 112, 1, false},
        {"another cause", 120, 2, true},
        {"served, not yet a quiet second after the last failure", 1119, 0, false},
        {"the same cause", 1130, 2, false},
        {"served a quiet second later: the outage ended", 2130, 0, false, 2030},
        {"served again: nothing more to say", 2140, 0, false},
        {"a new outage", 3000, 2, true},
        {"its end, timed from its own first failure", 4500, 0, false, 1500},
    };
    FaultLog log;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.cause == 0) {
            EXPECT_EQ(log.served(step.atMs), step.endsOutageOf);
        } else {
            EXPECT_EQ(log.report(step.cause, step.atMs), step.logged);
        }
    }
}

}  // namespace
}  // namespace pimlow::server

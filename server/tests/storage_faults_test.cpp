#include "store/storage_faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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
    EXPECT_EQ(res.body, R"({"error":"The disk is full, so nothing was saved. Free some space and try again.",)"
                        R"("code":"serverErrorDiskFull"})");
}

// A cause is logged once per outage: a request served in between, while the database goes down,
// does not make the next failure news; a quiet second of service does.
TEST(StorageFaults, EachOutageIsLoggedOnce) {
    struct Step {
        const char* what;
        std::int64_t atMs;
        int cause;  // 0: a request served
        bool logged;
    };
    const Step steps[] = {
        {"the first failure", 0, 1, true},
        {"the same again", 5, 1, false},
        {"served while it goes down", 8, 0, false},
        {"failing again right after", 12, 1, false},
        {"another cause", 20, 2, true},
        {"served, not yet a quiet second after the last failure", 1019, 0, false},
        {"the same cause", 1030, 2, false},
        {"served a quiet second later", 2030, 0, false},
        {"a new outage", 2040, 2, true},
    };
    FaultLog log;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.cause == 0) {
            log.served(step.atMs);
        } else {
            EXPECT_EQ(log.report(step.cause, step.atMs), step.logged);
        }
    }
}

}  // namespace
}  // namespace pimlow::server

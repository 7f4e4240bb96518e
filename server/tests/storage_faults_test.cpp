#include "storage_faults.h"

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
    EXPECT_EQ(res.body, std::string("{\"error\":\"") + storageFault(SQLITE_FULL).message + "\"}");
}

}  // namespace
}  // namespace pimlow::server

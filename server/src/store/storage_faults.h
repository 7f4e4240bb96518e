// What a failing database means to the user, in words that name the cause, and a log that tells
// each cause once rather than once per request.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "http/http_message.h"

namespace pimlow::server {

struct StorageFault {
    int status;
    const char* message;
    const char* code;  // the interface's text for it
};

// By SQLite's result code (extended codes are read by their primary code).
StorageFault storageFault(int resultCode);

// Causes of a PostgreSQL database's failures, numbered apart from SQLite's result codes.
enum class StorageCause : int {
    Unreachable = 0x1001,  // no connection, or it broke off: the request had no effect
    InDoubt,               // the connection broke off during a commit
    Busy,                  // conflicts went on, or every connection stayed in use
    DiskFull,
    ReadOnly,
    Unexpected,
};
StorageFault storageFault(StorageCause cause);

// Decides which failures the log names: a cause once, until the database has served requests for a
// quiet second since the last failure. A database going down serves a request now and then between
// its failures (a transaction already under way commits); that is still the same outage.
class FaultLog {
public:
    static constexpr std::int64_t kQuietMs = 1000;
    // Whether a failure of `cause` (never 0) at `nowMs` is news.
    bool report(int cause, std::int64_t nowMs);
    void served(std::int64_t nowMs);

private:
    std::atomic<int> reported_{0};
    std::atomic<std::int64_t> lastFailureMs_{0};
};

class StorageHealth {
public:
    // The answer to a request the database failed; logged when the cause is new.
    HttpResponse failed(int resultCode, std::string_view detail);
    // The same for a fault already named, and a cause that tells it apart in the log.
    HttpResponse failed(const StorageFault& fault, int cause, std::string_view detail);
    // A request the database served.
    void served();

private:
    FaultLog log_;
};

}  // namespace pimlow::server

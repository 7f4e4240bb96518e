// One failure language for both stores: why the database failed a request, what that tells the
// user, and a log that names each cause once rather than once per request. Each store turns its
// own errors (SQLite's result codes, PostgreSQL's SQLSTATEs) into a StoreFailure of one cause.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http/http_message.h"

namespace pimlow::server {

enum class StorageCause : int {
    Unreachable = 1,  // no connection, or it broke off: the request had no effect
    InDoubt,          // the connection broke off during a commit
    Busy,             // another writer, a lock or every connection held the database for the whole wait
    DiskFull,
    ReadOnly,
    Damaged,
    DiskError,  // the disk could not be read or written
    CannotOpen,
    Unexpected,
};

struct StorageFault {
    int status;
    const char* message;
};
StorageFault storageFault(StorageCause cause);

// A database that failed a request; what() is the detail for the log, never shown to the user.
class StoreFailure : public std::runtime_error {
public:
    StoreFailure(StorageCause cause, const std::string& detail) : std::runtime_error(detail), cause_(cause) {}
    StorageCause cause() const { return cause_; }

private:
    StorageCause cause_;
};

// Decides which failures the log names: a cause once, until the database has served requests for a
// quiet second since the last failure. A database going down serves a request now and then between
// its failures (a transaction already under way commits); that is still the same outage.
class FaultLog {
public:
    static constexpr std::int64_t kQuietMs = 1000;
    // Whether a failure of `cause` at `nowMs` is news.
    bool report(StorageCause cause, std::int64_t nowMs);
    // A request served at `nowMs`; when it ends an outage, how long ago that outage's first failure was.
    std::optional<std::int64_t> served(std::int64_t nowMs);

private:
    std::atomic<int> reported_{0};  // 0: none
    std::atomic<std::int64_t> lastFailureMs_{0};
    std::atomic<std::int64_t> firstFailureMs_{0};
};

class StorageHealth {
public:
    // The answer to a request the database failed; logged when the cause is new.
    HttpResponse failed(const StoreFailure& failure);
    // A request the database served; the first one after an outage says so in the log.
    void served();

private:
    FaultLog log_;
};

}  // namespace pimlow::server

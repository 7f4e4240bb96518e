// What a failing database means to the user, in words that name the cause, and a log that tells
// each cause once rather than once per request.
#pragma once

#include <atomic>
#include <string_view>

#include "http_message.h"

namespace pimlow::server {

struct StorageFault {
    int status;
    const char* message;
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

class StorageHealth {
public:
    // The answer to a request the database failed; logged when the cause is new.
    HttpResponse failed(int resultCode, std::string_view detail);
    // The same for a fault already named, and a cause that tells it apart in the log.
    HttpResponse failed(const StorageFault& fault, int cause, std::string_view detail);
    // A request the database served: a cause seen again after this is logged again.
    void served() { reported_.store(0, std::memory_order_relaxed); }

private:
    std::atomic<int> reported_{0};
};

}  // namespace pimlow::server

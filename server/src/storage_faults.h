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

class StorageHealth {
public:
    // The answer to a request the database failed; logged when the cause is new.
    HttpResponse failed(int resultCode, std::string_view detail);
    // A request the database served: a cause seen again after this is logged again.
    void served() { reported_.store(0, std::memory_order_relaxed); }

private:
    std::atomic<int> reported_{0};
};

}  // namespace pimlow::server

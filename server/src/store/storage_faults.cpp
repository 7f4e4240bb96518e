/*
 * Turns each StorageCause into the HTTP status and message a failed request gets, and keeps the
 * log quiet during an outage. StorageHealth::failed reports each failure to its FaultLog and logs
 * only when the cause differs from the last one reported. StorageHealth::served asks the FaultLog
 * whether a served request ends the outage. The FaultLog state is a set of relaxed atomics shared
 * by all threads.
 */
#include "store/storage_faults.h"

#include <spdlog/spdlog.h>

#include <chrono>

namespace pimlow::server {

namespace {

// A monotonic clock, so a change of the wall clock cannot stretch or shorten the quiet second or
// the outage length.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StorageFault storageFault(StorageCause cause) {
    switch (cause) {
        case StorageCause::Unreachable: return {503, "The database cannot be reached. Try again in a moment."};
        case StorageCause::InDoubt:
            return {503, "The database stopped answering before it confirmed the change. Try again in a moment."};
        case StorageCause::Busy: return {503, "The database is busy. Try again in a moment."};
        case StorageCause::DiskFull:
            return {507, "The disk is full, so nothing was saved. Free some space and try again."};
        case StorageCause::ReadOnly: return {503, "The database is read-only, so nothing was saved."};
        case StorageCause::Damaged: return {500, "The database file is damaged."};
        case StorageCause::DiskError: return {500, "The disk holding the database could not be read or written."};
        case StorageCause::CannotOpen: return {500, "The database file cannot be opened."};
        // Unexpected, and any value outside the enum, falls through to the generic 500 below.
        case StorageCause::Unexpected: break;
    }
    return {500, "The database failed unexpectedly."};
}

HttpResponse StorageHealth::failed(const StoreFailure& failure) {
    const StorageFault fault = storageFault(failure.cause());
    // A connection that broke during a commit is the same outage as the ones that broke before it.
    const StorageCause logged = failure.cause() == StorageCause::InDoubt ? StorageCause::Unreachable : failure.cause();
    if (log_.report(logged, steadyMs())) spdlog::error("database: {} ({})", fault.message, failure.what());
    return errorResponse(fault.status, fault.message);
}

void StorageHealth::served() {
    if (const auto outageMs = log_.served(steadyMs())) {
        // The result is rounded to the nearest second: 1499 ms logs 1 s, and 1500 ms logs 2 s.
        spdlog::info("database: back, requests are served again ({} s after the first failure)",
                     (*outageMs + 500) / 1000);
    }
}

bool FaultLog::report(StorageCause cause, std::int64_t nowMs) {
    lastFailureMs_.store(nowMs, std::memory_order_relaxed);
    // The exchange makes this cause the last one reported. Busy, Busy, DiskFull logs twice, while
    // Busy, DiskFull, Busy logs three times. A previous value of 0 marks the start of a new
    // outage.
    const int before = reported_.exchange(static_cast<int>(cause), std::memory_order_relaxed);
    if (before == 0) firstFailureMs_.store(nowMs, std::memory_order_relaxed);
    return before != static_cast<int>(cause);
}

std::optional<std::int64_t> FaultLog::served(std::int64_t nowMs) {
    if (reported_.load(std::memory_order_relaxed) == 0) return std::nullopt;
    // With a last failure at 10000 ms, a request served at 10800 leaves the outage open; one
    // served at 11000 closes it.
    if (nowMs - lastFailureMs_.load(std::memory_order_relaxed) < kQuietMs) return std::nullopt;
    // Of requests served at once, the one that clears the outage says it ended.
    if (reported_.exchange(0, std::memory_order_relaxed) == 0) return std::nullopt;
    return nowMs - firstFailureMs_.load(std::memory_order_relaxed);
}

}  // namespace pimlow::server

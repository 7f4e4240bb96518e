// The throttles that slow guessing down, as one table: what each counts, by which key, how many
// failures are free and what follows them. The counts are kept in the store (ThrottleQueries) on
// its clock, so that every server on the data counts alike and a restart forgets nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/guard_store.h"

namespace pimlow::server {

enum class Throttle {
    LogInNameFromAddress,
    LogInFromAddress,
    JoinCodeOfAccount,
    JoinCodeFromAddress,
};

struct ThrottleRule {
    Throttle throttle;
    const char* keyPrefix;
    // Doubling: `free` failures, then each locks the key for twice as long as the one before, from
    // a second up to `maxWaitSeconds`. Draining: a level that rises by one with each failure and
    // sinks by `perHour` an hour; above `free` the key is locked until the level is back at it.
    enum class Shape { Doubling, Draining } shape;
    double free;
    double perHour;
    long long maxWaitSeconds;
    const char* threat;
};

const ThrottleRule& throttleRule(Throttle throttle);

// The store's key: the throttle's prefix and what it counts by, such as an account's id or an
// address (addressKey()). A name is counted by a digest, so that a key's length is bounded
// whatever was typed.
std::string throttleKey(Throttle throttle, std::string_view subject);
std::string nameDigest(std::string_view foldedName);

// The state after one more failure at `nowMs`.
ThrottleState afterFailure(const ThrottleRule& rule, const ThrottleState& before, std::int64_t nowMs);
// The state after one failure taken back at `nowMs`: an attempt is counted as failed before it is
// made (so that attempts made together cannot all pass the check), and taken back when it was right.
// A lock that no longer follows from the count ends.
ThrottleState afterForgiven(const ThrottleRule& rule, const ThrottleState& before, std::int64_t nowMs);
// Throttles with their keys, as one attempt steps them all.
using ThrottleKeys = std::vector<std::pair<Throttle, std::string>>;
// The store's steps for one more failure, or one taken back, of each key by its throttle's rule.
std::vector<std::pair<std::string, ThrottleStep>> failureSteps(const ThrottleKeys& keys);
std::vector<std::pair<std::string, ThrottleStep>> forgivingSteps(const ThrottleKeys& keys);

// Seconds, rounded up, before the key may be tried again; 0 when it may be tried now.
long long waitSeconds(const ThrottleState& state, std::int64_t nowMs);

// The wall clock, which the SQLite store counts by.
std::int64_t wallClockMs();

}  // namespace pimlow::server

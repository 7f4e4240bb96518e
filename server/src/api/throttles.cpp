/*
 * Defines the four throttle rules and the state steps the store applies with them. afterFailure
 * raises a key's state and afterForgiven takes one failure back; failureSteps and forgivingSteps
 * bind each key to its rule. Doubling rules count failures and lock for powers of two seconds,
 * while draining rules keep a level that sinks with time.
 */
#include "api/throttles.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace pimlow::server {
namespace {

constexpr long long kQuarterHourSeconds = 15 * 60;
constexpr double kMsPerHour = 3600.0 * 1000.0;

// Every throttle, with the threat it answers. A school's students share one address behind its
// router, so what an address may get wrong is far more than what one account or name may.
constexpr std::array<ThrottleRule, 4> kRules{{
    {Throttle::LogInNameFromAddress, "login ", ThrottleRule::Shape::Doubling, 5, 0, kQuarterHourSeconds,
     "guessing one account's password; counted per address, so that guesses from elsewhere never lock the "
     "owner out"},
    {Throttle::LogInFromAddress, "login-from ", ThrottleRule::Shape::Draining, 100, 100, kQuarterHourSeconds,
     "one address guessing the passwords of many names, a few tries each"},
    {Throttle::JoinCodeOfAccount, "join ", ThrottleRule::Shape::Doubling, 5, 0, kQuarterHourSeconds,
     "an account guessing join codes; never forgiven by a join, which an account can make at will"},
    {Throttle::JoinCodeFromAddress, "join-from ", ThrottleRule::Shape::Draining, 60, 60, kQuarterHourSeconds,
     "one address guessing join codes through many fresh accounts"},
}};

}  // namespace

const ThrottleRule& throttleRule(Throttle throttle) {
    for (const ThrottleRule& rule : kRules) {
        if (rule.throttle == throttle) return rule;
    }
    // Reached for a Throttle value that has no row in kRules.
    throw std::logic_error("a throttle without a rule");
}

std::string throttleKey(Throttle throttle, std::string_view subject) {
    return throttleRule(throttle).keyPrefix + std::string(subject);
}

// Hashes with libsodium's generic hash to 16 bytes and returns 32 lower-case hex characters,
// whatever the name's length.
std::string nameDigest(std::string_view foldedName) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(foldedName.data()),
                       foldedName.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

ThrottleState afterFailure(const ThrottleRule& rule, const ThrottleState& before, std::int64_t nowMs) {
    ThrottleState after = before;
    after.lastFailureMs = nowMs;
    if (rule.shape == ThrottleRule::Shape::Doubling) {
        after.count = before.count + 1;
        if (after.count >= rule.free) {
            // With 5 free failures, the 5th locks for 1 s, the 6th for 2 s, and the 15th and later
            // for 900 s. The cap of 20 keeps the shift in range.
            const int doublings = static_cast<int>(std::min(after.count - rule.free, 20.0));
            const long long lock = std::min(rule.maxWaitSeconds, 1LL << doublings);
            // A new failure never shortens an earlier, longer lock.
            after.lockedUntilMs = std::max<std::int64_t>(before.lockedUntilMs, nowMs + lock * 1000);
        }
        return after;
    }
    const double elapsedMs = static_cast<double>(std::max<std::int64_t>(0, nowMs - before.lastFailureMs));
    // The level sinks by perHour for each hour since the last failure and never goes below 0. For
    // example, login-from at level 50 is back at 0 after 30 minutes.
    const double drained = std::max(0.0, before.count - elapsedMs / kMsPerHour * rule.perHour);
    // Failures that arrive together, before any of them was counted, cannot lock the key for longer
    // than the longest wait.
    const double ceiling = rule.free + static_cast<double>(rule.maxWaitSeconds) * rule.perHour / 3600.0;
    // For login-from the ceiling is 100 + 900·100/3600 = 125. Its lock of (125 − 100)/100 hours is
    // exactly the 900-second cap.
    after.count = std::min(drained + 1, ceiling);
    if (after.count > rule.free) {
        // This is the time the level takes to drain back to free. For join-from, a level of 61
        // gives 1/60 of an hour, which is 60 seconds.
        const double lockMs = (after.count - rule.free) / rule.perHour * kMsPerHour;
        after.lockedUntilMs = std::max(before.lockedUntilMs, nowMs + static_cast<std::int64_t>(std::ceil(lockMs)));
    }
    return after;
}

ThrottleState afterForgiven(const ThrottleRule& rule, const ThrottleState& before, std::int64_t nowMs) {
    ThrottleState after = before;
    if (rule.shape == ThrottleRule::Shape::Doubling) {
        // Taking a failure back recomputes the lock that the lower count implies. The min below
        // never lengthens a lock, and below free the lock ends now.
        after.count = std::max(0.0, before.count - 1);
        const long long lock =
            after.count >= rule.free
                ? std::min(rule.maxWaitSeconds, 1LL << static_cast<int>(std::min(after.count - rule.free, 20.0)))
                : 0;
        after.lockedUntilMs = std::min<std::int64_t>(before.lockedUntilMs, nowMs + lock * 1000);
        return after;
    }
    const double elapsedMs = static_cast<double>(std::max<std::int64_t>(0, nowMs - before.lastFailureMs));
    // Drains first, then removes one. It moves lastFailureMs to now so that the drain already
    // applied is not counted again.
    after.count = std::max(0.0, before.count - elapsedMs / kMsPerHour * rule.perHour - 1);
    after.lastFailureMs = nowMs;
    const double lockMs = std::max(0.0, after.count - rule.free) / rule.perHour * kMsPerHour;
    after.lockedUntilMs = std::min(before.lockedUntilMs, nowMs + static_cast<std::int64_t>(std::ceil(lockMs)));
    return after;
}

namespace {

using Rule = ThrottleState (*)(const ThrottleRule&, const ThrottleState&, std::int64_t);

// Each lambda holds a reference into kRules, which has static storage, and a plain function
// pointer, so the steps stay valid after keys is gone.
std::vector<std::pair<std::string, ThrottleStep>> stepsOf(const ThrottleKeys& keys, Rule step) {
    std::vector<std::pair<std::string, ThrottleStep>> steps;
    for (const auto& [throttle, key] : keys) {
        const ThrottleRule& rule = throttleRule(throttle);
        steps.emplace_back(
            key, [&rule, step](const ThrottleState& before, std::int64_t now) { return step(rule, before, now); });
    }
    return steps;
}

}  // namespace

std::vector<std::pair<std::string, ThrottleStep>> failureSteps(const ThrottleKeys& keys) {
    return stepsOf(keys, afterFailure);
}

std::vector<std::pair<std::string, ThrottleStep>> forgivingSteps(const ThrottleKeys& keys) {
    return stepsOf(keys, afterForgiven);
}

long long waitSeconds(const ThrottleState& state, std::int64_t nowMs) {
    if (state.lockedUntilMs <= nowMs) return 0;
    // Rounded up, so 1 ms left reads as 1 second.
    return (state.lockedUntilMs - nowMs + 999) / 1000;
}

// Milliseconds since the Unix epoch by the system clock, which can jump when the clock is set,
// unlike a steady clock.
std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pimlow::server

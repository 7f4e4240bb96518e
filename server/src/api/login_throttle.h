// Slows down guessing: after a few failed log-ins for one name, each further try must wait
// longer, doubling up to a cap. LoginThrottle counts in this process's memory; the store counts
// for every server that shares the data (LoginFailureQueries).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pimlow::server {

// The rule, wherever the failures are counted: after a few failures each further one locks the
// name for longer, doubling up to a cap. Seconds of lock after `failures` failures; 0 for none.
long long lockSecondsAfter(int failures);
// Seconds, rounded up, from `nowMs` to `lockedUntilMs`; 0 once that has passed.
long long waitSecondsUntil(std::int64_t lockedUntilMs, std::int64_t nowMs);
std::int64_t wallClockMs();
// Failures of a name that has been quiet this long are forgotten.
inline constexpr std::int64_t kLoginFailureMemoryMs = 24LL * 60 * 60 * 1000;

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // Seconds still to wait before `name` may try again; 0 when it may try now.
    long long waitSeconds(const std::string& name, Clock::time_point now);
    void recordFailure(const std::string& name, Clock::time_point now);
    // Whether a log-in under `name` has failed since its last success.
    bool hasFailed(const std::string& name);
    void recordSuccess(const std::string& name);

    static constexpr int kFreeAttempts = 5;
    static constexpr long long kMaxWaitSeconds = 15 * 60;

private:
    struct Entry {
        int failures = 0;
        Clock::time_point lockedUntil{};
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace pimlow::server

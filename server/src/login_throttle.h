// Slows down guessing: after a few failed log-ins for one name, each further try must wait
// longer, doubling up to a cap.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pimlow::server {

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

/*
 * Counts failed log-ins per name in this process's memory, under one mutex, and turns each count
 * into a lock time. recordFailure sets the lock, waitSeconds reads it and recordSuccess forgets
 * the name. The free functions hold the doubling rule and the clock helpers that counting in the
 * store shares.
 */
#include "api/login_throttle.h"

#include <algorithm>

namespace pimlow::server {

long long lockSecondsAfter(int failures) {
    if (failures < LoginThrottle::kFreeAttempts) return 0;
    // Capping the doublings at 20 keeps the shift small. With 5 free attempts, the 5th failure
    // locks for 1 s, the 6th for 2 s, and from the 15th on the 900 s cap applies, since 2^10 =
    // 1024.
    const int doublings = std::min(failures - LoginThrottle::kFreeAttempts, 20);
    return std::min(LoginThrottle::kMaxWaitSeconds, 1LL << doublings);
}

long long waitSecondsUntil(std::int64_t lockedUntilMs, std::int64_t nowMs) {
    if (lockedUntilMs <= nowMs) return 0;
    // The wait is rounded up, so 1 ms left reads as 1 second, and a caller told 0 may try at once.
    return (lockedUntilMs - nowMs + 999) / 1000;
}

std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long LoginThrottle::waitSeconds(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.lockedUntil <= now) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.lockedUntil - now).count();
    return (left + 999) / 1000;
}

void LoginThrottle::recordFailure(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Bounded memory: names that only ever failed a little are forgotten first.
    if (entries_.size() > 10'000) {
        std::erase_if(entries_, [&](const auto& e) { return e.second.lockedUntil <= now; });
    }
    Entry& entry = entries_[name];
    ++entry.failures;
    if (const long long wait = lockSecondsAfter(entry.failures); wait > 0) {
        entry.lockedUntil = now + std::chrono::seconds(wait);
    }
}

bool LoginThrottle::hasFailed(const std::string& name) {
    std::lock_guard lock(mutex_);
    return entries_.count(name) > 0;
}

void LoginThrottle::recordSuccess(const std::string& name) {
    std::lock_guard lock(mutex_);
    entries_.erase(name);
}

}  // namespace pimlow::server

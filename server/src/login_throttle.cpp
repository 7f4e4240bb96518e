/*
 * Keeps, under one mutex, each name's failure count and the time its lock-out ends; a success
 * forgets the name entirely.
 */
#include "login_throttle.h"

#include <algorithm>

namespace pimlow::server {

long long LoginThrottle::waitSeconds(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.lockedUntil <= now) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.lockedUntil - now).count();
    // Rounds up: 1500 ms left gives 2 seconds, so a wait still running is never reported as 0.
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
    if (entry.failures >= kFreeAttempts) {
        // The fifth failure waits 1 s, the sixth 2 s, the tenth 32 s; from the fifteenth on, the
        // 900-second cap applies. Capping doublings at 20 keeps the shift small.
        int doublings = std::min(entry.failures - kFreeAttempts, 20);
        long long wait = std::min(kMaxWaitSeconds, 1LL << doublings);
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

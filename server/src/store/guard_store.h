// What the server counts to slow down guessing and flooding, kept with the data so that every
// server on it counts alike: the state of each throttle by its key (api/throttles.h names the keys
// and gives the rules), and how fast an account stores results. The queries are two groups of the
// store (store.h), in each dialect.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pimlow::server {

struct ThrottleState {
    double count = 0;                // what the key's rule counts: failures, or a draining level
    std::int64_t lockedUntilMs = 0;  // no try before this
    std::int64_t lastFailureMs = 0;  // when the count last changed

    bool operator==(const ThrottleState&) const = default;
};

// A rule's step: the state after one more failure at `nowMs`, or after one taken back.
using ThrottleStep = std::function<ThrottleState(const ThrottleState& before, std::int64_t nowMs)>;

struct ThrottleUpdate {
    bool stepped = false;               // false: a key was locked, and nothing changed
    std::vector<ThrottleState> before;  // one per key, zero for a key never counted
    std::int64_t nowMs = 0;             // the store's clock, the one every server shares
};

// A key quiet for this long, and not locked, is forgotten.
inline constexpr std::int64_t kThrottleMemoryMs = 24LL * 60 * 60 * 1000;

class ThrottleQueries {
public:
    virtual ~ThrottleQueries() = default;
    // One step for each key, by its rule, in one transaction that servers stepping the same keys at
    // once wait for; with `unlessLocked`, nothing changes when one of the keys is locked. So an
    // attempt counted before it is made can never slip past the count of another made with it.
    virtual ThrottleUpdate stepThrottles(const std::vector<std::pair<std::string, ThrottleStep>>& keys,
                                         bool unlessLocked) = 0;
    virtual void forgetThrottle(const std::string& key) = 0;
};

class ResultRateQueries {
public:
    virtual ~ResultRateQueries() = default;
    // When the user's `nth` newest result was stored (1 is the newest); none when there are fewer.
    virtual std::optional<std::int64_t> nthNewestResultAt(std::int64_t userId, int nth) = 0;
};

}  // namespace pimlow::server

/*
 * Tests the throttle rules by driving a ThrottleState through afterFailure and afterForgiven at
 * chosen clock times and checking waitSeconds after each move. The run helper replays a list of
 * steps against one rule from a fresh state, advancing its own millisecond clock. The tests cover
 * four things: the doubling lock on one name from one address, the hourly budget of one address,
 * taking back the count of a right attempt, and keys and name digests that stay apart.
 */
#include "api/throttles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

// Each step happens `afterMs` after the previous one; `wait` is what the key then asks.
struct Step {
    // The label SCOPED_TRACE attaches to any failed expectation in this step.
    const char* what;
    // Milliseconds added to the clock before this step acts.
    std::int64_t afterMs;
    // True records a failure; false only lets time pass, to check how the existing wait runs down.
    bool fail;
    // Whole seconds that waitSeconds must return after the step.
    long long wait;
};

void run(Throttle throttle, const std::vector<Step>& steps) {
    const ThrottleRule& rule = throttleRule(throttle);
    ThrottleState state;
    // A fixed start, so the time of each step is this plus the sum of the afterMs before it.
    std::int64_t now = 1'000'000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += step.afterMs;
        // The state is replaced, not changed in place: afterFailure returns the next state.
        if (step.fail) state = afterFailure(rule, state, now);
        EXPECT_EQ(waitSeconds(state, now), step.wait);
    }
}

// Traced: the fifth failure waits 1 s; 400 ms later 0.6 s remain and round up to 1; after 600 ms
// more it is 0; the sixth then waits 2, the seventh 4.
TEST(Throttles, APasswordGuessedFromOneAddressWaitsLongerAndLongerUpToAQuarterOfAnHour) {
    run(Throttle::LogInNameFromAddress, {
                                            {"a first failure is free", 0, true, 0},
                                            {"so is the fourth", 0, true, 0},
                                            {"", 0, true, 0},
                                            {"", 0, true, 0},
                                            {"the fifth begins a wait of a second", 0, true, 1},
                                            {"part of a second counts as one", 400, false, 1},
                                            {"the wait ends on time", 600, false, 0},
                                            {"the sixth doubles it", 0, true, 2},
                                            {"half-way", 1000, false, 1},
                                            {"over", 1000, false, 0},
                                            {"the seventh doubles again", 0, true, 4},
                                        });
    // Sixty failures at one instant would double far past the cap; the wait must be exactly 900
    // seconds.
    const ThrottleRule& rule = throttleRule(Throttle::LogInNameFromAddress);
    ThrottleState state;
    for (int i = 0; i < 60; ++i) state = afterFailure(rule, state, 0);
    EXPECT_EQ(waitSeconds(state, 0), 15 * 60);
}

// An address's budget drains by the hour: a school's many typos pass, a guesser's stream does not.
TEST(Throttles, AnAddressMayFailALotButOnlyAtAFewAnHour) {
    // Traced: 100 failures are free, the 101st waits 3600 s / 100 = 36 s; after 36 s one has
    // drained, and the next waits 36 again.
    const ThrottleRule& rule = throttleRule(Throttle::LogInFromAddress);
    ThrottleState state;
    std::int64_t now = 1'000'000;
    for (int i = 0; i < 100; ++i) state = afterFailure(rule, state, now);
    EXPECT_EQ(waitSeconds(state, now), 0) << "a hundred failures at once are free";
    state = afterFailure(rule, state, now);
    EXPECT_EQ(waitSeconds(state, now), 36) << "the next waits until one has drained, at 100 an hour";
    now += 36'000;
    EXPECT_EQ(waitSeconds(state, now), 0);
    state = afterFailure(rule, state, now);
    EXPECT_EQ(waitSeconds(state, now), 36) << "and so does each one after it";
    // An hour drains 100 of the 101 counted, leaving 1; 99 more bring it back to 100, still free.
    now += 3'600'000;
    for (int i = 0; i < 99; ++i) state = afterFailure(rule, state, now);
    EXPECT_EQ(waitSeconds(state, now), 0) << "an hour later the budget is whole again";
    // Failures counted together while the key was free lock it at most for the longest wait.
    for (int i = 0; i < 10'000; ++i) state = afterFailure(rule, state, now);
    EXPECT_EQ(waitSeconds(state, now), 15 * 60);
}

// An attempt counts as a failure before it is made; a right one takes its count back, and with it a
// lock that only that count had set, but never the failures before it.
TEST(Throttles, ARightAttemptTakesItsOwnCountBack) {
    // One instant for every call, so no count drains between a failure and its forgiving.
    const std::int64_t now = 1'000'000;
    {
        const ThrottleRule& rule = throttleRule(Throttle::JoinCodeOfAccount);
        ThrottleState state;
        for (int i = 0; i < 4; ++i) state = afterFailure(rule, state, now);
        const ThrottleState beforeAttempt = state;
        state = afterFailure(rule, state, now);
        EXPECT_EQ(waitSeconds(state, now), 1) << "the fifth attempt locks, right or wrong";
        // Forgiving brings the count back to 4, the value before the attempt, and the one-second
        // lock goes with it.
        state = afterForgiven(rule, state, now);
        EXPECT_EQ(state.count, beforeAttempt.count);
        EXPECT_EQ(waitSeconds(state, now), 0);
        // Three more failures make 7; forgiving one leaves 6, and the lock that the sixth set
        // stays at 2 s.
        for (int i = 0; i < 3; ++i) state = afterFailure(rule, state, now);
        state = afterForgiven(rule, state, now);
        EXPECT_EQ(state.count, 6);
        EXPECT_EQ(waitSeconds(state, now), 2) << "the sixth failure's lock stands";
    }
    {
        const ThrottleRule& rule = throttleRule(Throttle::JoinCodeFromAddress);
        ThrottleState state;
        // Sixty-one failures at once: one over this rule's free budget, which costs a 60-second
        // wait.
        for (int i = 0; i < 61; ++i) state = afterFailure(rule, state, now);
        EXPECT_EQ(waitSeconds(state, now), 60);
        state = afterForgiven(rule, state, now);
        EXPECT_EQ(waitSeconds(state, now), 0);
        // The count is checked within a tolerance rather than for exact equality.
        EXPECT_NEAR(state.count, 60, 1e-9);
        // Forgiving an empty state keeps its count at zero.
        EXPECT_EQ(afterForgiven(rule, ThrottleState{}, now).count, 0) << "never below nothing";
    }
}

// The same id, "42", must give a different key under each throttle, and each rule must name a
// threat; a digest repeats for the same name, differs for a near one and stays 32 long even for
// 60,000 characters.
TEST(Throttles, EveryThrottleHasItsOwnKeysAndANameCountsByADigestOfBoundedLength) {
    const std::vector<Throttle> all = {Throttle::LogInNameFromAddress, Throttle::LogInFromAddress,
                                       Throttle::JoinCodeOfAccount, Throttle::JoinCodeFromAddress};
    std::vector<std::string> keys;
    for (Throttle t : all) {
        const std::string key = throttleKey(t, "42");
        for (const std::string& other : keys) EXPECT_NE(key, other);
        keys.push_back(key);
        EXPECT_NE(throttleRule(t).threat, nullptr);
    }
    EXPECT_EQ(nameDigest("anna"), nameDigest("anna"));
    EXPECT_NE(nameDigest("anna"), nameDigest("anne"));
    EXPECT_EQ(nameDigest(std::string(60'000, 'a')).size(), 32u);
}

}  // namespace
}  // namespace pimlow::server

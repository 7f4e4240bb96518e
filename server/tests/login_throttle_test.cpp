/*
 * Drives LoginThrottle with a fake clock: each step advances a time point from the epoch, records
 * a failure or success for a name, then checks waitSeconds. The tables trace the rule it keeps:
 * four free failures, then a wait of one second that doubles with each further failure, rounded up
 * to whole seconds, cleared by a success, capped at kMaxWaitSeconds and kept apart per name.
 */
#include "api/login_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

// Each step happens `after` the previous one; `wait` is what the throttle then asks of the name.
struct Step {
    const char* what;
    std::chrono::milliseconds after;
    // Ask records nothing and only reads the wait at the new time.
    enum { Fail, Succeed, Ask } action;
    long long wait;
};

TEST(LoginThrottle, WaitsGrowByDoublingAndEndOnTime) {
    const std::vector<Step> steps = {
        {"a first failure is free", 0ms, Step::Fail, 0},
        {"so is the fourth", 0ms, Step::Fail, 0},
        {"", 0ms, Step::Fail, 0},
        {"", 0ms, Step::Fail, 0},
        {"the fifth begins a wait of a second", 0ms, Step::Fail, 1},
        {"part of a second counts as one", 400ms, Step::Ask, 1},
        {"the wait ends on time", 600ms, Step::Ask, 0},
        {"the sixth doubles it", 0ms, Step::Fail, 2},
        {"half-way", 1000ms, Step::Ask, 1},
        {"over", 1000ms, Step::Ask, 0},
        {"the seventh doubles again", 0ms, Step::Fail, 4},
        {"a success forgets everything", 4000ms, Step::Succeed, 0},
        {"the next failure is free again", 0ms, Step::Fail, 0},
    };
    LoginThrottle throttle;
    // Starts at the clock's epoch; only the differences between steps matter.
    Clock::time_point now{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += step.after;
        if (step.action == Step::Fail) throttle.recordFailure("anna", now);
        if (step.action == Step::Succeed) throttle.recordSuccess("anna");
        EXPECT_EQ(throttle.waitSeconds("anna", now), step.wait);
    }
}

TEST(LoginThrottle, TheWaitIsCappedAndNamesAreIndependent) {
    LoginThrottle throttle;
    Clock::time_point now{};
    // Sixty failures would double the wait far past any cap, so it must read exactly
    // kMaxWaitSeconds.
    for (int i = 0; i < 60; ++i) throttle.recordFailure("anna", now);
    EXPECT_EQ(throttle.waitSeconds("anna", now), LoginThrottle::kMaxWaitSeconds);
    EXPECT_EQ(throttle.waitSeconds("bert", now), 0);
    EXPECT_TRUE(throttle.hasFailed("anna"));
    EXPECT_FALSE(throttle.hasFailed("bert"));
    // One failure marks bert as failed while its wait stays 0.
    throttle.recordFailure("bert", now);
    EXPECT_TRUE(throttle.hasFailed("bert"));
    EXPECT_EQ(throttle.waitSeconds("bert", now), 0);
    throttle.recordSuccess("anna");
    EXPECT_FALSE(throttle.hasFailed("anna"));
}

}  // namespace
}  // namespace pimlow::server

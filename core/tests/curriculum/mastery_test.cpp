/*
 * Checks how mastery percentages are computed. `successPercentage` rounds down to a whole percent
 * and gives 0 for no results. `lessonMastery` takes lifetime totals plus the newest outcomes,
 * first to last. In the cases, a 95% lifetime rate masters and 93% does not. A run of the newest
 * 10 with no error, 15 with at most one, or 20 with at most two also masters, and then reports the
 * best such run's rate even when it is below the lifetime rate.
 */
#include "pimlow/mastery.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace pimlow {
namespace {

TEST(SuccessPercentage, RoundsDownToWholePercent) {
    struct Case {
        long long successes;
        long long total;
        int expected;
    };
    // 189/200 is 94.5 and gives 94. The 10^12 case stays at 99.
    const Case cases[] = {
        {19, 20, 95}, {189, 200, 94}, {2, 3, 66},
        {1, 3, 33},   {199, 200, 99}, {0, 5, 0},
        {5, 5, 100},  {0, 0, 0},      {999'999'999'999, 1'000'000'000'000, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.successes) + "/" + std::to_string(c.total));
        EXPECT_EQ(successPercentage(c.successes, c.total), c.expected);
    }
}

// Outcomes written newest first, as the store hands them over: 'o' a success, 'x' an error.
class Outcomes {
public:
    explicit Outcomes(const std::string& newestFirst) : size_(newestFirst.size()) {
        for (std::size_t i = 0; i < size_ && i < flags_.size(); ++i) flags_[i] = newestFirst[i] == 'o';
    }
    std::span<const bool> span() const { return {flags_.data(), size_}; }

private:
    std::array<bool, 64> flags_{};
    std::size_t size_;
};

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(LessonMastery, LifetimeRateAndRecentRuns) {
    struct Case {
        const char* name;
        long long exercises;
        long long successes;
        std::string recentNewestFirst;
        LessonMastery expected;
    };
    const Case cases[] = {
        {"no results", 0, 0, "", {false, 0}},
        {"nine without error: lifetime 100%, too few for a run", 9, 9, repeat('o', 9), {true, 100}},
        {"a single success", 1, 1, "o", {true, 100}},
        {"nine of ten, too few for a run", 10, 9, "o" + repeat('x', 1) + repeat('o', 8), {false, 90}},
        {"ten without error", 10, 10, repeat('o', 10), {true, 100}},
        {"lifetime 95% while every window has too many errors", 60, 57, "xxx" + repeat('o', 17), {true, 95}},
        {"lifetime 93% and no window", 60, 56, "xxxx" + repeat('o', 16), {false, 93}},
        {"last ten clean after a poor history", 40, 10, repeat('o', 10) + repeat('x', 10), {true, 100}},
        {"one error in the last ten, only 14 results", 14, 13, "ox" + repeat('o', 12), {false, 92}},
        {"one error in the last 15", 15, 14, "ox" + repeat('o', 13), {true, 93}},
        {"two errors in the last 15, only 19 results",
         19,
         17,
         "ox" + repeat('o', 8) + "x" + repeat('o', 8),
         {false, 89}},
        {"two errors in the last 20", 20, 18, "ox" + repeat('o', 8) + "x" + repeat('o', 9), {true, 90}},
        {"three errors in the last 20",
         20,
         17,
         "ox" + repeat('o', 8) + "x" + repeat('o', 5) + "x" + repeat('o', 3),
         {false, 85}},
        {"two windows qualify: the better rate is reported",
         25,
         19,
         "ox" + repeat('o', 18) + repeat('x', 5),
         {true, 95}},
        {"a run's rate replaces a higher lifetime rate", 100, 98, "x" + repeat('o', 18) + "x", {true, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.recentNewestFirst.size(), 64u);
        // The temporary `Outcomes` lives until the end of this full expression, which covers the
        // whole call reading its span.
        EXPECT_EQ(lessonMastery(c.exercises, c.successes, Outcomes(c.recentNewestFirst).span()), c.expected);
    }
}

}  // namespace
}  // namespace pimlow

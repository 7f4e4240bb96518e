// When a lesson counts as mastered, and the success rates the progress page shows.
#pragma once

#include <span>

namespace pimlow {

// Whole percent, rounded down, so that a rate shown as 95% has really reached it. 0 when total is 0.
int successPercentage(long long successes, long long total);

struct LessonMastery {
    bool mastered;
    int successPercentage;

    bool operator==(const LessonMastery&) const = default;
};

// `recentSuccesses` holds the outcomes of the lesson's latest results, newest first (at least the
// last 20 when there are that many). A lesson is mastered by a lifetime rate of 95% or more, however
// few its exercises, or by a run: the last 10 without error, at most 1 error in the last 15, or at
// most 2 in the last 20. Mastered by a run, it reports the best qualifying run's rate.
LessonMastery lessonMastery(long long exercises, long long successes, std::span<const bool> recentSuccesses);

// The longest run the rule looks at: how many latest outcomes the store must hand over.
inline constexpr int kMasteryWindowMax = 20;

}  // namespace pimlow

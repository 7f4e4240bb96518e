// When a lesson counts as mastered, and the success rates the progress page shows.
#pragma once

#include <array>
#include <span>

#include "pimlow/pitch.h"

namespace pimlow {

// Whole percent, rounded down, so that a rate shown as 95% has really reached it. 0 when total is 0.
int successPercentage(long long successes, long long total);

struct LessonMastery {
    bool mastered;
    int successPercentage;

    bool operator==(const LessonMastery&) const = default;
};

// A run of a lesson's latest outcomes that masters it: the last `exercises` with at most `maxErrors`
// wrong among them.
struct MasteryRun {
    int exercises;
    int maxErrors;
};

// A lesson is mastered by a lifetime rate of `masteredPercentage` or more, or by any of `runs`.
struct MasteryRule {
    int masteredPercentage;
    std::array<MasteryRun, 3> runs;
};
inline constexpr MasteryRule kMasteryRule{95, {{{10, 0}, {15, 1}, {20, 2}}}};

// `recentSuccesses` holds the outcomes of the lesson's latest results, newest first (at least the
// last kMasteryWindowMax when there are that many). The lifetime rate counts however few the
// exercises; mastered by a run, a lesson reports the best qualifying run's rate.
LessonMastery lessonMastery(long long exercises, long long successes, std::span<const bool> recentSuccesses);

// The longest run the rule looks at: how many latest outcomes the store must hand over.
inline constexpr int kMasteryWindowMax = kMasteryRule.runs.back().exercises;

// `{masteredPercentage, runs: [{exercises, maxErrors}]}`, which the user manual states.
void to_json(WireJson& j, const MasteryRun& run);
void to_json(WireJson& j, const MasteryRule& rule);

}  // namespace pimlow

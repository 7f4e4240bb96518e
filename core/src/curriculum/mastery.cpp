/*
 * Decides whether a lesson is mastered. Any run in kMasteryRule that the newest results satisfy
 * masters it first. Otherwise the lifetime success rate must reach the rule's percentage.
 */
#include "pimlow/mastery.h"

#include <algorithm>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace pimlow {

int successPercentage(long long successes, long long total) {
    if (total <= 0) return 0;
    // Truncates toward zero: 2 of 3 gives 66. A zero or negative total gives 0 rather than
    // dividing by zero.
    return static_cast<int>(successes * 100 / total);
}

LessonMastery lessonMastery(long long exercises, long long successes, std::span<const bool> recentSuccesses) {
    bool byRun = false;
    int runRate = 0;
    for (const MasteryRun& run : kMasteryRule.runs) {
        const auto size = static_cast<std::size_t>(run.exercises);
        // A run needs at least its length of recent results, and only the first run.exercises
        // entries count.
        if (recentSuccesses.size() < size) continue;
        const auto hits = std::count(recentSuccesses.begin(), recentSuccesses.begin() + run.exercises, true);
        if (run.exercises - hits > run.maxErrors) continue;
        byRun = true;
        runRate = std::max(runRate, successPercentage(hits, run.exercises));
    }
    // A passing run wins even when the lifetime rate is low, and the reported rate is the best
    // among passing runs.
    if (byRun) return {true, runRate};
    int lifetime = successPercentage(successes, exercises);
    // With no exercises a lesson is never mastered by rate, even at a 0 threshold.
    return {exercises > 0 && lifetime >= kMasteryRule.masteredPercentage, lifetime};
}

void to_json(WireJson& j, const MasteryRun& run) {
    j = WireJson{{"exercises", run.exercises}, {"maxErrors", run.maxErrors}};
}

void to_json(WireJson& j, const MasteryRule& rule) {
    j = WireJson{{"masteredPercentage", rule.masteredPercentage}, {"runs", rule.runs}};
}

}  // namespace pimlow

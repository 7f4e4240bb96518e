/*
 * Rounds success percentages and orders missed degrees for the exercise summary, and writes each
 * missed degree as a {degree, count} object.
 */
#include "pimlow/exercise_summary.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pimlow {

// Computes round-half-up of 100 * exercises / attempts: 1 of 8 gives (200 + 8) / 16 = 13 for 12.5,
// and 1 of 3 gives 203 / 6 = 33. A zero or negative input gives 0.
int summarySuccessRate(long long exercises, long long attempts) {
    if (exercises <= 0 || attempts <= 0) return 0;
    // Integer arithmetic, so 0.5 is never at the mercy of a binary fraction.
    return static_cast<int>((exercises * 200 + attempts) / (attempts * 2));
}

std::vector<MissedDegree> sortMissedDegrees(std::span<const MissedDegree> inFirstMissOrder) {
    std::vector<MissedDegree> sorted(inFirstMissOrder.begin(), inFirstMissOrder.end());
    // The stable sort puts most-missed first and keeps first-miss order among equal counts.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MissedDegree& a, const MissedDegree& b) { return a.count > b.count; });
    return sorted;
}

void to_json(WireJson& j, const MissedDegree& missed) {
    j = WireJson{{"degree", missed.degree}, {"count", missed.count}};
}

}  // namespace pimlow

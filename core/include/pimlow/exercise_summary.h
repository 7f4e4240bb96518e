// The numbers of the exercise summary shown after a run.
#pragma once

#include <span>
#include <vector>

#include "pimlow/pitch.h"

namespace pimlow {

// Whole percent of answers that were right, halves rounded up; 0 when nothing was right (so also
// when nothing was answered). Timed-out exercises are in neither number.
int summarySuccessRate(long long exercises, long long attempts);

struct MissedDegree {
    Degree degree;
    int count;

    bool operator==(const MissedDegree&) const = default;
};

// Most missed first; equal counts keep the order of their first miss, which is the input's order.
std::vector<MissedDegree> sortMissedDegrees(std::span<const MissedDegree> inFirstMissOrder);

// `{degree, count}`.
void to_json(WireJson& j, const MissedDegree& missed);

}  // namespace pimlow

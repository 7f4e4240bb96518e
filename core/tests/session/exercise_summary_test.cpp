/*
 * Tests two summary helpers: the success rate as a whole percent, rounded half up, and the
 * ordering of missed degrees, most missed first with ties left in input order. Each test runs a
 * table of cases under a trace naming the case.
 */
#include "pimlow/exercise_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow {
namespace {

TEST(SummarySuccessRate, RoundsHalvesUp) {
    struct Case {
        long long exercises;
        long long attempts;
        int expected;
    };
    // 1/8 is 12.5% and becomes 13; 1/200 is 0.5% and becomes 1, while 1/400 is 0.25% and becomes
    // 0; no attempts gives 0.
    const Case cases[] = {
        {8, 12, 67}, {1, 8, 13},  {0, 0, 0},       {0, 5, 0},      {5, 5, 100},
        {1, 200, 1}, {1, 400, 0}, {199, 200, 100}, {397, 400, 99}, {2, 3, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.exercises) + "/" + std::to_string(c.attempts));
        EXPECT_EQ(summarySuccessRate(c.exercises, c.attempts), c.expected);
    }
}

TEST(SortMissedDegrees, MostMissedFirstTiesInFirstMissOrder) {
    using D = Degree;
    struct Case {
        const char* name;
        std::vector<MissedDegree> input;
        std::vector<MissedDegree> expected;
    };
    // Sol and Mi tie at 2, so they keep their input order behind La's 3.
    const Case cases[] = {
        {"empty", {}, {}},
        {"ties keep their order", {{D::Sol, 2}, {D::Mi, 2}, {D::La, 3}}, {{D::La, 3}, {D::Sol, 2}, {D::Mi, 2}}},
        {"all equal", {{D::Si, 1}, {D::Re, 1}, {D::HighDo, 1}}, {{D::Si, 1}, {D::Re, 1}, {D::HighDo, 1}}},
        {"ascending reversed", {{D::Do, 1}, {D::Re, 2}, {D::Mi, 3}}, {{D::Mi, 3}, {D::Re, 2}, {D::Do, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sortMissedDegrees(c.input), c.expected);
    }
}

}  // namespace
}  // namespace pimlow

/*
 * Tests how summarizeResults turns per-level totals, each lesson's latest outcomes and recent
 * results into four lists. These are success by level, totals by mode, and one row per mode and
 * lesson with its latest key and mastery, plus the recent results passed through. toJson gives the
 * wire form, with null for an average that has no times.
 */
#include "pimlow/results_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pimlow {
namespace {

// The mean is rounded half up: 3903/4 = 975.75 gives 976, 5/2 = 2.5 gives 3, and 1/3 gives 0; a
// count of 0 gives nullopt whatever the sum.
TEST(RoundedMean, RoundsHalfUpAndHasNoneForNothing) {
    struct Case {
        long long sum;
        long long count;
        std::optional<long long> expected;
    };
    const Case cases[] = {
        {3903, 4, 976}, {3002, 3, 1001}, {2449, 1, 2449},      {5, 2, 3},
        {3, 2, 2},      {1, 3, 0},       {0, 0, std::nullopt}, {7, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + "/" + std::to_string(c.count));
        EXPECT_EQ(roundedMean(c.sum, c.count), c.expected);
    }
}

// Arguments follow ResultTotals' member order: level, mode, lesson, exercise and success counts,
// response-time sum and count, then the last id with its key.
ResultTotals row(int level, std::string mode, int lesson, std::int64_t exercises, std::int64_t successes,
                 std::int64_t rtSum, std::int64_t rtCount, std::int64_t lastId, std::string lastKey) {
    return {level, std::move(mode), lesson, exercises, successes, rtSum, rtCount, lastId, std::move(lastKey)};
}

TEST(SummarizeResults, GroupsByLevelModeAndLessonInLevelOrder) {
    // Rows arrive in no particular order; one level holds a chord type of another level, and one
    // chord type is unknown to this version.
    const std::vector<ResultTotals> totals = {
        row(2, "minor", 3, 1, 0, 0, 0, 4, "A"),    row(1, "major", 2, 1, 1, 901, 1, 1, "D"),
        row(1, "major", 1, 3, 2, 3002, 3, 5, "G"), row(9, "lydian", 1, 2, 2, 100, 1, 8, "F"),
        row(2, "minor", 1, 1, 1, 0, 0, 6, "Eb"),   row(3, "major", 1, 1, 0, 500, 1, 7, "C"),
    };
    const std::vector<LessonRecent> lessons = {
        {"major", 1, {true, false, true, false}},
        {"major", 2, {true}},
        {"minor", 1, {true}},
        {"minor", 3, {false}},
        {"lydian", 1, {true, true}},
    };
    const std::vector<RecentResult> recent = {
        {8, "2026-12-14T05:04:55.123Z", 9, "Do", "F", "lydian", "1", true, false}};
    const ResultsSummary s = summarizeResults(totals, lessons, recent);

    // Levels are listed in ascending order. Level 1 holds 2 of 3 plus 1 of 1, so 3 of 4 is 75%,
    // and the unknown level 9 still gets a row.
    EXPECT_EQ(s.summary, (std::vector<LevelSummary>{{1, 75}, {2, 50}, {3, 0}, {9, 100}}));
    // Major sums three rows: 3 of 5 right is 60%, and (901 + 3002 + 500) / 5 = 880.6 rounds to
    // 881. Minor has no timed answers, so its average is nullopt, and the unknown lydian still
    // follows.
    EXPECT_EQ(s.summaryByMode, (std::vector<ModeSummary>{
                                   {"major", 5, 60, 881}, {"minor", 2, 50, std::nullopt}, {"lydian", 2, 100, 100}}));
    // The merged major lesson 1 averages (3002 + 500) / 4 = 875.5, rounded up to 876; its key C
    // comes from the row with the higher last id, 7 against 5.
    EXPECT_EQ(s.summaryByLesson, (std::vector<LessonSummary>{
                                     // Levels 1 and 3 both hold major lesson 1: one row, the latest key, 2 of 4 is 50%.
                                     {"major", 1, "C", 4, 50, 876, false},
                                     {"major", 2, "D", 1, 100, 901, true},
                                     {"minor", 1, "Eb", 1, 100, std::nullopt, true},
                                     {"minor", 3, "A", 1, 0, std::nullopt, false},
                                     {"lydian", 1, "F", 2, 100, 100, true},
                                 }));
    EXPECT_EQ(s.recent, recent);
}

TEST(SummarizeResults, MasteryUsesTheLessonsOwnLatestOutcomes) {
    struct Case {
        const char* name;
        std::int64_t exercises;
        std::int64_t successes;
        std::vector<bool> newestFirst;
        bool mastered;
        int percentage;
    };
    // Ten right answers master a lesson and report 100, even though the lifetime share is 10 of
    // 40. With fewer outcomes the lifetime share decides: 95% masters and 94% does not, and no
    // outcomes at all fall back to the lifetime share.
    const std::vector<bool> tenRight(10, true);
    const Case cases[] = {
        {"ten right after a poor history", 40, 10, tenRight, true, 100},
        {"lifetime 95% without a run", 60, 57, {false, false, false}, true, 95},
        {"lifetime 94% without a run", 100, 94, {false}, false, 94},
        {"no outcomes handed over: lifetime only", 5, 5, {}, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultsSummary s = summarizeResults({row(1, "major", 1, c.exercises, c.successes, 0, 0, 1, "C")},
                                                  {{"major", 1, c.newestFirst}}, {});
        ASSERT_EQ(s.summaryByLesson.size(), 1u);
        EXPECT_EQ(s.summaryByLesson[0].mastered, c.mastered);
        EXPECT_EQ(s.summaryByLesson[0].successPercentage, c.percentage);
    }
}

TEST(SummarizeResults, WireFormHasFourListsAndNullForNoTimes) {
    const ResultsSummary empty = summarizeResults({}, {}, {});
    EXPECT_EQ(toJson(empty),
              nlohmann::json::parse(R"({"summary":[],"summaryByMode":[],"summaryByLesson":[],"recent":[]})"));

    // A row with a time count of 0 shows its average as JSON null, not 0, in both the mode and the
    // lesson lists.
    const ResultsSummary one =
        summarizeResults({row(2, "minor", 1, 1, 1, 0, 0, 3, "Eb")}, {{"minor", 1, {true}}},
                         {{3, "2026-12-14T05:04:55.123Z", 2, "HighDo", "Eb", "minor", "all", true, false}});
    EXPECT_EQ(toJson(one), nlohmann::json::parse(R"({
        "summary": [{"level": 2, "successPercentage": 100}],
        "summaryByMode": [{"mode": "minor", "exercises": 1, "successPercentage": 100, "avgResponseTimeMs": null}],
        "summaryByLesson": [{"mode": "minor", "lesson": 1, "key": "Eb", "exercises": 1, "successPercentage": 100,
                             "avgResponseTimeMs": null, "mastered": true}],
        "recent": [{"id": 3, "createdAt": "2026-12-14T05:04:55.123Z", "level": 2, "note": "HighDo", "key": "Eb",
                    "mode": "minor", "octaves": "all", "correct": true, "timedOut": false}]
    })"));
}

}  // namespace
}  // namespace pimlow

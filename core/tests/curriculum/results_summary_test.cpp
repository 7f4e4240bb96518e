/*
 * Checks the server side and the interface side of results summaries. `summarizeResults` turns
 * per-lesson totals and newest outcomes into four lists: per level, per mode, per lesson, and
 * recent. Lessons sharing a mode and number are merged across levels. `toJson` writes that form,
 * and `readResultsSummary` reads it back. Reading turns any malformed member into none or an empty
 * value instead of failing.
 */
#include "pimlow/results_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "pimlow/mastery.h"

namespace pimlow {
namespace {

TEST(RoundedMean, RoundsHalfUpAndHasNoneForNothing) {
    struct Case {
        long long sum;
        long long count;
        std::optional<long long> expected;
    };
    // Half rounds up. 3903/4 = 975.75 gives 976, 5/2 gives 3, 3/2 gives 2 and 1/3 gives 0. A count
    // of 0 gives none, whatever the sum.
    const Case cases[] = {
        {3903, 4, 976}, {3002, 3, 1001}, {2449, 1, 2449},      {5, 2, 3},
        {3, 2, 2},      {1, 3, 0},       {0, 0, std::nullopt}, {7, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + "/" + std::to_string(c.count));
        EXPECT_EQ(roundedMean(c.sum, c.count), c.expected);
    }
}

// The argument order is exactly the order of the `ResultTotals` fields.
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
    // Traced: level 1 has 3 of 4 right, 75%. Level 2 has 1 of 2, 50%. Major has 3 of 5, 60%, with
    // (901+3002+500)/5 = 880.6 rounding to 881 ms. Minor has no timed results, so its time is
    // none. Level 9 and the unknown "lydian" are kept and sort after the known ones.
    const ResultsSummary s = summarizeResults(totals, lessons, recent);

    EXPECT_EQ(s.summary, (std::vector<LevelSummary>{{1, 75}, {2, 50}, {3, 0}, {9, 100}}));
    EXPECT_EQ(s.summaryByMode, (std::vector<ModeSummary>{
                                   {"major", 5, 60, 881}, {"minor", 2, 50, std::nullopt}, {"lydian", 2, 100, 100}}));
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

// The rule itself is tested with lessonMastery; the summary only has to hand each lesson its own
// totals and its own latest outcomes.
TEST(SummarizeResults, EachLessonIsJudgedOnItsOwnLatestOutcomes) {
    // Equal totals: only the order of their outcomes tells the two major lessons apart.
    std::vector<bool> latestClean(kMasteryWindowMax, true);
    // `latestClean` is newest-first: a full window of successes, then ten errors. `latestErrors`
    // is the reverse.
    latestClean.insert(latestClean.end(), 10, false);
    std::vector<bool> latestErrors(10, false);
    latestErrors.insert(latestErrors.end(), kMasteryWindowMax, true);
    const ResultsSummary s =
        summarizeResults({row(1, "major", 1, 30, 20, 0, 0, 1, "C"), row(1, "major", 2, 30, 20, 0, 0, 2, "C"),
                          row(2, "minor", 1, 30, 20, 0, 0, 3, "C")},
                         {{"major", 2, latestErrors}, {"major", 1, latestClean}}, {});
    // Reproduces what the summary must do: keep at most `kMasteryWindowMax` newest outcomes and
    // judge them against the same totals.
    auto rule = [](const std::vector<bool>& newestFirst) {
        std::array<bool, kMasteryWindowMax> window{};
        const std::size_t n = std::min(newestFirst.size(), window.size());
        std::copy_n(newestFirst.begin(), n, window.begin());
        return lessonMastery(30, 20, std::span<const bool>(window.data(), n));
    };
    ASSERT_EQ(s.summaryByLesson.size(), 3u);
    auto judged = [&](std::size_t i) {
        return LessonMastery{s.summaryByLesson[i].mastered, s.summaryByLesson[i].successPercentage};
    };
    // The outcomes were handed over in the other order, so the match shows they are found by mode
    // and lesson, not by position.
    EXPECT_EQ(judged(0), rule(latestClean));
    EXPECT_EQ(judged(1), rule(latestErrors));
    EXPECT_EQ(judged(2), rule({}));  // no outcomes handed over: the lifetime rate alone
    EXPECT_TRUE(judged(0).mastered);
    EXPECT_FALSE(judged(1).mastered);
}

TEST(SummarizeResults, WireFormHasFourListsAndNullForNoTimes) {
    const ResultsSummary empty = summarizeResults({}, {}, {});
    // With no time count, `avgResponseTimeMs` is written as null rather than left out.
    EXPECT_EQ(toJson(empty),
              nlohmann::json::parse(R"({"summary":[],"summaryByMode":[],"summaryByLesson":[],"recent":[]})"));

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

// The interface reads back exactly what the server writes.
TEST(ReadResultsSummary, ReadsWhatTheServerWrites) {
    const ResultsSummary written =
        summarizeResults({row(2, "minor", 1, 4, 3, 3903, 4, 3, "Eb"), row(1, "major", 6, 1, 0, 0, 0, 1, "C")},
                         {{"minor", 1, {true, true, false, true}}},
                         {{3, "2026-12-14T05:04:55.123Z", 2, "HighDo", "Eb", "minor", "all", true, false}});
    // The read-back lists come out sorted by level, then mode. The recent entry has no id on the
    // read side. Minor lesson 1 has 3 of 4 right (75%), and one of its outcomes is a miss, so it
    // is not mastered.
    const ReceivedSummary read = readResultsSummary(toJson(written));
    EXPECT_EQ(read.summary, (std::vector<ReceivedLevel>{{1, 0}, {2, 75}}));
    EXPECT_EQ(read.summaryByMode, (std::vector<ReceivedMode>{{"major", 1, 0, std::nullopt}, {"minor", 4, 75, 976}}));
    EXPECT_EQ(read.summaryByLesson, (std::vector<ReceivedLesson>{{"major", 6, "C", 1, 0, std::nullopt, false},
                                                                 {"minor", 1, "Eb", 4, 75, 976, false}}));
    EXPECT_EQ(
        read.recent,
        (std::vector<ReceivedResult>{{"2026-12-14T05:04:55.123Z", 2, "HighDo", "Eb", "minor", "all", true, false}}));
}

// Whatever arrives, reading gives values or none and never fails: a member of another type is
// none, an entry that is not an object is an empty entry, a list that is not one is empty.
TEST(ReadResultsSummary, ReadsWhatItCanOfAnythingElse) {
    // Traced: "2" as a level and 3 as a mode read as none or empty. 2.0 reads as lesson 2. "yes"
    // and 1 read as false. The number 3 as `octaves` reads as the text "3". An empty key reads as
    // none. The non-object 7 becomes an empty entry.
    const ReceivedSummary read = readResultsSummary(nlohmann::json::parse(R"({
        "summary": [{"level": "2", "successPercentage": 80.5}, 7],
        "summaryByMode": {"mode": "major"},
        "summaryByLesson": [{"mode": 3, "lesson": 2.0, "key": null, "exercises": 1.5, "mastered": "yes"}],
        "recent": [{"createdAt": 5, "level": 1, "note": "Sol", "key": "", "mode": "major", "octaves": 3,
                    "correct": 1, "timedOut": true}]
    })"));
    EXPECT_EQ(read.summary, (std::vector<ReceivedLevel>{{std::nullopt, 80.5}, {}}));
    EXPECT_TRUE(read.summaryByMode.empty());
    EXPECT_EQ(read.summaryByLesson,
              (std::vector<ReceivedLesson>{{"", 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}}));
    EXPECT_EQ(read.recent, (std::vector<ReceivedResult>{{"", 1, "Sol", std::nullopt, "major", "3", false, true}}));
    for (const char* text : {"null", "[]", "\"summary\"", "{}"}) {
        EXPECT_EQ(readResultsSummary(nlohmann::json::parse(text)), ReceivedSummary{}) << text;
    }
}

}  // namespace
}  // namespace pimlow

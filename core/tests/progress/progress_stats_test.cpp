/*
 * Tests for the day arithmetic and daily statistics behind the progress page. Epoch milliseconds
 * plus a minute offset become local day numbers and ISO dates. Timed counts are grouped into local
 * days within a 365-day window, and the sorted JSON is read back into a daily chart and a
 * per-degree table with ratings.
 */
#include "pimlow/progress_stats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using nlohmann::json;

// Milliseconds in one hour.
constexpr long long kHour = 3'600'000;

// The offset is added before the day is taken, and the day number is floored, not truncated: −1 ms
// lands on 1969-12-31. At +330 minutes, local midnight is UTC midnight minus 5 h 30 min.
TEST(LocalDay, ShiftsByTheOffsetAcrossMidnight) {
    const long long midnightUtc = 20'436 * 24 * kHour;  // 2025-12-14T00:00:00Z
    struct Case {
        long long epochMs;
        int offsetMinutes;
        const char* date;
    };
    const Case cases[] = {
        {midnightUtc, 0, "2025-12-14"},
        {midnightUtc - 1, 0, "2025-12-13"},
        {midnightUtc - kHour, 60, "2025-12-14"},        // 00:00 in Rome
        {midnightUtc - kHour - 1, 60, "2025-12-13"},    // 23:59:59.999 in Rome
        {midnightUtc + 4 * kHour, -300, "2025-12-13"},  // 23:00 in New York
        {midnightUtc + 5 * kHour, -300, "2025-12-14"},
        {midnightUtc - 5 * kHour - 30 * 60'000 - 1, 330, "2025-12-13"},  // just before midnight in Delhi
        {midnightUtc - 5 * kHour - 30 * 60'000, 330, "2025-12-14"},
        {0, 0, "1970-01-01"},
        {-1, 0, "1969-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.epochMs) + " " + std::to_string(c.offsetMinutes));
        // dayNumberOf parses a date into the same day numbering, so isoDate turns the number back
        // into text.
        EXPECT_EQ(isoDate(localDayNumber(c.epochMs, c.offsetMinutes)), c.date);
    }
}

// The date 2000-02-29 must round-trip because 2000 is a leap year. Day numbers count from
// 1970-01-01, so 1970-01-02 is day 1.
TEST(IsoDate, RoundTripsAndRefusesNonDates) {
    for (const char* date : {"1970-01-01", "2000-02-29", "2024-12-31", "2026-03-01", "1999-12-31"}) {
        auto day = dayNumberOf(date);
        ASSERT_TRUE(day) << date;
        EXPECT_EQ(isoDate(*day), date);
    }
    EXPECT_EQ(dayNumberOf("1970-01-02"), 1);
    // Rejects a non-leap Feb 29, April 31, month 13, an unpadded month, day zero, letters and
    // empty text.
    for (const char* text : {"", "2025-02-29", "2025-04-31", "2025-13-01", "2025-1-01", "2025-01-00", "abcd-ef-gh"}) {
        EXPECT_FALSE(dayNumberOf(text)) << text;
    }
}

TEST(TzOffset, QuarterHoursWithinTheEarthsTimeZones) {
    // Accepted offsets are whole quarter hours within ±840 minutes, like 345 and 765. Refused are
    // 855 beyond the bound and 7 and −1, which are not quarter hours.
    for (long long offset : {0, 60, -300, 330, 345, 765, 840, -840}) EXPECT_TRUE(isValidTzOffset(offset)) << offset;
    for (long long offset : {855, -855, 7, -1, 100000}) EXPECT_FALSE(isValidTzOffset(offset)) << offset;
}

// At +60 minutes, 23:45 on the 13th stays apart from 00:00 on the 14th. The two major entries of
// the 14th sum to 4 + 1 = 5 exercises with 3 + 0 = 3 right. The 400-day-old entry is dropped, and
// within a day major precedes minor, with the unknown mode last.
TEST(CountsByLocalDay, GroupsQuarterHoursIntoLocalDays) {
    const long long midnightUtc = 20'436 * 24 * kHour;  // 2025-12-14T00:00:00Z
    const long long quarter = 15 * 60'000;
    const std::vector<TimedCount> counts{
        {midnightUtc - 2 * kHour, "minor", 3, 1},             // 23:00 in Rome on the 13th
        {midnightUtc - kHour - quarter, "major", 2, 2},       // 23:45 in Rome
        {midnightUtc - kHour, "major", 4, 3},                 // 00:00 in Rome on the 14th
        {midnightUtc + 10 * kHour, "major", 1, 0},            // 11:00 in Rome
        {midnightUtc + 10 * kHour, "lydian", 1, 1},           // an unknown mode comes last
        {midnightUtc - 400LL * 24 * kHour, "major", 9, 9},    // more than a year ago
        {midnightUtc + 23 * kHour - quarter, "minor", 5, 5},  // 23:45 in Rome, the 14th
    };
    const long long now = midnightUtc + 12 * kHour;
    EXPECT_EQ(countsByLocalDay(counts, now, 60), (std::vector<DailyCount>{
                                                     {"2025-12-13", "major", 2, 2},
                                                     {"2025-12-13", "minor", 3, 1},
                                                     {"2025-12-14", "major", 5, 3},
                                                     {"2025-12-14", "minor", 5, 5},
                                                     {"2025-12-14", "lydian", 1, 1},
                                                 }));
    // Seen from New York the evening before: Rome's midnight is 18:00 there, its 11:00 is 05:00.
    EXPECT_EQ(countsByLocalDay(counts, now, -300), (std::vector<DailyCount>{
                                                       {"2025-12-13", "major", 6, 5},
                                                       {"2025-12-13", "minor", 3, 1},
                                                       {"2025-12-14", "major", 1, 0},
                                                       {"2025-12-14", "minor", 5, 5},
                                                       {"2025-12-14", "lydian", 1, 1},
                                                   }));
}

// The window starts at the local midnight that makes exactly 365 local days up to today: from
// 2024-12-15 through 2025-12-14. An entry one millisecond earlier is dropped.
TEST(CountsByLocalDay, KeepsExactly365LocalDays) {
    const long long midnightUtc = 20'436 * 24 * kHour;
    const long long now = midnightUtc + 12 * kHour;
    const long long start = statsWindowStartMs(now, 60);
    EXPECT_EQ(isoDate(localDayNumber(start, 60)), "2024-12-15");
    EXPECT_EQ(isoDate(localDayNumber(start - 1, 60)), "2024-12-14");
    const std::vector<TimedCount> counts{{start - 1, "major", 1, 1}, {start, "major", 2, 1}};
    EXPECT_EQ(countsByLocalDay(counts, now, 60), (std::vector<DailyCount>{{"2024-12-15", "major", 2, 1}}));
}

// After sorting, major comes before minor and the unknown mode comes last. Within a mode the
// degrees follow scale order, with HighDo after Re.
TEST(ResultsStats, DegreesInLevelAndScaleOrderAsJson) {
    ResultsStats stats{
        {{"2025-12-14", "minor", 2, 1}},
        {{"minor", "Do", 1, 1}, {"major", "HighDo", 2, 2}, {"major", "Re", 3, 0}, {"lydian", "Do", 1, 0}}};
    sortDegreeCounts(stats.byDegree);
    EXPECT_EQ(toJson(stats), json::parse(R"({
      "daily": [{"date": "2025-12-14", "mode": "minor", "exercises": 2, "successes": 1}],
      "byDegree": [
        {"mode": "major", "note": "Re", "exercises": 3, "successes": 0},
        {"mode": "major", "note": "HighDo", "exercises": 2, "successes": 2},
        {"mode": "minor", "note": "Do", "exercises": 1, "successes": 1},
        {"mode": "lydian", "note": "Do", "exercises": 1, "successes": 0}
      ]})"));
}

// Rows with a bad date or zero exercises are skipped, so 12-01 does not become the first day. The
// two minor rows of 12-12 merge to 3 of 4 (75%), and major 2 of 3 shows as 66. Points sit at
// offsets from 12-08, so 12-10 is day 2 and 12-12 is day 4.
TEST(DailyChart, SeriesPerChordTypeInLevelOrder) {
    const json daily = json::parse(R"([
      {"date": "2026-12-10", "mode": "minor", "exercises": 10, "successes": 7},
      {"date": "2026-12-12", "mode": "major", "exercises": 4, "successes": 4},
      {"date": "2026-12-08", "mode": "major", "exercises": 3, "successes": 2},
      {"date": "2026-12-12", "mode": "minor", "exercises": 2, "successes": 1},
      {"date": "2026-12-12", "mode": "minor", "exercises": 2, "successes": 2},
      {"date": "bad", "mode": "major", "exercises": 9, "successes": 9},
      {"date": "2026-12-01", "mode": "major", "exercises": 0, "successes": 0}
    ])");
    const DailyChart chart = dailyChart(daily);
    const DailyChart expected{true,
                              "2026-12-08",
                              "2026-12-12",
                              4,
                              {{"major", "chordModeMajor", {{0, 66, 3}, {4, 100, 4}}},
                               {"minor", "chordModeMinor", {{2, 70, 10}, {4, 75, 4}}}}};
    EXPECT_EQ(chart, expected);
}

// Null and empty input give a hidden chart. One day still builds its series but stays hidden
// because two days are needed for a line.
TEST(DailyChart, HiddenWithFewerThanTwoDays) {
    EXPECT_FALSE(dailyChart(json::array()).visible);
    EXPECT_FALSE(dailyChart(json(nullptr)).visible);
    const json oneDay = json::parse(R"([
      {"date": "2026-12-10", "mode": "minor", "exercises": 1, "successes": 1},
      {"date": "2026-12-10", "mode": "major", "exercises": 1, "successes": 0}
    ])");
    const DailyChart chart = dailyChart(oneDay);
    EXPECT_FALSE(chart.visible);
    EXPECT_EQ(chart.series.size(), 2u);
}

// The columns are always the eight named degrees, so major Re with no data gets 0 exercises, no
// percentage and NoData. Fa at 6 of 10 (60) is Novice, HighDo at 7 of 10 is KeepTraining, and
// augmented Sol at 19 of 20 (95) is Mastered. Major comes before augmented in the rows.
TEST(DegreeTable, RowsPerChordTypeCellsPerDegree) {
    const json byDegree = json::parse(R"([
      {"mode": "augmented", "note": "Sol", "exercises": 20, "successes": 19},
      {"mode": "major", "note": "Do", "exercises": 10, "successes": 10},
      {"mode": "major", "note": "Fa", "exercises": 10, "successes": 6},
      {"mode": "major", "note": "HighDo", "exercises": 10, "successes": 7},
      {"mode": "major", "note": "Ti", "exercises": 10, "successes": 7}
    ])");
    const DegreeTable table = degreeTable(byDegree);
    EXPECT_EQ(table.notes, (std::vector<std::string>{"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].mode, "major");
    EXPECT_EQ(table.rows[1].modeTextKey, "chordModeAugmented");
    const auto& major = table.rows[0].cells;
    ASSERT_EQ(major.size(), 8u);
    EXPECT_EQ(major[0], (DegreeCell{"Do", 10, 100, Rating::Mastered}));
    EXPECT_EQ(major[1], (DegreeCell{"Re", 0, std::nullopt, Rating::NoData}));
    EXPECT_EQ(major[3], (DegreeCell{"Fa", 10, 60, Rating::Novice}));
    EXPECT_EQ(major[7], (DegreeCell{"HighDo", 10, 70, Rating::KeepTraining}));
    EXPECT_EQ(table.rows[1].cells[4], (DegreeCell{"Sol", 20, 95, Rating::Mastered}));
}

}  // namespace
}  // namespace pimlow

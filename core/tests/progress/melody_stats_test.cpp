/*
 * Tests for melody statistics: turning a melody result into stored columns and reading them back,
 * counting each degree across melody places, grouping melody counts by local day and note count,
 * and building the melody card the page shows. Stored columns and day counts are produced by the
 * core and checked against the JSON the page receives. The card tests feed hand-written and
 * hostile JSON to check that only entries that add up are shown, with capped percentages.
 */
#include "pimlow/melody_stats.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using nlohmann::json;

// Milliseconds in one hour, for building epoch-millisecond timestamps.
constexpr long long kHour = 3'600'000;

// Builds a melody result for the tests: the whole exercise counts as right only when every note
// succeeded, and the right-note count is the number of true entries. The first note becomes the
// result's note, so notes must not be empty.
ExerciseResult melody(std::vector<Degree> notes, std::vector<bool> successes) {
    const auto right = static_cast<int>(std::count(successes.begin(), successes.end(), true));
    return ExerciseResult{1,      1,           notes.front(), right == static_cast<int>(notes.size()),
                          false,  1,           1200,          OctaveSpread::One,
                          Key::C, Mode::Major, notes,         successes,
                          right};
}

// Worked example: Do, Mi, HighDo with Mi missed gives the notes as a JSON array of degree names,
// successes as a JSON array of booleans, and 2 right. Clearing the notes, successes and count
// turns the result into a single-note one, which stores no melody columns.
TEST(StoredMelodyColumns, AMelodyAsJsonTextAndASingleNoteWithout) {
    const auto columns = storedMelodyColumns(melody({Degree::Do, Degree::Mi, Degree::HighDo}, {true, false, true}));
    EXPECT_EQ(columns, (StoredMelodyColumns{R"(["Do","Mi","HighDo"])", "[true,false,true]", 2}));
    ExerciseResult single = melody({Degree::Sol}, {true});
    single.notes.clear();
    single.noteSuccesses.clear();
    single.correctNotes.reset();
    EXPECT_EQ(storedMelodyColumns(single), std::nullopt);
    // And back, as the results list sends them.
    EXPECT_EQ(readStoredMelody(columns->notes, columns->noteSuccesses, columns->correctNotes),
              (MelodyRecord{{"Do", "Mi", "HighDo"}, {true, false, true}, 2}));
}

// Text a store of ours never wrote reads as no melody, never as a broken one.
TEST(StoredMelodyColumns, ReadsBackOnlyWhatTheCoreWrote) {
    // Each case leaves out or spoils one column, and every one must read as no melody at all.
    struct Case {
        const char* name;
        std::optional<std::string> notes, successes;
        std::optional<long long> correct;
    };
    const Case cases[] = {
        {"single note", std::nullopt, std::nullopt, std::nullopt},
        {"no successes", R"(["Do","Re"])", std::nullopt, 1},
        {"no count", R"(["Do","Re"])", "[true,false]", std::nullopt},
        {"not JSON", "Do Re", "[true,false]", 1},
        {"lengths differ", R"(["Do","Re"])", "[true]", 1},
        {"not booleans", R"(["Do","Re"])", "[1,0]", 1},
        {"not names", "[1,2]", "[true,false]", 1},
    };
    // SCOPED_TRACE names the failing case in the test output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readStoredMelody(c.notes, c.successes, c.correct), std::nullopt);
    }
}

// Melody groups count per place, not by the group's own note or success: each of the two Do–Mi–Do
// melodies adds two right Do places and one wrong Mi, so major Do is 3 + 4 = 7 with 2 + 4 = 6
// right, and major Mi is 1 + 2 = 3 with 1 right.
TEST(DegreeCounts, EveryPlaceOfAMelodyCountsForItsDegree) {
    const std::vector<StoredResults> groups{
        {"major", "Do", 3, 2, std::nullopt, std::nullopt},  // three single notes, two right
        // Two melodies alike: Do right, Mi wrong, Do again right at its first attempt.
        {"major", "Do", 2, 0, R"(["Do","Mi","Do"])", "[true,false,true]"},
        {"minor", "Sol", 1, 1, R"(["Sol","Fa"])", "[true,true]"},
        {"major", "Mi", 1, 1, std::nullopt, std::nullopt},
    };
    // Within a mode the notes come out in scale order: minor Fa precedes Sol although Sol comes
    // first in its melody.
    EXPECT_EQ(degreeCounts(groups), (std::vector<DegreeCount>{
                                        {"major", "Do", 7, 6},
                                        {"major", "Mi", 3, 1},
                                        {"minor", "Fa", 1, 1},
                                        {"minor", "Sol", 1, 1},
                                    }));
}

// Cross-checks degreeCounts against noteOutcomes: Re, Re, La with the first Re missed should give
// Re 2 with 1 right and La 1 with 1 right, and the group's own count of 1 with 0 right adds
// nothing.
TEST(DegreeCounts, AgreeWithTheResultsOwnNoteOutcomes) {
    const ExerciseResult result = melody({Degree::Re, Degree::Re, Degree::La}, {false, true, true});
    const auto columns = storedMelodyColumns(result);
    const auto counts = degreeCounts({{"major", "Re", 1, 0, columns->notes, columns->noteSuccesses}});
    // The expectation is built in first-seen order, which here matches scale order because Re
    // comes before La.
    std::vector<DegreeCount> expected;
    for (const NoteOutcome& outcome : noteOutcomes(result)) {
        const std::string note(degreeName(outcome.degree));
        auto found = std::find_if(expected.begin(), expected.end(), [&](const auto& c) { return c.note == note; });
        // A degree seen for the first time starts at zero before being counted.
        if (found == expected.end()) found = expected.insert(expected.end(), {"major", note, 0, 0});
        ++found->exercises;
        found->successes += outcome.success ? 1 : 0;
    }
    EXPECT_EQ(counts, expected);
}

// With a +60 minute offset, the entry two hours before UTC midnight falls on the 13th. The two
// three-note entries on the 14th merge to 2 + 1 = 3 exercises, 1 + 0 = 1 success and 5 + 1 = 6
// right notes. The entry 400 days back falls outside the window.
TEST(MelodyCountsByLocalDay, GroupsByLocalDayThenLength) {
    const long long midnightUtc = 20'436 * 24 * kHour;  // 2025-12-14T00:00:00Z
    const std::vector<TimedMelodyCount> counts{
        {midnightUtc + 2 * kHour, 3, 2, 1, 5},
        {midnightUtc - 2 * kHour, 2, 1, 1, 2},  // 23:00 in Rome on the 13th
        {midnightUtc + 3 * kHour, 3, 1, 0, 1},
        {midnightUtc + 3 * kHour, 2, 4, 2, 6},
        {midnightUtc - 400 * 24 * kHour, 5, 9, 9, 45},  // before the window
    };
    // Rows come out ordered by date, then by note count.
    EXPECT_EQ(melodyCountsByLocalDay(counts, midnightUtc + 5 * kHour, 60),
              (std::vector<MelodyDailyCount>{
                  {"2025-12-13", 2, 1, 1, 2}, {"2025-12-14", 2, 4, 2, 6}, {"2025-12-14", 3, 3, 1, 6}}));
    // With a fourth argument of 1, only the rows of the 14th, the day of now, remain. The JSON
    // uses the keys date, notes, exercises, successes and correctNotes.
    EXPECT_EQ(toJson(melodyCountsByLocalDay(counts, midnightUtc + 5 * kHour, 60, 1)),
              json::parse(R"([{"date": "2025-12-14", "notes": 2, "exercises": 4, "successes": 2, "correctNotes": 6},
                              {"date": "2025-12-14", "notes": 3, "exercises": 3, "successes": 1,
                               "correctNotes": 6}])"));
}

// Three-note melodies total 4 + 2 = 6 exercises with 1 + 2 = 3 right, which is 50%. They have 8 +
// 6 = 14 right places out of 6 × 3 = 18, or 77.7%, shown as 77. Two-note melodies have 6 of 6
// places right.
TEST(MelodyCard, SuccessPerLengthAndPerDay) {
    const json melodies = json::parse(R"([
      {"date": "2026-03-01", "notes": 3, "exercises": 4, "successes": 1, "correctNotes": 8},
      {"date": "2026-03-01", "notes": 2, "exercises": 3, "successes": 3, "correctNotes": 6},
      {"date": "2026-03-04", "notes": 3, "exercises": 2, "successes": 2, "correctNotes": 6}])");
    const MelodyCard card = melodyCard(melodies);
    EXPECT_TRUE(card.visible);
    // Three notes: 3 of 6 melodies right, 14 of 18 places.
    EXPECT_EQ(card.lengths, (std::vector<MelodyLengthRow>{{2, 3, 100, 100}, {3, 6, 50, 77}}));
    EXPECT_TRUE(card.chart.visible);
    EXPECT_EQ(card.chart.firstDay, "2026-03-01");
    // The span is the day distance from the first to the last date: from 03-01 to 03-04 is 3.
    EXPECT_EQ(card.chart.daySpan, 3);
    ASSERT_EQ(card.chart.series.size(), 2u);
    // Each note count gets its own series, with points at day offsets from the first day:
    // three-note melodies are 1 of 4 (25%) on day 0 and 2 of 2 on day 3.
    EXPECT_EQ(card.chart.series[0], (ChartSeries{"notes2", "melodyNotes2", {{0, 100, 3}}}));
    EXPECT_EQ(card.chart.series[1], (ChartSeries{"notes3", "melodyNotes3", {{0, 25, 4}, {3, 100, 2}}}));
}

// What the page is given is read without trusting it: the card shows only what adds up.
TEST(MelodyCard, LeavesOutWhatIsNoMelody) {
    struct Case {
        const char* name;
        const char* melodies;
        bool visible;
    };
    // In these cases lengths 2 through 5 are accepted, while 1 and 6 are refused. Zero exercises,
    // an impossible date and non-object entries also leave nothing to show.
    const Case cases[] = {
        {"absent", "null", false},
        {"empty", "[]", false},
        {"a single note's length", R"([{"date": "2026-03-01", "notes": 1, "exercises": 4, "successes": 1}])", false},
        {"too long", R"([{"date": "2026-03-01", "notes": 6, "exercises": 4, "successes": 1}])", false},
        {"no exercises", R"([{"date": "2026-03-01", "notes": 2, "exercises": 0, "successes": 0}])", false},
        {"no date", R"([{"date": "2026-02-30", "notes": 2, "exercises": 1, "successes": 1}])", false},
        {"not an entry", R"([3, "x"])", false},
        {"one day", R"([{"date": "2026-03-01", "notes": 2, "exercises": 1, "successes": 1}])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MelodyCard card = melodyCard(json::parse(c.melodies));
        EXPECT_EQ(card.visible, c.visible);
        // A single day gives no line, so the chart stays hidden even when the card shows.
        EXPECT_FALSE(card.chart.visible);  // one day at most: no line to draw
    }
    // More right than done is capped, as in the other charts.
    const MelodyCard capped = melodyCard(
        json::parse(R"([{"date": "2026-03-01", "notes": 2, "exercises": 2, "successes": 9, "correctNotes": 99}])"));
    // 9 successes out of 2 exercises give 100%. 99 right notes out of 2 × 2 = 4 places also give
    // 100%.
    EXPECT_EQ(capped.lengths, (std::vector<MelodyLengthRow>{{2, 2, 100, 100}}));
    // Counts no practice reaches are bounded rather than overflowing.
    const MelodyCard huge = melodyCard(json::parse(
        R"([{"date": "2026-03-01", "notes": 5, "exercises": 1125899906842624, "successes": 1125899906842624,
             "correctNotes": 9007199254740991}])"));
    // The huge exercise count is cut down to 1 << 40, and both percentages still come out at 100.
    EXPECT_EQ(huge.lengths, (std::vector<MelodyLengthRow>{{5, 1LL << 40, 100, 100}}));
}

// Pins the exact wire JSON: one day gives daySpan 0 with lastDay equal to firstDay, 1 of 2 gives
// 50, and 7 right places of 4 × 2 = 8 give 87.
TEST(MelodyCard, WireForm) {
    const MelodyCard card = melodyCard(
        json::parse(R"([{"date": "2026-03-01", "notes": 4, "exercises": 2, "successes": 1, "correctNotes": 7}])"));
    EXPECT_EQ(
        WireJson(card).dump(),
        R"({"visible":true,"lengths":[{"notes":4,"exercises":2,"successPercentage":50,"notesRightPercentage":87}],)"
        R"("chart":{"visible":false,"firstDay":"2026-03-01","lastDay":"2026-03-01","daySpan":0,"series":[)"
        R"({"mode":"notes4","modeTextKey":"melodyNotes4","points":[{"day":0,"successPercentage":50,"exercises":2}]}]}})");
}

}  // namespace
}  // namespace pimlow

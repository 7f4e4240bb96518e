#include "pimlow/progress.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using nlohmann::json;

TEST(Rating, Boundaries) {
    struct Case {
        double percentage;
        Rating expected;
    };
    const Case cases[] = {
        {100, Rating::Mastered},    {95, Rating::Mastered}, {94.9, Rating::KeepTraining}, {94, Rating::KeepTraining},
        {70, Rating::KeepTraining}, {69, Rating::Novice},   {69.9, Rating::Novice},       {0, Rating::Novice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        EXPECT_EQ(ratingOf(c.percentage), c.expected);
    }
}

TEST(Rating, NamesAndTextKeys) {
    EXPECT_EQ(ratingName(Rating::KeepTraining), "keepTraining");
    EXPECT_EQ(ratingName(Rating::NoData), "noData");
    EXPECT_EQ(ratingTextKey(Rating::Mastered), "ratingMastered");
    EXPECT_EQ(ratingTextKey(Rating::Novice), "ratingNovice");
}

TEST(OverallRating, FromLevelRates) {
    struct Case {
        const char* name;
        std::vector<LevelRate> summary;
        Rating expected;
    };
    const Case cases[] = {
        {"nothing", {}, Rating::NoData},
        {"all five mastered", {{1, 100}, {2, 95}, {3, 99}, {4, 96}, {5, 95}}, Rating::Mastered},
        {"four mastered levels are not enough", {{1, 100}, {2, 95}, {3, 99}, {4, 96}}, Rating::KeepTraining},
        {"one novice level", {{1, 100}, {2, 95}, {3, 69}, {4, 96}, {5, 95}}, Rating::Novice},
        {"a single novice level alone", {{2, 10}}, Rating::Novice},
        {"keep training", {{1, 94}, {2, 70}}, Rating::KeepTraining},
        {"a later entry replaces an earlier one", {{1, 50}, {1, 80}}, Rating::KeepTraining},
        {"levels outside 1–5 do not count", {{0, 10}, {6, 10}}, Rating::NoData},
        {"a sixth level cannot make up for a missing one",
         {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {6, 100}},
         Rating::KeepTraining},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overallRating(c.summary), c.expected);
    }
}

TEST(FormatResponseTime, OneDecimalAndSeconds) {
    struct Case {
        std::optional<double> ms;
        const char* expected;
    };
    const Case cases[] = {
        {2449, "2.4s"}, {2451, "2.5s"}, {2450, "2.5s"},   {800, "0.8s"},       {0, "0.0s"},
        {49, "0.0s"},   {50, "0.1s"},   {12345, "12.3s"}, {std::nullopt, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatResponseTime(c.ms), c.expected);
    }
}

TEST(FormatMonthDayTime, UsEnglishTwelveHourClock) {
    struct Case {
        int month, day, hour, minute;
        const char* expected;
    };
    const Case cases[] = {
        {3, 5, 15, 7, "Mar 5, 3:07 PM"},
        {1, 1, 0, 0, "Jan 1, 12:00 AM"},
        {12, 31, 12, 0, "Dec 31, 12:00 PM"},
        {7, 14, 11, 59, "Jul 14, 11:59 AM"},
        {9, 30, 23, 45, "Sep 30, 11:45 PM"},
        {13, 1, 0, 0, ""},
        {1, 1, 24, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatMonthDayTime(c.month, c.day, c.hour, c.minute), c.expected);
    }
}

TEST(ModeTextKey, ChordTypesAndTheRest) {
    EXPECT_EQ(modeTextKey("major"), "chordModeMajor");
    EXPECT_EQ(modeTextKey("dominant7"), "chordModeDominant7");
    EXPECT_EQ(modeTextKey("augmented"), "chordModeAugmented");
    EXPECT_EQ(modeTextKey("unspecified"), "modeUnspecified");
    EXPECT_EQ(modeTextKey("Major"), "modeUnspecified");
}

TEST(ProgressView, LessonRows) {
    const json summary = json::parse(R"({
      "summary": [{"level": 2, "successPercentage": 80}],
      "summaryByLesson": [
        {"mode": "minor", "lesson": 3, "key": "Eb", "exercises": 20, "successPercentage": 80,
         "avgResponseTimeMs": 2449, "mastered": true},
        {"mode": "minor", "lesson": 4, "key": null, "exercises": 5, "successPercentage": 60,
         "avgResponseTimeMs": null, "mastered": false},
        {"mode": "unspecified", "lesson": 2, "key": "C", "exercises": 1, "successPercentage": 100,
         "avgResponseTimeMs": 800, "mastered": false},
        {"mode": "lydian", "lesson": 5, "key": "F#", "exercises": 3, "successPercentage": 70,
         "avgResponseTimeMs": 2451, "mastered": false},
        {"mode": "augmented", "lesson": null, "key": "C", "exercises": 3, "successPercentage": 95,
         "avgResponseTimeMs": 1000, "mastered": false}
      ]})");
    const ProgressView view = progressView(readResultsSummary(summary), Nomenclature::Anglo);
    const std::vector<LessonRow> expected{
        {"chordModeMinor", 3, 2, "E\u266D", 20, 80, "2.4s", Rating::Mastered},
        {"chordModeMinor", 4, 2, "—", 5, 60, "—", Rating::Novice},
        {"modeUnspecified", 2, std::nullopt, "C", 1, 100, "0.8s", Rating::Mastered},
        {"modeUnspecified", 5, 1, "F\u266F", 3, 70, "2.5s", Rating::KeepTraining},
        {"chordModeAugmented", std::nullopt, std::nullopt, "C", 3, 95, "1.0s", Rating::Mastered},
    };
    EXPECT_EQ(view.lessons, expected);
    EXPECT_TRUE(view.hasSummary);
    EXPECT_EQ(view.overall, Rating::KeepTraining);
    EXPECT_EQ(progressView(readResultsSummary(summary), Nomenclature::Latin).lessons[0].keyLabel, "Mi\u266D");
}

TEST(ProgressView, ModeRowsAndRecentList) {
    const json summary = json::parse(R"({
      "summary": [],
      "summaryByMode": [{"mode": "diminished", "exercises": 7, "successPercentage": 69, "avgResponseTimeMs": null}],
      "recent": [
        {"id": 9, "createdAt": "2026-03-05T15:07:00.000Z", "level": 4, "note": "HighDo", "key": "C",
         "mode": "diminished", "octaves": "3", "correct": true, "timedOut": false},
        {"id": 8, "createdAt": "2026-03-05T15:06:00.000Z", "level": 1, "note": "Sol", "octaves": 1,
         "correct": false, "timedOut": true},
        {"id": 7, "createdAt": "x", "level": 1, "note": "Re", "key": "", "correct": false, "timedOut": false}
      ]})");
    const ProgressView view = progressView(readResultsSummary(summary), Nomenclature::Latin);
    EXPECT_FALSE(view.hasSummary);
    EXPECT_EQ(view.overall, Rating::NoData);
    EXPECT_EQ(view.modes, (std::vector<ModeRow>{{"chordModeDiminished", 7, 69, "—", Rating::Novice}}));
    const std::vector<RecentRow> recent{
        {"2026-03-05T15:07:00.000Z", 4, "HighDo", "C", "diminished", "3", Outcome::Correct},
        {"2026-03-05T15:06:00.000Z", 1, "Sol", std::nullopt, std::nullopt, "1", Outcome::TimedOut},
        {"x", 1, "Re", std::nullopt, std::nullopt, std::nullopt, Outcome::Incorrect},
    };
    EXPECT_EQ(view.recent, recent);
}

TEST(ProgressView, AnythingButAnObjectIsEmpty) {
    for (const char* text : {"null", "[]", R"({"summary": 3, "recent": {}})", R"({"summary": [1, "x"]})"}) {
        SCOPED_TRACE(text);
        const ProgressView view = progressView(readResultsSummary(json::parse(text)), Nomenclature::Latin);
        EXPECT_TRUE(view.lessons.empty() && view.modes.empty() && view.recent.empty());
        EXPECT_EQ(view.overall, Rating::NoData);
    }
}

}  // namespace
}  // namespace pimlow

/*
 * Tests for the progress page's rating rules and its view model. The tests cover percentage
 * thresholds, an overall rating from per-level rates, tenth-of-a-second response times, and text
 * keys for modes. readResultsSummary turns the server's results JSON into a summary, and
 * progressView turns that into lesson, mode and recent rows with key and note labels in the chosen
 * nomenclature. Malformed or wrongly typed JSON yields an empty view rather than an error.
 */
#include "pimlow/progress.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using nlohmann::json;

// The thresholds are 95 and up for Mastered and 70 and up for KeepTraining, with anything below
// that Novice. No rounding is applied, so 94.9 is not Mastered and 69.9 is not KeepTraining.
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
        // ratingOf applies these thresholds directly to the percentage.
        EXPECT_EQ(ratingOf(c.percentage), c.expected);
    }
}

// Names are camelCase, while text keys add "rating" before the capitalised name.
TEST(Rating, NamesAndTextKeys) {
    EXPECT_EQ(ratingName(Rating::KeepTraining), "keepTraining");
    EXPECT_EQ(ratingName(Rating::NoData), "noData");
    EXPECT_EQ(ratingTextKey(Rating::Mastered), "ratingMastered");
    EXPECT_EQ(ratingTextKey(Rating::Novice), "ratingNovice");
}

// Only levels 1 to 5 count. Any counted level below 70 makes the overall rating Novice, and
// Mastered needs all five levels at 95 or above. Anything else with data is KeepTraining, and no
// counted level at all is NoData.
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

// Milliseconds are rounded to tenths of a second with halves going up: 2450 becomes 2.5, 49
// becomes 0.0 and 50 becomes 0.1. Negative input clamps to 0, and a missing time stays missing.
TEST(ResponseTimeSeconds, ToATenthHalvesUp) {
    struct Case {
        std::optional<double> ms;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {2449, 2.4}, {2451, 2.5}, {2450, 2.5},   {800, 0.8}, {0, 0.0},
        {49, 0.0},   {50, 0.1},   {12345, 12.3}, {-5, 0.0},  {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms.value_or(-1));
        EXPECT_EQ(responseTimeSeconds(c.ms), c.seconds);
    }
}

// The match is case-sensitive: only the exact lowercase chord types get a chordMode key, and
// anything else, including "Major", falls back to modeUnspecified.
TEST(ModeTextKey, ChordTypesAndTheRest) {
    EXPECT_EQ(modeTextKey("major"), "chordModeMajor");
    EXPECT_EQ(modeTextKey("dominant7"), "chordModeDominant7");
    EXPECT_EQ(modeTextKey("augmented"), "chordModeAugmented");
    EXPECT_EQ(modeTextKey("unspecified"), "modeUnspecified");
    EXPECT_EQ(modeTextKey("Major"), "modeUnspecified");
}

// The mastered flag forces Mastered: lesson 3 has only 80% but is flagged. Otherwise the rating
// comes from the percentage. A null key shows as an em dash, and a null average time as no
// seconds. An unknown mode uses the unspecified text key.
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
    // The Anglo form writes Eb with a flat sign.
    const ProgressView view = progressView(readResultsSummary(summary), Nomenclature::Anglo);
    const std::vector<LessonRow> expected{
        {"chordModeMinor", 3, 2, "E\u266D", 20, 80, 2.4, Rating::Mastered},
        {"chordModeMinor", 4, 2, "—", 5, 60, std::nullopt, Rating::Novice},
        {"modeUnspecified", 2, std::nullopt, "C", 1, 100, 0.8, Rating::Mastered},
        {"modeUnspecified", 5, 1, "F\u266F", 3, 70, 2.5, Rating::KeepTraining},
        {"chordModeAugmented", std::nullopt, std::nullopt, "C", 3, 95, 1.0, Rating::Mastered},
    };
    EXPECT_EQ(view.lessons, expected);
    EXPECT_TRUE(view.hasSummary);
    // The overall rating comes from the summary alone, where level 2 at 80 gives KeepTraining.
    EXPECT_EQ(view.overall, Rating::KeepTraining);
    // The Latin form names the same key Mi with a flat.
    EXPECT_EQ(progressView(readResultsSummary(summary), Nomenclature::Latin).lessons[0].keyLabel, "Mi\u266D");
}

// An empty summary means hasSummary is false and the overall rating is NoData. The mode row at 69
// is Novice, with no response time.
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
    EXPECT_EQ(view.modes, (std::vector<ModeRow>{{"chordModeDiminished", 7, 69, std::nullopt, Rating::Novice}}));
    // In recent rows, the octaves value becomes text whether given as "3" or as 1. An empty or
    // missing key or mode becomes absent. A timeout wins over a plain wrong answer, and createdAt
    // is passed through unchecked. HighDo in C is labelled Do.
    const std::vector<RecentRow> recent{
        {"2026-03-05T15:07:00.000Z", 4, "HighDo", "C", "diminished", "3", Outcome::Correct, "Do", "Do",
         "chordModeDiminished"},
        {"2026-03-05T15:06:00.000Z", 1, "Sol", std::nullopt, std::nullopt, "1", Outcome::TimedOut, "Sol", std::nullopt,
         std::nullopt},
        {"x", 1, "Re", std::nullopt, std::nullopt, std::nullopt, Outcome::Incorrect, "Re", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(view.recent, recent);
}

// The history never shows an identifier: the upper tonic is the tonic's name, a degree is named in
// its key and mode as its note button was, the key and chord type as the rest of the page names them.
TEST(ProgressView, RecentNotesAreNamedLikeTheirNoteButtons) {
    const json summary = json::parse(R"({"recent": [
        {"note": "HighDo", "key": "Db", "mode": "minor", "correct": true},
        {"note": "Mi", "key": "Db", "mode": "minor", "correct": true},
        {"note": "La", "key": "Db", "mode": "minor", "correct": true},
        {"note": "Re", "key": "F#", "mode": "augmented", "correct": true},
        {"note": "Mi", "mode": "minor", "correct": true},
        {"note": "HighDo", "correct": true},
        {"note": "Ti", "key": "C", "mode": "major", "correct": true},
        {"note": "Si", "key": "C", "mode": "lydian", "correct": true},
        {"note": "Do", "key": "Db", "mode": "minor", "notes": ["Do", "Mi", "HighDo"], "correct": false},
        {"note": "Sol", "key": "C", "mode": "major", "notes": ["Sol", 3, "Fa"], "correct": true},
        {"note": "Re", "key": "C", "mode": "major", "notes": "Re Mi", "correct": true}
      ]})");
    struct Expected {
        const char* latin;
        const char* anglo;
    };
    // In D-flat minor, Mi and La take flats: Fb and Bbb in Anglo, Mi and La with flat signs in
    // Latin. Without a key, the mode's flat stays on the degree name in both forms. Without key or
    // mode the degree name stands, with HighDo as Do. A melody joins its string notes with en
    // dashes and skips non-strings, while notes given as a string are ignored.
    const Expected expected[] = {{"Do", "Db"},
                                 {"Mi\u266D", "Fb"},
                                 {"La\u266D", "Bbb"},
                                 {"Re\u266F", "G##"},
                                 {"Mi\u266D", "Mi\u266D"},
                                 {"Do", "Do"},
                                 {"Ti", "Ti"},
                                 {"Si", "B"},
                                 // A melody by its notes in order; what is no text in them is left out.
                                 {"Do\u2013Mi\u266D\u2013Do", "Db\u2013Fb\u2013Db"},
                                 {"Sol\u2013Fa", "G\u2013F"},
                                 {"Re", "D"}};
    const ProgressView latin = progressView(readResultsSummary(summary), Nomenclature::Latin);
    const ProgressView anglo = progressView(readResultsSummary(summary), Nomenclature::Anglo);
    ASSERT_EQ(latin.recent.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(latin.recent[i].noteLabel, expected[i].latin);
        EXPECT_EQ(anglo.recent[i].noteLabel, expected[i].anglo);
    }
    // Key labels use the flat sign, while Anglo note labels above use the letter b.
    EXPECT_EQ(anglo.recent[0].keyLabel, "D\u266D");
    EXPECT_EQ(latin.recent[0].keyLabel, "Re\u266D");
    EXPECT_EQ(latin.recent[0].modeTextKey, "chordModeMinor");
    // The recent row in lydian gets the unspecified mode key, as in the lesson rows.
    EXPECT_EQ(latin.recent[7].modeTextKey, "modeUnspecified");
    // A row with no key has no key label.
    EXPECT_EQ(latin.recent[5].keyLabel, std::nullopt);
}

TEST(ProgressView, AnythingButAnObjectIsEmpty) {
    // Null, an array, wrongly typed fields and non-object level entries all give empty lessons,
    // modes and recent rows, with the overall rating NoData.
    for (const char* text : {"null", "[]", R"({"summary": 3, "recent": {}})", R"({"summary": [1, "x"]})"}) {
        SCOPED_TRACE(text);
        const ProgressView view = progressView(readResultsSummary(json::parse(text)), Nomenclature::Latin);
        EXPECT_TRUE(view.lessons.empty() && view.modes.empty() && view.recent.empty());
        EXPECT_EQ(view.overall, Rating::NoData);
    }
}

}  // namespace
}  // namespace pimlow

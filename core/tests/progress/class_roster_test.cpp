/*
 * Checks the class roster module. It parses the class-name and join-code request bodies, picks
 * each student's weakest degrees, rates a student's row the same way as the progress page, and
 * reads a roster body back. Parsers return either the value or a FieldError whose message names
 * the field. The readers accept any JSON and keep what they can.
 */
#include "pimlow/class_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "pimlow/results_summary.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Builds names from multi-byte characters, so that length limits can be tested in characters
// rather than bytes.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Length is counted in characters: 64 four-byte characters pass, and 65 two-byte ones fail.
// Unicode white space such as U+3000 and U+00A0 is trimmed, so a name made only of it is empty and
// refused. Control characters, including tab, DEL and the C1 control U+0085, are refused anywhere
// in the name.
TEST(ClassName, OneToSixtyFourCharactersTrimmedWithoutControls) {
    struct Case {
        const char* name;
        json body;
        std::optional<std::string> expected;  // none: refused
    };
    const Case cases[] = {
        {"a plain name", {{"name", "Choir 2B"}}, "Choir 2B"},
        {"blanks around are trimmed", {{"name", "  Violins  "}}, "Violins"},
        {"one character", {{"name", "X"}}, "X"},
        {"64 characters", {{"name", std::string(64, 'a')}}, std::string(64, 'a')},
        {"64 characters of four bytes each", {{"name", repeat("\U0001D11E", 64)}}, repeat("\U0001D11E", 64)},
        {"accented letters count once", {{"name", repeat("é", 64)}}, repeat("é", 64)},
        {"65 characters", {{"name", std::string(65, 'a')}}, std::nullopt},
        {"65 characters of two bytes", {{"name", repeat("é", 65)}}, std::nullopt},
        {"empty", {{"name", ""}}, std::nullopt},
        {"only blanks", {{"name", "    "}}, std::nullopt},
        {"only ideographic spaces, which read blank", {{"name", "\u3000\u3000"}}, std::nullopt},
        {"white space of every width is trimmed", {{"name", "\u3000Choir\u00A0"}}, "Choir"},
        {"a tab", {{"name", "a\tb"}}, std::nullopt},
        {"a line break", {{"name", "a\nb"}}, std::nullopt},
        {"DEL", {{"name", "a\x7F"}}, std::nullopt},
        {"a C1 control", {{"name", "a\u0085b"}}, std::nullopt},
        {"a number", {{"name", 7}}, std::nullopt},
        {"no name", json::object(), std::nullopt},
        {"another member beside it", {{"name", "Choir"}, {"teacherId", 1}}, std::nullopt},
        {"not an object", json::array({"Choir"}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseClassName(c.body);
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << std::get<FieldError>(parsed).message;
            EXPECT_EQ(std::get<std::string>(parsed), *c.expected);
        } else {
            EXPECT_TRUE(std::holds_alternative<FieldError>(parsed));
        }
    }
    EXPECT_EQ(std::get<FieldError>(parseClassName({{"name", ""}})).message,
              "name must be a text of 1 to 64 characters, without control characters");
}

// Typing is forgiven: letters are uppercased, and hyphens and spaces are removed before the length
// and alphabet are checked. Every refusal carries the same message, whatever went wrong.
TEST(JoinCode, EightCharactersOfTheAlphabetInEitherCase) {
    struct Case {
        const char* typed;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"K7M2PQRS", "K7M2PQRS"},   {"k7m2pqrs", "K7M2PQRS"},   {"k7m2-pqrs", "K7M2PQRS"},  {" K7M2 PQRS ", "K7M2PQRS"},
        {"23456789", "23456789"},   {"XYZWVTSR", "XYZWVTSR"},   {"K7M2PQR", std::nullopt},  {"K7M2PQRST", std::nullopt},
        {"K7M2PQR0", std::nullopt}, {"K7M2PQRO", std::nullopt}, {"K7M2PQR1", std::nullopt}, {"K7M2PQRI", std::nullopt},
        {"K7M2PQRL", std::nullopt}, {"K7M2PQRU", std::nullopt}, {"K7M2PQR_", std::nullopt}, {"", std::nullopt},
        {"K7M2PQRÉ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto parsed = parseJoinCode({{"code", c.typed}});
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << std::get<FieldError>(parsed).message;
            EXPECT_EQ(std::get<std::string>(parsed), *c.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<FieldError>(parsed));
            EXPECT_EQ(std::get<FieldError>(parsed).message,
                      "code must be 8 characters from 23456789ABCDEFGHJKMNPQRSTVWXYZ");
        }
    }
    EXPECT_TRUE(std::holds_alternative<FieldError>(parseJoinCode({{"code", 12345678}})));
    EXPECT_TRUE(std::holds_alternative<FieldError>(parseJoinCode(json::object())));
}

// 30 characters: the digits 2 to 9 and 22 letters. Each of 0, 1, I, L, O and U is absent.
TEST(JoinCode, AlphabetHasNoLookAlikes) {
    EXPECT_EQ(kJoinCodeAlphabet.size(), 30u);
    for (char c : std::string_view("01ILOU")) {
        SCOPED_TRACE(c);
        EXPECT_EQ(kJoinCodeAlphabet.find(c), std::string_view::npos);
    }
}

// Counts for the same note are added across chord types, and notes at 95% or more are dropped, as
// are unknown names and notes with no exercises. The rest are ordered by exact rate, lowest first,
// with ties going to more exercises and then the lower degree; at most three are kept. Percentages
// are truncated, but ordering uses the exact fractions: 199/300 ≈ 0.663 sorts before 2/3 ≈ 0.667,
// though both show 66.
TEST(WeakestDegrees, LowestRatesOfTheDegreesNotYetMastered) {
    struct Case {
        const char* name;
        std::vector<DegreeCount> counts;
        std::vector<WeakDegree> expected;
    };
    const Case cases[] = {
        {"nothing practised", {}, {}},
        {"every degree mastered", {{"major", "Do", 20, 20}, {"major", "Sol", 20, 19}}, {}},
        {"lowest first, at most three",
         {{"major", "Do", 10, 9},
          {"major", "Re", 10, 3},
          {"major", "Mi", 10, 5},
          {"major", "Fa", 10, 7},
          {"major", "Sol", 10, 10}},
         {{"Re", 30, 10}, {"Mi", 50, 10}, {"Fa", 70, 10}}},
        {"chord types add up",
         {{"major", "Mi", 10, 10}, {"minor", "Mi", 10, 0}, {"major", "La", 4, 3}},
         {{"Mi", 50, 20}, {"La", 75, 4}}},
        {"94% is not mastered, 95% is", {{"major", "Si", 100, 94}, {"major", "Re", 100, 95}}, {{"Si", 94, 100}}},
        {"equal rates: more exercises first, then the lower degree",
         {{"major", "Sol", 2, 1}, {"major", "Re", 4, 2}, {"major", "Do", 2, 1}},
         {{"Re", 50, 4}, {"Do", 50, 2}, {"Sol", 50, 2}}},
        {"rates compared exactly, not by their rounded percentages",
         {{"major", "Do", 3, 2}, {"major", "Re", 300, 199}},
         {{"Re", 66, 300}, {"Do", 66, 3}}},
        {"unknown names and empty counts are left out",
         {{"major", "Ti", 5, 0}, {"major", "Fa", 0, 0}, {"major", "HighDo", 5, 1}},
         {{"HighDo", 20, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(weakestDegrees(c.counts), c.expected);
    }
}

// The teacher's row rates a student exactly as the student's own progress page does.
TEST(StudentRow, OverallRatingIsTheProgressPages) {
    struct Case {
        const char* name;
        std::vector<ResultTotals> totals;
        Rating expected;
    };
    // Picks a mode name by level number (index 0 is unused), so each level's totals carry their
    // own chord type. All other fields are fixed.
    auto totals = [](int level, int lesson, long long exercises, long long successes) {
        static const char* modes[] = {"", "major", "minor", "dominant7", "diminished", "augmented"};
        return ResultTotals{level, modes[level], lesson, exercises, successes, 0, 0, 1, "C"};
    };
    const Case cases[] = {
        {"no results", {}, Rating::NoData},
        {"one level, lessons added up to 95%", {totals(1, 1, 10, 10), totals(1, 2, 10, 9)}, Rating::KeepTraining},
        {"69% is a novice", {totals(1, 1, 100, 69)}, Rating::Novice},
        {"a level's lessons together: 139 of 200 is 69%",
         {totals(2, 1, 100, 100), totals(2, 2, 100, 39)},
         Rating::Novice},
        {"five levels mastered",
         {totals(1, 1, 20, 19), totals(2, 1, 20, 20), totals(3, 4, 20, 19), totals(4, 6, 5, 5), totals(5, 1, 1, 1)},
         Rating::Mastered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page's rating goes through a JSON round trip of the results summary. The roster's
        // rating is computed from per-level sums alone, and both must agree.
        const ProgressView page =
            progressView(readResultsSummary(toJson(summarizeResults(c.totals, {}, {}))), Nomenclature::Latin);
        StudentActivity activity;
        for (const ResultTotals& t : c.totals) activity.levels.push_back({t.level, t.exercises, t.successes});
        EXPECT_EQ(page.overall, c.expected);
        EXPECT_EQ(studentRow(activity).overallRating, c.expected);
    }
}

// Re at 1 of 3 shows 33. Do at 1 of 1 is mastered and left out, so only Re is listed. The JSON
// adds currentLesson level 1, lesson 1, although the row was built without a current lesson.
TEST(StudentRow, CarriesTheFiguresAndTheWeakestDegrees) {
    StudentActivity activity{
        7, "Bea", {{1, 4, 2}}, {{"major", "Re", 3, 1}, {"major", "Do", 1, 1}}, 4, "2026-03-05T15:07:00.000Z"};
    const StudentRow row = studentRow(activity);
    EXPECT_EQ(row, (StudentRow{7, "Bea", Rating::Novice, 4, "2026-03-05T15:07:00.000Z", {{"Re", 33, 3}}}));
    EXPECT_EQ(
        toJson(std::vector{row}),
        json::parse(
            R"({"students":[{"userId":7,"username":"Bea","overallRating":"novice","exercisesLast7Days":4,)"
            R"("lastPracticeAt":"2026-03-05T15:07:00.000Z","weakestDegrees":[{"note":"Re","successPercentage":33,)"
            R"("exercises":3}],"currentLesson":{"level":1,"lesson":1}}]})"));
}

TEST(ClassRosterView, ReadsWhatTheServerWrites) {
    const std::vector<StudentRow> rows = {
        {3, "Ana", Rating::KeepTraining, 12, "2026-03-05T15:07:00.000Z", {{"Fa", 40, 5}, {"Si", 80, 10}}},
        {9, "Ben", Rating::NoData, 0, std::nullopt, {}, {4, 6}},
    };
    // Writing rows and reading them back must give equal rows, including a row with no practice
    // time and lesson 6 of level 4.
    EXPECT_EQ(classRosterView(toJson(rows)).students, rows);
}

// A student needs a positive integer userId or is dropped. Other fields fall back: a non-string
// name becomes empty, an unknown rating becomes NoData, a negative count becomes 0, and a
// non-string time becomes none. A current lesson out of range or incomplete becomes level 1,
// lesson 1. Weak degrees with unknown notes or that are not objects are dropped; a percentage of
// 140 becomes 0, and missing exercises read as 0.
TEST(ClassRosterView, ReadsWhatItCanOfAnythingElse) {
    const json body = {{"students",
                        {
                            {{"userId", 4},
                             {"username", 5},
                             {"overallRating", "superb"},
                             {"exercisesLast7Days", -3},
                             {"lastPracticeAt", false},
                             {"weakestDegrees", {{{"note", "Ti"}}, {{"note", "Mi"}, {"successPercentage", 140}}, 7}},
                             {"currentLesson", {{"level", 6}, {"lesson", 2}}}},
                            {{"userId", 8}, {"currentLesson", {{"level", 2}}}},
                            {{"username", "no id"}},
                            {{"userId", 0}},
                            {{"userId", "5"}},
                            "not an entry",
                        }}};
    EXPECT_EQ(classRosterView(body).students,
              (std::vector<StudentRow>{{4, "", Rating::NoData, 0, std::nullopt, {{"Mi", 0, 0}}, {1, 1}},
                                       {8, "", Rating::NoData, 0, std::nullopt, {}, {1, 1}}}));
    EXPECT_TRUE(classRosterView(json::array()).students.empty());
    EXPECT_TRUE(classRosterView({{"students", "none"}}).students.empty());
}

}  // namespace
}  // namespace pimlow

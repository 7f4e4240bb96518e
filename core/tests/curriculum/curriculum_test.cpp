/*
 * Checks the curriculum rules. Each of the five levels maps to one mode, and back again. The six
 * lessons' note sets and octave spreads are checked, and level 5 drops Fa. A lesson unlocks only
 * when its predecessor is mastered. Mastered lessons and positions are derived from stored
 * summaries and totals. The saved curriculum position must load back, and bad stored text falls
 * back member by member.
 */
#include "pimlow/curriculum.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using D = Degree;

TEST(Levels, OneModePerLevel) {
    // Indexed by level minus one.
    const Mode order[] = {Mode::Major, Mode::Minor, Mode::Dominant7, Mode::Diminished, Mode::Augmented};
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const Mode mode = order[level - 1];
        EXPECT_EQ(modeForLevel(level), mode);
        EXPECT_EQ(levelForMode(modeName(mode)), level);
    }
    // Levels outside 1 to 5 fall back to Major. Unknown mode texts fall back to level 1, and
    // matching is exact: "Minor" and "dominant 7" are unknown.
    for (int outside : {0, 6, -1, 99}) EXPECT_EQ(modeForLevel(outside), Mode::Major) << outside;
    for (std::string_view text : {"unspecified", "", "Minor", "dominant 7"}) EXPECT_EQ(levelForMode(text), 1) << text;
}

TEST(Lessons, Table) {
    struct Row {
        std::vector<Degree> notes;
        OctaveSpread octaves;
    };
    const std::vector<Degree> full{D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo};
    // Row `id - 1` describes lesson `id`. Lessons 1 to 3 widen the note set within one octave.
    // Lessons 4 to 6 keep the full scale and widen the spread from One to Three to All.
    const Row rows[] = {
        {{D::Do, D::Mi, D::Sol, D::HighDo}, OctaveSpread::One},
        {{D::Do, D::Mi, D::Fa, D::Sol, D::HighDo}, OctaveSpread::One},
        {{D::Do, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}, OctaveSpread::One},
        {full, OctaveSpread::One},
        {full, OctaveSpread::Three},
        {full, OctaveSpread::All},
    };
    for (int id = 1; id <= kLessonCount; ++id) {
        SCOPED_TRACE(id);
        const Lesson& lesson = lessonById(id);
        EXPECT_EQ(lesson.id, id);
        EXPECT_THAT(lesson.playableNotes, ElementsAreArray(rows[id - 1].notes));
        EXPECT_EQ(lesson.octaves, rows[id - 1].octaves);
    }
    // Ids outside 1 to 6 give lesson 1.
    for (int outside : {0, 7, -2}) EXPECT_EQ(lessonById(outside).id, 1) << outside;
}

// Levels 1 to 4 use each lesson's playable notes unchanged. Level 5 removes Fa. Lesson 2 differs
// from lesson 1 only by Fa, so the two become equal.
TEST(LessonNoteSet, AugmentedLevelDropsFa) {
    for (int level = 1; level <= 4; ++level) {
        for (int id = 1; id <= kLessonCount; ++id) {
            SCOPED_TRACE(masteredLessonText(level, id));
            EXPECT_EQ(lessonNoteSet(level, lessonById(id)), lessonById(id).playableNotes);
        }
    }
    EXPECT_THAT(lessonNoteSet(5, lessonById(1)), ElementsAre(D::Do, D::Mi, D::Sol, D::HighDo));
    EXPECT_EQ(lessonNoteSet(5, lessonById(2)), lessonNoteSet(5, lessonById(1)));
    EXPECT_THAT(lessonNoteSet(5, lessonById(3)), ElementsAre(D::Do, D::Mi, D::Sol, D::La, D::Si, D::HighDo));
    for (int id = 4; id <= kLessonCount; ++id) {
        EXPECT_THAT(lessonNoteSet(5, lessonById(id)), ElementsAre(D::Do, D::Re, D::Mi, D::Sol, D::La, D::Si, D::HighDo))
            << id;
    }
}

TEST(IsLessonUnlocked, OnlyTheImmediatePredecessorCounts) {
    struct Case {
        const char* what;
        bool loggedIn;
        MasteredLessons mastered;
        MasteredLessons open;
    };
    // Each case lists every lesson open when signed in. "1-1" is always open. Mastering a lesson
    // opens only the next one, and a level's last lesson opens the next level's first: "1-6" opens
    // "2-1" and "2-3" opens "2-4". "5-6" opens nothing, since no lesson follows it.
    const Case cases[] = {
        {"signed in, nothing mastered", true, {}, {"1-1"}},
        {"end of level 1", true, {"1-6"}, {"1-1", "2-1"}},
        {"first three lessons", true, {"1-1", "1-2", "1-3"}, {"1-1", "1-2", "1-3", "1-4"}},
        {"a later lesson opens nothing before it", true, {"2-3"}, {"1-1", "2-4"}},
        {"a level's first lesson opens only its second", true, {"2-1"}, {"1-1", "2-2"}},
        {"last lessons", true, {"4-6", "5-6"}, {"1-1", "5-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int level = 1; level <= kLevelCount; ++level) {
            for (int lesson = 1; lesson <= kLessonCount; ++lesson) {
                const std::string text = masteredLessonText(level, lesson);
                EXPECT_EQ(isLessonUnlocked(level, lesson, c.loggedIn, c.mastered), c.open.contains(text)) << text;
            }
        }
    }
    // Signed out, everything is open whatever the set holds.
    for (const MasteredLessons& mastered : {MasteredLessons{}, MasteredLessons{"1-1"}}) {
        for (int level = 1; level <= kLevelCount; ++level) {
            for (int lesson = 1; lesson <= kLessonCount; ++lesson) {
                EXPECT_TRUE(isLessonUnlocked(level, lesson, false, mastered)) << masteredLessonText(level, lesson);
            }
        }
    }
}

TEST(MasteredLessonsFromSummary, TakesMasteredEntriesWithALesson) {
    // Only entries with a numeric lesson and `mastered` true count. The unknown mode and the entry
    // with no mode both map to level 1, giving "1-2" and "1-5". "augmented" gives "5-6" and
    // "dominant7" gives "3-1". Extra members such as `total` are ignored.
    const auto summary = nlohmann::json::parse(R"([
        {"mode": "unspecified", "lesson": 2, "mastered": true, "total": 40},
        {"mode": "minor", "lesson": null, "mastered": true},
        {"mode": "minor", "mastered": true},
        {"mode": "minor", "lesson": 3, "mastered": false},
        {"mode": "minor", "lesson": 4},
        {"mode": "augmented", "lesson": 6, "mastered": true},
        {"mode": "dominant7", "lesson": 1, "mastered": true},
        {"lesson": 5, "mastered": true}
    ])");
    EXPECT_THAT(masteredLessonsFromSummary(readResultsSummary({{"summaryByLesson", summary}})),
                UnorderedElementsAre("1-2", "5-6", "3-1", "1-5"));
}

TEST(MasteredLessonsFromSummary, AnythingButAnArrayIsEmpty) {
    // Every non-array `summaryByLesson` gives an empty set, including a single lesson object. The
    // second loop covers a whole summary that is not an object, or whose member is not an array.
    for (const char* text : {"[]", "{}", "null", "\"1-1\"", "3", R"({"mode":"minor","lesson":2,"mastered":true})"}) {
        const nlohmann::json list = nlohmann::json::parse(text);
        EXPECT_THAT(masteredLessonsFromSummary(readResultsSummary({{"summaryByLesson", list}})), IsEmpty()) << text;
    }
    for (const char* text : {"null", "[]", "\"summary\"", R"({"summaryByLesson": 3})"}) {
        EXPECT_THAT(masteredLessonsFromSummary(readResultsSummary(nlohmann::json::parse(text))), IsEmpty()) << text;
    }
}

// Where a teacher's roster says a student stands: the last lesson their mastered ones unlock.
TEST(HighestUnlockedLesson, FollowsTheUnlockingOrder) {
    struct Case {
        const char* name;
        MasteredLessons mastered;
        CurriculumPosition expected;
    };
    // The highest mastered lesson decides. {"1-1", "3-2"} gives 3-3 whatever lies below it. With
    // "5-6" mastered, nothing follows, so the position stays at 5-6. Texts of no lesson leave the
    // start, 1-1.
    const Case cases[] = {
        {"nothing mastered", {}, {1, 1}},
        {"the first lesson", {"1-1"}, {1, 2}},
        {"a level's last lesson opens the next level", {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6"}, {2, 1}},
        {"the highest counts, gaps below or not", {"1-1", "3-2"}, {3, 3}},
        {"everything", {"5-5", "5-6"}, {5, 6}},
        {"texts of no lesson count for nothing", {"9-9", "x"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highestUnlockedLesson(c.mastered), c.expected);
    }
}

TEST(CurrentLesson, MasteredByTheSummarysRuleFromTheStoredTotals) {
    // Fields follow `ResultTotals`: level, mode, lesson, exercises, successes, response-time sum
    // and count, last id, last key. Lessons 1 and 2 count as mastered and lesson 3 does not, so
    // the current lesson is 1-3.
    const std::vector<ResultTotals> totals = {
        {1, "major", 1, 20, 20, 0, 0, 20, "C"},  // 100%: mastered
        {1, "major", 2, 40, 30, 0, 0, 60, "C"},  // 75%, but its last ten all right
        {1, "major", 3, 40, 30, 0, 0, 99, "C"},  // 75%, last ten with a miss
    };
    std::vector<bool> lastTenRight(10, true);
    std::vector<bool> lastTenMissed(10, true);
    // One miss among the ten newest outcomes of lesson 3.
    lastTenMissed[3] = false;
    const std::vector<LessonRecent> recent = {{"major", 2, lastTenRight}, {"major", 3, lastTenMissed}};
    EXPECT_EQ(currentLesson(totals, recent), (CurriculumPosition{1, 3}));
    EXPECT_EQ(currentLesson({}, {}), (CurriculumPosition{1, 1}));
}

TEST(CurriculumPosition, Load) {
    struct Case {
        std::optional<std::string_view> stored;
        int defaultLevel;
        CurriculumPosition expected;
    };
    // Text that is not a JSON object gives the default level and lesson 1. Level must be a whole
    // number from 1 to 5; 3.0 counts, but 2.5, "2" and null do not. Lesson must be a whole number
    // from 1 to 6. An invalid level falls back alone, and an invalid lesson falls back to 1 alone.
    const Case cases[] = {
        // nothing usable stored: the default level, lesson 1
        {std::nullopt, 1, {1, 1}},
        {std::nullopt, 3, {3, 1}},
        {"", 3, {3, 1}},
        {"not json", 2, {2, 1}},
        {"{\"level\":2,", 2, {2, 1}},
        {"null", 4, {4, 1}},
        {"[2,6]", 4, {4, 1}},
        {"\"2-6\"", 4, {4, 1}},
        {"{}", 5, {5, 1}},
        // a stored position wins over the default level
        {R"({"level":2,"lesson":6})", 4, {2, 6}},
        {R"( { "lesson" : 3 , "level" : 5 } )", 1, {5, 3}},
        {R"({"level":3.0,"lesson":2})", 1, {3, 2}},
        // each member falls back on its own
        {R"({"level":9,"lesson":3})", 4, {4, 3}},
        {R"({"level":0,"lesson":3})", 4, {4, 3}},
        {R"({"level":2.5,"lesson":3})", 4, {4, 3}},
        {R"({"level":"2","lesson":3})", 4, {4, 3}},
        {R"({"level":null,"lesson":3})", 4, {4, 3}},
        {R"({"lesson":3})", 4, {4, 3}},
        {R"({"level":2,"lesson":7})", 4, {2, 1}},
        {R"({"level":2,"lesson":0})", 4, {2, 1}},
        {R"({"level":2,"lesson":"5"})", 4, {2, 1}},
        {R"({"level":2,"lesson":1.5})", 4, {2, 1}},
        {R"({"level":2})", 4, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::string(*c.stored) : "(nothing)");
        SCOPED_TRACE(c.defaultLevel);
        EXPECT_EQ(loadCurriculumPosition(c.stored, c.defaultLevel), c.expected);
    }
}

TEST(CurriculumPosition, SaveWritesCompactJsonThatLoadsBack) {
    EXPECT_EQ(saveCurriculumPosition({2, 6}), R"({"level":2,"lesson":6})");
    for (int level = 1; level <= kLevelCount; ++level) {
        for (int lesson = 1; lesson <= kLessonCount; ++lesson) {
            const std::string text = saveCurriculumPosition({level, lesson});
            // The default level always differs from the saved one (2 for level 1, otherwise 1), so
            // a pass proves the stored level was read rather than defaulted.
            EXPECT_EQ(loadCurriculumPosition(text, level == 1 ? 2 : 1), (CurriculumPosition{level, lesson})) << text;
        }
    }
}

TEST(MasteredLessonText, LevelHyphenLesson) {
    EXPECT_EQ(masteredLessonText(2, 6), "2-6");
    EXPECT_EQ(masteredLessonText(1, 1), "1-1");
}

}  // namespace
}  // namespace pimlow

/*
 * Holds the fixed lesson table and the rules that map levels to chord types, unlock lessons and
 * store the learner's place. A level indexes kAllModes, and a lesson's note set drops the degrees
 * that the level's mode excludes. Mastered lessons are kept as "level-lesson" texts, built from a
 * received or computed results summary. Unlocking checks the previous lesson, or the last lesson
 * of the previous level. The position is saved as JSON and loaded leniently, each invalid member
 * falling back on its own.
 */
#include "pimlow/curriculum.h"

#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "records/json_reader.h"

namespace pimlow {
namespace {

using D = Degree;

// Built once on first call. Lesson ids are 1-based and equal their index plus one, which
// lessonById relies on.
const std::array<Lesson, kLessonCount>& lessons() {
    static const std::array<Lesson, kLessonCount> table{{
        {1, {D::Do, D::Mi, D::Sol, D::HighDo}, OctaveSpread::One},
        {2, {D::Do, D::Mi, D::Fa, D::Sol, D::HighDo}, OctaveSpread::One},
        {3, {D::Do, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}, OctaveSpread::One},
        {4, {D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}, OctaveSpread::One},
        {5, {D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}, OctaveSpread::Three},
        {6, {D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}, OctaveSpread::All},
    }};
    return table;
}

}  // namespace

Mode modeForLevel(int level) {
    // An out-of-range level reads as Major instead of indexing past kAllModes.
    if (level < 1 || level > kLevelCount) return Mode::Major;
    return kAllModes[static_cast<std::size_t>(level - 1)];
}

int levelForMode(std::string_view mode) {
    auto parsed = parseMode(mode);
    // The level is the enum's value plus one, and an unknown or unparsable name counts as level 1.
    return parsed ? static_cast<int>(*parsed) + 1 : 1;
}

const Lesson& lessonById(int id) {
    // An out-of-range id falls back on the first lesson.
    if (id < 1 || id > kLessonCount) return lessons()[0];
    return lessons()[static_cast<std::size_t>(id - 1)];
}

std::vector<Degree> lessonNoteSet(int level, const Lesson& lesson) {
    Mode mode = modeForLevel(level);
    std::vector<Degree> notes;
    for (Degree d : lesson.playableNotes) {
        if (!isDegreeExcluded(d, mode)) notes.push_back(d);
    }
    return notes;
}

std::string masteredLessonText(int level, int lesson) {
    return std::to_string(level) + "-" + std::to_string(lesson);
}

bool isLessonUnlocked(int level, int lesson, bool loggedIn, const MasteredLessons& mastered) {
    if (!loggedIn) return true;
    // A signed-out user has every lesson open; otherwise only level 1, lesson 1 is open without
    // prior mastery.
    if (level == 1 && lesson == 1) return true;
    if (lesson > 1) return mastered.contains(masteredLessonText(level, lesson - 1));
    // Lesson 1 of a level waits on the last lesson of the level before: for example level 2,
    // lesson 1 needs the text "1-" followed by kLessonCount.
    return mastered.contains(masteredLessonText(level - 1, kLessonCount));
}

MasteredLessons masteredLessonsFromSummary(const ReceivedSummary& summary) {
    MasteredLessons mastered;
    for (const ReceivedLesson& entry : summary.summaryByLesson) {
        // Entries without a lesson number are skipped, even when marked mastered.
        if (entry.mastered && entry.lesson) {
            mastered.insert(masteredLessonText(levelForMode(entry.mode), static_cast<int>(*entry.lesson)));
        }
    }
    return mastered;
}

MasteredLessons masteredLessons(const ResultsSummary& summary) {
    MasteredLessons mastered;
    for (const LessonSummary& entry : summary.summaryByLesson) {
        if (entry.mastered) mastered.insert(masteredLessonText(levelForMode(entry.mode), entry.lesson));
    }
    return mastered;
}

CurriculumPosition highestUnlockedLesson(const MasteredLessons& mastered) {
    CurriculumPosition highest{1, 1};
    for (int level = 1; level <= kLevelCount; ++level) {
        for (int lesson = 1; lesson <= kLessonCount; ++lesson) {
            // Scanning in level-then-lesson order and overwriting keeps the last unlocked
            // position. With nothing mastered, only (1, 1) unlocks.
            if (isLessonUnlocked(level, lesson, true, mastered)) highest = {level, lesson};
        }
    }
    return highest;
}

CurriculumPosition currentLesson(const std::vector<ResultTotals>& totals, const std::vector<LessonRecent>& lessons) {
    // The empty list only fills the summary's recent entries, which mastery does not use.
    return highestUnlockedLesson(masteredLessons(summarizeResults(totals, lessons, {})));
}

CurriculumPosition loadCurriculumPosition(std::optional<std::string_view> stored, int defaultLevel) {
    // A bad default level falls back to 1 before it seeds the position.
    if (defaultLevel < 1 || defaultLevel > kLevelCount) defaultLevel = 1;
    CurriculumPosition position{defaultLevel, 1};
    if (!stored || stored->empty()) return position;
    auto parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return position;
    // Each member is checked on its own: a valid level with an out-of-range lesson keeps the level
    // and lesson 1.
    if (auto level = detail::integerMember(parsed, "level", 1, kLevelCount)) position.level = static_cast<int>(*level);
    if (auto lesson = detail::integerMember(parsed, "lesson", 1, kLessonCount)) {
        position.lesson = static_cast<int>(*lesson);
    }
    return position;
}

std::string saveCurriculumPosition(const CurriculumPosition& position) {
    return WireJson(position).dump();
}

void to_json(WireJson& j, const Lesson& lesson) {
    j = WireJson{{"id", lesson.id}, {"playableNotes", lesson.playableNotes}, {"octaves", lesson.octaves}};
}
void to_json(WireJson& j, const CurriculumPosition& position) {
    j = WireJson{{"level", position.level}, {"lesson", position.lesson}};
}

}  // namespace pimlow

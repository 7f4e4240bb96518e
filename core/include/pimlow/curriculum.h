// Five levels of six lessons, the order in which they unlock, and the stored curriculum position.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/pitch.h"
#include "pimlow/results_summary.h"

namespace pimlow {

inline constexpr int kLevelCount = 5;
inline constexpr int kLessonCount = 6;

struct Lesson {
    int id;
    std::vector<Degree> playableNotes;
    OctaveSpread octaves;
};

struct CurriculumPosition {
    int level;
    int lesson;

    bool operator==(const CurriculumPosition&) const = default;
};

// Texts such as "2-6" for level 2, lesson 6.
using MasteredLessons = std::set<std::string>;

Mode modeForLevel(int level);
int levelForMode(std::string_view mode);
const Lesson& lessonById(int id);
std::vector<Degree> lessonNoteSet(int level, const Lesson& lesson);
std::string masteredLessonText(int level, int lesson);
bool isLessonUnlocked(int level, int lesson, bool loggedIn, const MasteredLessons& mastered);
// The lessons whose `summaryByLesson` entry is mastered and has a lesson; a chord type that is none
// of the levels' counts as level 1.
MasteredLessons masteredLessonsFromSummary(const ReceivedSummary& summary);
// The same from the summary the server makes.
MasteredLessons masteredLessons(const ResultsSummary& summary);
// The last lesson, in curriculum order (levels, then their lessons), that `mastered` unlocks for a
// signed-in user: where a student stands. Lesson 1 of level 1 at least.
CurriculumPosition highestUnlockedLesson(const MasteredLessons& mastered);
// That lesson for a student, from the totals and latest outcomes the store keeps for the summary.
CurriculumPosition currentLesson(const std::vector<ResultTotals>& totals, const std::vector<LessonRecent>& lessons);

// `stored` is the text of "ear-training-level-lesson", or none when nothing could be read.
CurriculumPosition loadCurriculumPosition(std::optional<std::string_view> stored, int defaultLevel);
std::string saveCurriculumPosition(const CurriculumPosition& position);

void to_json(WireJson& j, const Lesson& lesson);
void to_json(WireJson& j, const CurriculumPosition& position);

}  // namespace pimlow

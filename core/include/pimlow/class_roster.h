// Classes: what a class's name and join code may be, and what its teacher sees of each student:
// the overall rating by the progress page's rule, the week's exercises, the last practice and the
// weakest scale degrees.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/curriculum.h"
#include "pimlow/field_error.h"
#include "pimlow/pitch.h"
#include "pimlow/progress.h"
#include "pimlow/progress_stats.h"

namespace pimlow {

inline constexpr int kClassNameMaxChars = 64;

// The body `{name}`: a text of 1 to 64 characters (code points, printable_text.h) once the white
// space around it is trimmed, without control characters. Gives the trimmed name. The server then
// holds it to the rules of names that others read, as it does user names.
std::variant<std::string, FieldError> parseClassName(const nlohmann::json& body);
// Whether a typed name passes that length and character rule; the interface asks before sending.
bool classNameFits(std::string_view typed);

// Digits and capitals that cannot pass for one another, read aloud or written by hand: no 0, 1,
// I, L, O or U.
inline constexpr std::string_view kJoinCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::size_t kJoinCodeLength = 8;

// The body `{code}` as a student types it: either case, with blanks or hyphens anywhere. Gives the
// code in capitals.
std::variant<std::string, FieldError> parseJoinCode(const nlohmann::json& body);

// The running totals of one level, as the server keeps them for the results summary.
struct LevelCount {
    int level;
    long long exercises;
    long long successes;
};

// What the server reads for one student of a class.
struct StudentActivity {
    long long userId = 0;
    std::string username;
    std::vector<LevelCount> levels;
    std::vector<DegreeCount> degrees;  // per chord type and scale degree
    long long exercisesLast7Days = 0;
    std::optional<std::string> lastPracticeAt;  // the latest result's createdAt
};

struct WeakDegree {
    std::string note;  // "Do" … "HighDo"
    int successPercentage;
    long long exercises;

    bool operator==(const WeakDegree&) const = default;
};

inline constexpr std::size_t kWeakestDegreeCount = 3;

// The degrees a student has not mastered (rated below 95% over every chord type together), lowest
// success rate first; of equal rates the one with more exercises, then the lower degree. At most
// three; none for a degree without exercises or a name the core does not know.
std::vector<WeakDegree> weakestDegrees(const std::vector<DegreeCount>& counts);

struct StudentRow {
    long long userId = 0;
    std::string username;
    Rating overallRating = Rating::NoData;
    long long exercisesLast7Days = 0;
    std::optional<std::string> lastPracticeAt;
    std::vector<WeakDegree> weakestDegrees;
    // The highest lesson the student's results unlock (currentLesson() in curriculum.h).
    CurriculumPosition currentLesson{1, 1};

    bool operator==(const StudentRow&) const = default;
};

// The overall rating is the one the student's own progress page shows.
StudentRow studentRow(const StudentActivity& activity);

// The body of GET "/api/classes/{id}/students": `{students: [row…]}` in the order given.
nlohmann::json toJson(const std::vector<StudentRow>& rows);

struct ClassRosterView {
    std::vector<StudentRow> students;

    bool operator==(const ClassRosterView&) const = default;
};

// That body read without trusting it: an entry without a whole positive `userId` is left out, an
// unknown rating reads as "noData", counts below 0 as 0, weak degrees with unknown names are left
// out, and a current lesson outside the curriculum reads as level 1, lesson 1.
ClassRosterView classRosterView(const nlohmann::json& body);

// The wire form: the same members, the rating by name, none as null.
void to_json(WireJson& j, const WeakDegree& degree);
void to_json(WireJson& j, const StudentRow& row);
void to_json(WireJson& j, const ClassRosterView& view);

}  // namespace pimlow

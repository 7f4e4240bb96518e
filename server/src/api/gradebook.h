// A class's gradebook: one row per student for a school's spreadsheet, as CSV.
#pragma once

#include <string>
#include <vector>

#include "pimlow/assignments.h"
#include "pimlow/class_roster.h"
#include "pimlow/curriculum.h"

namespace pimlow::server {

// What the store holds of the class, read for the export.
struct GradebookData {
    std::vector<ClassMember> members;                                      // in the roster's order
    std::vector<StudentActivity> lastWeek;                                 // exercises counted since 7 days ago
    std::vector<StudentActivity> lastMonth;                                // exercises counted since 30 days ago
    std::vector<std::pair<long long, CurriculumPosition>> currentLessons;  // students with results
    std::vector<Assignment> assignments;
    std::vector<AssignmentOutcome> outcomes;
};

// A header row, then per student: name, the local date joined, exercises in 7 days, in 30 days and
// in all, success rate over all of them, current level and lesson, and the state of each assignment
// (a column each, named by its title or lesson and its local due time). `tzOffsetMinutes` is east of UTC.
std::vector<std::vector<std::string>> gradebookTable(const GradebookData& data, long long nowMs, int tzOffsetMinutes);

// RFC 4180 text: cells quoted where needed, lines ended by CRLF, a UTF-8 byte order mark first so that
// spreadsheets read accented names right. A cell that begins with =, +, -, @, a tab or a carriage return
// gets a leading apostrophe, so that no spreadsheet takes a name or title for a formula.
std::string csvText(const std::vector<std::vector<std::string>>& rows);

// The name of the downloaded file: `attachment` with an ASCII fallback and the UTF-8 name.
std::string gradebookDisposition(const std::string& className);

}  // namespace pimlow::server

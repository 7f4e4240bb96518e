// Assignments: work a teacher sets a class (a lesson, how many exercises, what success, by when),
// and the rule that gives each student's progress in one from their results and the assignment's
// times. The server answers with it; the interface reads the answers through the views below.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/field_error.h"
#include "pimlow/pitch.h"

namespace pimlow {

// Bounds that keep one class from growing the database without end.
inline constexpr int kMaxAssignmentsPerClass = 200;
inline constexpr int kMaxAssignmentExercises = 500;
// A due date further ahead is a slip of the keyboard (a year of five digits), not a plan.
inline constexpr int kMaxAssignmentDueDays = 730;

// What a teacher asks for. Times are milliseconds since the epoch, UTC.
struct AssignmentDraft {
    std::optional<std::string> title;  // trimmed; none when not given
    int level = 1;
    int lesson = 1;
    int exercises = 1;
    int minSuccessPercent = 0;
    long long dueMs = 0;

    bool operator==(const AssignmentDraft&) const = default;
};

// The body of POST "/api/classes/{id}/assignments": `level` (1–5), `lesson` (1–6), `exercises`
// (1–500), `minSuccessPercent` (0–100), `due` (an ISO 8601 date-time with its offset, later than
// `nowMs` and at most kMaxAssignmentDueDays after it) and an optional `title`, which follows the rule
// of class names (absent, null or "" is none). Nothing else.
std::variant<AssignmentDraft, FieldError> parseAssignment(const nlohmann::json& body, long long nowMs);

struct Assignment {
    long long id = 0;
    long long classId = 0;
    std::optional<std::string> title;
    int level = 1;
    int lesson = 1;
    int exercises = 1;
    int minSuccessPercent = 0;
    long long setAtMs = 0;
    long long dueMs = 0;

    bool operator==(const Assignment&) const = default;
};

enum class AssignmentState { NotStarted, InProgress, Done, Late, Missed };
inline constexpr std::array<AssignmentState, 5> kAllAssignmentStates{AssignmentState::NotStarted,
                                                                     AssignmentState::InProgress, AssignmentState::Done,
                                                                     AssignmentState::Late, AssignmentState::Missed};

// "notStarted", "inProgress", "done", "late", "missed".
std::string_view assignmentStateName(AssignmentState state);

// One stored result of a student in an assignment's level and lesson; `order` (its id) orders the
// results of one instant.
struct TimedOutcome {
    long long atMs;
    bool success;
    long long order = 0;
};

struct AssignmentProgress {
    long long exercises = 0;  // results since the assignment was set
    int successPercentage = 0;
    AssignmentState state = AssignmentState::NotStarted;
    // The result with which the assignment was first complete.
    std::optional<long long> completedAtMs;

    bool operator==(const AssignmentProgress&) const = default;
};

// Counts the results made from the moment the assignment was set on (earlier ones are left out), in
// the order they were made (`outcomes` in any order; results of one instant by `order`). The
// assignment is complete with the first result after which there are at least `exercises` of them
// with `minSuccessPercent` or more right; later results never undo that. Complete by the due time
// (inclusive) is "done", later "late"; not complete, it is "missed" once the due time has passed,
// else "inProgress" with a result and "notStarted" without.
AssignmentProgress assignmentProgress(const Assignment& assignment, std::vector<TimedOutcome> outcomes,
                                      long long nowMs);

// ---- What the server answers

// A result as the store reads it for an assignment: whose, in which assignment, when, and whether right.
struct AssignmentOutcome {
    long long assignmentId;
    long long userId;
    long long atMs;
    bool success;
    long long resultId = 0;
};

struct ClassMember {
    long long userId;
    std::string username;
    long long joinedAtMs;
};

// An assignment of a class the student belongs to.
struct MemberAssignment {
    Assignment assignment;
    std::string className;
    std::string teacher;
};

// The body of one assignment: {id, classId, title, level, lesson, exercises, minSuccessPercent,
// setAt, due}, times as ISO 8601 in UTC.
nlohmann::json toJson(const Assignment& assignment);

// A student's figures: {exercises, successPercentage, state, completedAt}, the time as ISO 8601 in UTC
// or null.
nlohmann::json toJson(const AssignmentProgress& progress);

// The teacher's GET "/api/classes/{id}/assignments": {assignments: [{…, counts: {notStarted, inProgress,
// done, late, missed}, students: [{userId, username, progress}]}]}, in the order given, each with every
// member in the order given.
nlohmann::json teacherAssignmentsBody(const std::vector<Assignment>& assignments,
                                      const std::vector<ClassMember>& members,
                                      const std::vector<AssignmentOutcome>& outcomes, long long nowMs);

// A student's GET "/api/classes/{id}/assignments" and GET "/api/assignments": {assignments: [{…,
// className, teacher, progress: {exercises, successPercentage, state, completedAt}}]}; `outcomes`
// are that student's.
nlohmann::json memberAssignmentsBody(const std::vector<MemberAssignment>& assignments,
                                     const std::vector<AssignmentOutcome>& outcomes, long long nowMs);

// Each student's progress in each assignment, students (rows) and assignments (columns) in the order given.
std::vector<std::vector<AssignmentProgress>> progressTable(const std::vector<long long>& userIds,
                                                           const std::vector<Assignment>& assignments,
                                                           const std::vector<AssignmentOutcome>& outcomes,
                                                           long long nowMs);

// ---- What the interface shows

struct StateCounts {
    long long notStarted = 0, inProgress = 0, done = 0, late = 0, missed = 0;

    bool operator==(const StateCounts&) const = default;
};

// A student's figures in one assignment, as the server gave them.
struct ProgressFigures {
    long long exercises = 0;
    int successPercentage = 0;
    AssignmentState state = AssignmentState::NotStarted;
    std::optional<std::string> completedAt;

    bool operator==(const ProgressFigures&) const = default;
};

// The assignment as it was set.
struct AssignmentFacts {
    long long id = 0;
    long long classId = 0;
    std::optional<std::string> title;
    int level = 1;
    int lesson = 1;
    int exercises = 1;
    int minSuccessPercent = 0;
    std::string setAt;
    std::string due;
    long long dueMs = 0;
    bool overdue = false;  // the due time has passed

    bool operator==(const AssignmentFacts&) const = default;
};

struct StudentProgressRow {
    long long userId = 0;
    std::string username;
    ProgressFigures progress;

    bool operator==(const StudentProgressRow&) const = default;
};

struct TeacherAssignmentRow : AssignmentFacts {
    StateCounts counts;
    std::vector<StudentProgressRow> students;

    bool operator==(const TeacherAssignmentRow&) const = default;
};

struct StudentAssignmentRow : AssignmentFacts {
    std::string className;
    std::string teacher;
    ProgressFigures progress;

    bool operator==(const StudentAssignmentRow&) const = default;
};

struct ClassAssignmentsView {
    std::vector<TeacherAssignmentRow> assignments;

    bool operator==(const ClassAssignmentsView&) const = default;
};

// The teacher's body read without trusting it: an entry without a whole positive id or a readable
// due time is left out, an unknown state reads as "notStarted", counts below 0 as 0.
ClassAssignmentsView classAssignmentsView(const nlohmann::json& body, long long nowMs);

// How long a missed assignment stays on the practice screen, where it can still be made up late.
inline constexpr int kOverdueShownDays = 7;

struct StudentAssignmentsView {
    // Still to do, soonest due first: not started, in progress, and missed within kOverdueShownDays.
    std::vector<StudentAssignmentRow> open;
    // Of `openBefore`, those now done or late.
    std::vector<StudentAssignmentRow> justFinished;

    bool operator==(const StudentAssignmentsView&) const = default;
};

// The student's body (GET "/api/assignments") read as the teacher's is; `openBefore` holds the ids
// that were open in the previous view.
StudentAssignmentsView studentAssignmentsView(const nlohmann::json& body, long long nowMs,
                                              const std::vector<long long>& openBefore);

// A due time in words, for Intl.RelativeTimeFormat: a value and its unit ("minute", "hour" or
// "day"), negative when past. Within the hour in minutes, on the same local day in hours, else in
// local calendar days ("tomorrow" however few hours away). Offsets are east of UTC at each instant.
struct RelativeTime {
    long long value;
    std::string unit;

    bool operator==(const RelativeTime&) const = default;
};
RelativeTime dueInWords(long long dueMs, long long nowMs, int dueOffsetMinutes, int nowOffsetMinutes);

void to_json(WireJson& j, AssignmentState state);
void to_json(WireJson& j, const StateCounts& counts);
void to_json(WireJson& j, const ProgressFigures& figures);
void to_json(WireJson& j, const StudentProgressRow& row);
void to_json(WireJson& j, const TeacherAssignmentRow& row);
void to_json(WireJson& j, const StudentAssignmentRow& row);
void to_json(WireJson& j, const ClassAssignmentsView& view);
void to_json(WireJson& j, const StudentAssignmentsView& view);
void to_json(WireJson& j, const RelativeTime& time);

}  // namespace pimlow

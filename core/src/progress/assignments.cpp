/*
 * Checks a new assignment's body, works out each student's progress on an assignment from the
 * results timed after it was set, and builds the teacher's and the student's assignment bodies and
 * a progress table. byPair groups outcomes once per call by assignment and student, and progressOf
 * moves each group into assignmentProgress. assignmentProgress orders the results and finds the
 * first one at which both the exercise count and the success rate are met. The state then follows
 * from that moment against the due time, or from now when nothing completed, and
 * teacherAssignmentsBody tallies those states into StateCounts per assignment.
 */
#include "pimlow/assignments.h"

#include <algorithm>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "pimlow/class_roster.h"
#include "pimlow/curriculum.h"
#include "pimlow/instant.h"
#include "pimlow/mastery.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using nlohmann::json;

// One day in milliseconds, for the farthest allowed due time.
constexpr long long kMsPerDay = 86'400'000;

// These texts fill the mustBe messages of parseAssignment and checkedTitle.
const std::string kTitleRule =
    "a text of 1 to " + std::to_string(kClassNameMaxChars) + " characters, without control characters";
const std::string kDueFormat = "an ISO 8601 date and time with its offset, such as 2026-03-05T18:00:00+01:00";
const std::string kDueRange = "later than now and at most " + std::to_string(kMaxAssignmentDueDays) + " days ahead";

// Titles follow the rule of class names: this is the one call that says so.
std::variant<std::string, FieldError> checkedTitle(const json& title) {
    // Wrapping the title as a "name" member lets parseClassName check it. Any failure is reported
    // against "title" with this file's rule instead of parseClassName's own error, and success
    // returns the text parseClassName gives back.
    auto name = parseClassName(json{{"name", title}});
    if (std::holds_alternative<FieldError>(name)) return FieldError{mustBe("title", kTitleRule)};
    return std::get<std::string>(std::move(name));
}

using OutcomesByPair = std::map<std::pair<long long, long long>, std::vector<TimedOutcome>>;

// (assignment, student) → that student's results in it.
OutcomesByPair byPair(const std::vector<AssignmentOutcome>& outcomes) {
    OutcomesByPair out;
    for (const AssignmentOutcome& o : outcomes) {
        // Within a pair the outcomes keep their input order, and resultId goes in as the
        // tie-breaking order.
        out[{o.assignmentId, o.userId}].push_back({o.atMs, o.success, o.resultId});
    }
    return out;
}

// Each pair is asked once: its outcomes are handed over, not copied.
AssignmentProgress progressOf(OutcomesByPair& outcomes, const Assignment& assignment, long long userId,
                              long long nowMs) {
    auto found = outcomes.find({assignment.id, userId});
    // A pair with no results still gets a progress: NotStarted, or Missed once now is past due.
    if (found == outcomes.end()) return assignmentProgress(assignment, {}, nowMs);
    return assignmentProgress(assignment, std::move(found->second), nowMs);
}

void count(StateCounts& counts, AssignmentState state) {
    switch (state) {
        case AssignmentState::NotStarted: ++counts.notStarted; break;
        case AssignmentState::InProgress: ++counts.inProgress; break;
        case AssignmentState::Done: ++counts.done; break;
        case AssignmentState::Late: ++counts.late; break;
        case AssignmentState::Missed: ++counts.missed; break;
    }
}

}  // namespace

std::variant<AssignmentDraft, FieldError> parseAssignment(const json& body, long long nowMs) {
    detail::MemberReader in(body, "Body");
    in.onlyKnown({"title", "level", "lesson", "exercises", "minSuccessPercent", "due"});
    AssignmentDraft draft;
    draft.level = in.integer("level", 1, kLevelCount);
    draft.lesson = in.integer("lesson", 1, kLessonCount);
    draft.exercises = in.integer("exercises", 1, kMaxAssignmentExercises);
    draft.minSuccessPercent = in.integer("minSuccessPercent", 0, 100);
    const std::string due = in.text("due");
    // All reads come before this single check, so a reader error is reported before due is parsed.
    if (in.error()) return FieldError{*in.error()};
    const auto dueMs = parseIsoInstant(due);
    if (!dueMs) return FieldError{mustBe("due", kDueFormat)};
    // Due must be strictly after now and at most kMaxAssignmentDueDays days ahead: a due equal to
    // now fails, and one exactly that many days ahead passes.
    if (*dueMs <= nowMs || *dueMs > nowMs + kMaxAssignmentDueDays * kMsPerDay) {
        return FieldError{mustBe("due", kDueRange)};
    }
    draft.dueMs = *dueMs;
    const json& title = in.value("title");
    // A null or empty title means no title. The title is checked only after due, so a body wrong
    // in both reports due.
    if (!title.is_null() && title != "") {
        auto checked = checkedTitle(title);
        if (auto* error = std::get_if<FieldError>(&checked)) return std::move(*error);
        draft.title = std::get<std::string>(std::move(checked));
    }
    return draft;
}

std::string_view assignmentStateName(AssignmentState state) {
    switch (state) {
        case AssignmentState::NotStarted: return "notStarted";
        case AssignmentState::InProgress: return "inProgress";
        case AssignmentState::Done: return "done";
        case AssignmentState::Late: return "late";
        case AssignmentState::Missed: return "missed";
    }
    // Reached only for a value outside the five named states.
    return "notStarted";
}

AssignmentProgress assignmentProgress(const Assignment& assignment, std::vector<TimedOutcome> outcomes,
                                      long long nowMs) {
    // Results from before the assignment was set do not count; one at setAtMs itself does.
    std::erase_if(outcomes, [&](const TimedOutcome& o) { return o.atMs < assignment.setAtMs; });
    // Results at the same instant are ordered by their order field, so the completion moment does
    // not depend on input order.
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const TimedOutcome& a, const TimedOutcome& b) {
        return std::pair(a.atMs, a.order) < std::pair(b.atMs, b.order);
    });
    AssignmentProgress progress;
    long long successes = 0;
    for (const TimedOutcome& outcome : outcomes) {
        ++progress.exercises;
        successes += outcome.success ? 1 : 0;
        // Complete once at least assignment.exercises results exist and the rate over all of them
        // reaches the minimum, compared as successes*100 >= min*count to stay in integers.
        // Example: exercises 10 and minimum 80: ten results with eight successes give 800 >= 800,
        // complete. With seven successes, 700 < 800, and an eleventh success gives 800 < 880,
        // still not complete.
        const bool complete =
            progress.exercises >= assignment.exercises &&
            successes * 100 >= static_cast<long long>(assignment.minSuccessPercent) * progress.exercises;
        // Only the first completing result sets the time; later failures do not undo it.
        if (complete && !progress.completedAtMs) progress.completedAtMs = outcome.atMs;
    }
    progress.successPercentage = successPercentage(successes, progress.exercises);
    // Completion is checked first: completion by due is Done, completion after it is Late even
    // though now is then past due too; without completion, a passed due is Missed.
    if (progress.completedAtMs) {
        progress.state = *progress.completedAtMs <= assignment.dueMs ? AssignmentState::Done : AssignmentState::Late;
    } else if (nowMs > assignment.dueMs) {
        progress.state = AssignmentState::Missed;
    } else {
        progress.state = progress.exercises > 0 ? AssignmentState::InProgress : AssignmentState::NotStarted;
    }
    return progress;
}

json toJson(const Assignment& a) {
    return json(WireJson{{"id", a.id},
                         {"classId", a.classId},
                         {"title", detail::orNull(a.title)},
                         {"level", a.level},
                         {"lesson", a.lesson},
                         {"exercises", a.exercises},
                         {"minSuccessPercent", a.minSuccessPercent},
                         {"setAt", isoInstant(a.setAtMs)},
                         {"due", isoInstant(a.dueMs)}});
}

json toJson(const AssignmentProgress& p) {
    json out = json::object();
    out["exercises"] = p.exercises;
    out["successPercentage"] = p.successPercentage;
    out["state"] = assignmentStateName(p.state);
    // Null when not completed.
    out["completedAt"] = p.completedAtMs ? json(isoInstant(*p.completedAtMs)) : json();
    return out;
}

json teacherAssignmentsBody(const std::vector<Assignment>& assignments, const std::vector<ClassMember>& members,
                            const std::vector<AssignmentOutcome>& outcomes, long long nowMs) {
    // Grouped once per call; progressOf moves each (assignment, member) group out as it reads it.
    OutcomesByPair grouped = byPair(outcomes);
    json list = json::array();
    for (const Assignment& assignment : assignments) {
        StateCounts counts;
        json students = json::array();
        // Every member gets a row for every assignment, with results or without. Outcomes of users
        // not in members, or for assignments not listed, are never read.
        for (const ClassMember& member : members) {
            const AssignmentProgress progress = progressOf(grouped, assignment, member.userId, nowMs);
            count(counts, progress.state);
            students.push_back(
                {{"userId", member.userId}, {"username", member.username}, {"progress", toJson(progress)}});
        }
        json entry = toJson(assignment);
        entry["counts"] = json(WireJson(counts));
        entry["students"] = std::move(students);
        list.push_back(std::move(entry));
    }
    return {{"assignments", std::move(list)}};
}

json memberAssignmentsBody(const std::vector<MemberAssignment>& assignments,
                           const std::vector<AssignmentOutcome>& outcomes, long long nowMs) {
    // One student's outcomes: the assignment alone tells them apart.
    std::map<long long, std::vector<TimedOutcome>> byAssignment;
    for (const AssignmentOutcome& o : outcomes) byAssignment[o.assignmentId].push_back({o.atMs, o.success, o.resultId});
    json list = json::array();
    for (const MemberAssignment& member : assignments) {
        auto found = byAssignment.find(member.assignment.id);
        json entry = toJson(member.assignment);
        entry["className"] = member.className;
        entry["teacher"] = member.teacher;
        // The group is copied, not moved, so an assignment listed twice sees its results both
        // times.
        entry["progress"] = toJson(assignmentProgress(
            member.assignment, found == byAssignment.end() ? std::vector<TimedOutcome>{} : found->second, nowMs));
        list.push_back(std::move(entry));
    }
    return {{"assignments", std::move(list)}};
}

// Rows follow userIds and columns follow assignments, so table[i][k] is the progress of userIds[i]
// in assignments[k].
std::vector<std::vector<AssignmentProgress>> progressTable(const std::vector<long long>& userIds,
                                                           const std::vector<Assignment>& assignments,
                                                           const std::vector<AssignmentOutcome>& outcomes,
                                                           long long nowMs) {
    OutcomesByPair grouped = byPair(outcomes);
    std::vector<std::vector<AssignmentProgress>> table;
    table.reserve(userIds.size());
    for (long long userId : userIds) {
        std::vector<AssignmentProgress> row;
        row.reserve(assignments.size());
        for (const Assignment& assignment : assignments) row.push_back(progressOf(grouped, assignment, userId, nowMs));
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace pimlow

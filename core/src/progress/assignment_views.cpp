// The interface's side of assignments: the server's answers read leniently, the practice screen's
// choice of what is still to do, and a due time in words.
#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "pimlow/assignments.h"
#include "pimlow/curriculum.h"
#include "pimlow/instant.h"
#include "pimlow/progress_stats.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Milliseconds in a minute, an hour and a day; dueInWords picks its unit from them, and the day
// length sets how long a missed assignment stays on the practice screen.
constexpr long long kMinuteMs = 60'000;
constexpr long long kHourMs = 60 * kMinuteMs;
constexpr long long kDayMs = 24 * kHourMs;

// Reads a count leniently: no value from integerMember gives 0, and a negative value is raised to
// 0, so the result is never below zero.
long long countOrZero(const json& entry, const char* name) {
    return std::max(detail::integerMember(entry, name).value_or(0), 0LL);
}

// Reads a member within low..high and uses fallback when the bounded read yields nothing; the int
// cast relies on the range fitting an int.
int boundedOr(const json& entry, const char* name, long long low, long long high, int fallback) {
    return static_cast<int>(detail::integerMember(entry, name, low, high).value_or(fallback));
}

// An entry without a positive id, or whose due text parseIsoInstant rejects, yields nothing and
// the callers drop it; every other member gets a default.
std::optional<AssignmentFacts> factsOf(const json& entry, long long nowMs) {
    using namespace detail;
    const auto id = integerMember(entry, "id");
    const auto due = textMember(entry, "due");
    if (!id || *id <= 0 || !due) return std::nullopt;
    const auto parsedDue = parseIsoInstant(*due);
    if (!parsedDue) return std::nullopt;
    const long long dueMs = *parsedDue;
    AssignmentFacts facts;
    facts.id = *id;
    facts.classId = countOrZero(entry, "classId");
    facts.title = textMember(entry, "title");
    // An empty title is treated as no title.
    if (facts.title && facts.title->empty()) facts.title.reset();
    facts.level = boundedOr(entry, "level", 1, kLevelCount, 1);
    facts.lesson = boundedOr(entry, "lesson", 1, kLessonCount, 1);
    facts.exercises = boundedOr(entry, "exercises", 1, kMaxAssignmentExercises, 1);
    facts.minSuccessPercent = boundedOr(entry, "minSuccessPercent", 0, 100, 0);
    facts.setAt = textMember(entry, "setAt").value_or("");
    facts.due = *due;
    facts.dueMs = dueMs;
    // Overdue only once now is strictly past due: with now equal to due it is still false.
    facts.overdue = nowMs > dueMs;
    return facts;
}

ProgressFigures figuresOf(const json& progress) {
    using namespace detail;
    ProgressFigures figures;
    figures.exercises = countOrZero(progress, "exercises");
    figures.successPercentage = boundedOr(progress, "successPercentage", 0, 100, 0);
    // A missing or unknown state name reads as NotStarted.
    figures.state = identifierMember(progress, "state", kAllAssignmentStates, assignmentStateName)
                        .value_or(AssignmentState::NotStarted);
    figures.completedAt = textMember(progress, "completedAt");
    return figures;
}

// Gives the entry's "progress" member or, when there is none, a static empty object, so the
// returned reference stays valid and figuresOf falls back to its defaults.
const json& progressMember(const json& entry) {
    static const json none = json::object();
    const json* progress = detail::member(entry, "progress");
    return progress ? *progress : none;
}

bool isFinished(AssignmentState state) {
    return state == AssignmentState::Done || state == AssignmentState::Late;
}

// Halves away from zero, so that a time as far past as ahead reads alike.
long long roundedDiv(long long value, long long unit) {
    // Example: value -90000 with unit 60000 gives 1 whole, the remainder 30000 doubled reaches
    // 60000, so 2, returned as -2; +90000 gives 2. The unit must be above 0.
    const long long whole = std::llabs(value) / unit;
    const long long rounded = whole + (std::llabs(value) % unit * 2 >= unit ? 1 : 0);
    return value < 0 ? -rounded : rounded;
}

}  // namespace

ClassAssignmentsView classAssignmentsView(const json& body, long long nowMs) {
    using namespace detail;
    ClassAssignmentsView view;
    // Entries keep the body's order; one with unusable facts is skipped without failing the whole
    // view.
    for (const json& entry : listMember(body, "assignments")) {
        auto facts = factsOf(entry, nowMs);
        if (!facts) continue;
        TeacherAssignmentRow row{*facts, {}, {}};
        // Without a "counts" object the row keeps its default counts.
        if (const json* counts = member(entry, "counts")) {
            row.counts = {countOrZero(*counts, "notStarted"), countOrZero(*counts, "inProgress"),
                          countOrZero(*counts, "done"), countOrZero(*counts, "late"), countOrZero(*counts, "missed")};
        }
        for (const json& student : listMember(entry, "students")) {
            const auto userId = integerMember(student, "userId");
            // Students without a positive userId are left out; the rest keep the body's order.
            if (!userId || *userId <= 0) continue;
            row.students.push_back(
                {*userId, textMember(student, "username").value_or(""), figuresOf(progressMember(student))});
        }
        view.assignments.push_back(std::move(row));
    }
    return view;
}

// openBefore holds the ids of assignments that were open the previous time, which decides whether
// a finished one is announced.
StudentAssignmentsView studentAssignmentsView(const json& body, long long nowMs,
                                              const std::vector<long long>& openBefore) {
    using namespace detail;
    StudentAssignmentsView view;
    for (const json& entry : listMember(body, "assignments")) {
        auto facts = factsOf(entry, nowMs);
        if (!facts) continue;
        StudentAssignmentRow row{*facts, textMember(entry, "className").value_or(""),
                                 textMember(entry, "teacher").value_or(""), figuresOf(progressMember(entry))};
        const AssignmentState state = row.progress.state;
        const bool wasOpen = std::find(openBefore.begin(), openBefore.end(), row.id) != openBefore.end();
        // A Done or Late row goes to justFinished only if it was open before, so it is announced
        // once. NotStarted and InProgress always stay open, and Missed stays open until it is more
        // than kOverdueShownDays days past due.
        if (isFinished(state)) {
            if (wasOpen) view.justFinished.push_back(std::move(row));
        } else if (state != AssignmentState::Missed || nowMs - row.dueMs <= kOverdueShownDays * kDayMs) {
            view.open.push_back(std::move(row));
        }
    }
    // Open rows go soonest due first, and at equal due times lower id first, so the order never
    // depends on the body's.
    std::stable_sort(view.open.begin(), view.open.end(),
                     [](const auto& a, const auto& b) { return std::pair(a.dueMs, a.id) < std::pair(b.dueMs, b.id); });
    return view;
}

// Under an hour either way the answer is in minutes. Otherwise the day numbers localDayNumber
// gives for due and now, each with its own offset, are compared: equal gives hours, different
// gives their difference in days. Example: due 2.5 hours after now on the same day is 9000000 ms,
// so 2 hours with 1800000 left, which doubled reaches the unit, giving 3 "hour".
RelativeTime dueInWords(long long dueMs, long long nowMs, int dueOffsetMinutes, int nowOffsetMinutes) {
    const long long delta = dueMs - nowMs;
    if (std::llabs(delta) < kHourMs) return {roundedDiv(delta, kMinuteMs), "minute"};
    const long long days = localDayNumber(dueMs, dueOffsetMinutes) - localDayNumber(nowMs, nowOffsetMinutes);
    if (days == 0) return {roundedDiv(delta, kHourMs), "hour"};
    return {days, "day"};
}

void to_json(WireJson& j, AssignmentState state) {
    j = assignmentStateName(state);
}

void to_json(WireJson& j, const StateCounts& c) {
    j = WireJson{{"notStarted", c.notStarted},
                 {"inProgress", c.inProgress},
                 {"done", c.done},
                 {"late", c.late},
                 {"missed", c.missed}};
}

void to_json(WireJson& j, const ProgressFigures& f) {
    j = WireJson{{"exercises", f.exercises},
                 {"successPercentage", f.successPercentage},
                 {"state", f.state},
                 {"completedAt", detail::orNull(f.completedAt)}};
}

namespace {
// Members shared by every assignment row; the teacher and student rows add their own to this
// object.
WireJson factsJson(const AssignmentFacts& f) {
    return WireJson{{"id", f.id},
                    {"classId", f.classId},
                    {"title", detail::orNull(f.title)},
                    {"level", f.level},
                    {"lesson", f.lesson},
                    {"exercises", f.exercises},
                    {"minSuccessPercent", f.minSuccessPercent},
                    {"setAt", f.setAt},
                    {"due", f.due},
                    {"dueMs", f.dueMs},
                    {"overdue", f.overdue}};
}
}  // namespace

void to_json(WireJson& j, const StudentProgressRow& row) {
    j = WireJson{{"userId", row.userId}, {"username", row.username}, {"progress", row.progress}};
}

void to_json(WireJson& j, const TeacherAssignmentRow& row) {
    j = factsJson(row);
    j["counts"] = row.counts;
    j["students"] = row.students;
}

void to_json(WireJson& j, const StudentAssignmentRow& row) {
    j = factsJson(row);
    j["className"] = row.className;
    j["teacher"] = row.teacher;
    j["progress"] = row.progress;
}

void to_json(WireJson& j, const ClassAssignmentsView& view) {
    j = WireJson{{"assignments", view.assignments}};
}

void to_json(WireJson& j, const StudentAssignmentsView& view) {
    j = WireJson{{"open", view.open}, {"justFinished", view.justFinished}};
}

void to_json(WireJson& j, const RelativeTime& time) {
    j = WireJson{{"value", time.value}, {"unit", time.unit}};
}

}  // namespace pimlow

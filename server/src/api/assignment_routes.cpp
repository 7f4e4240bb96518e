// The assignment routes and the gradebook export. Who may call each is stated in the route table
// and checked in classCall; the rules are the core's (pimlow/assignments.h).
#include <string_view>

#include "api/api.h"
#include "api/api_json.h"
#include "api/gradebook.h"
#include "http/query.h"
#include "pimlow/assignments.h"
#include "pimlow/curriculum.h"
#include "pimlow/progress_stats.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

// This is 86,400,000 ms; the gradebook's activity windows are 7 and 30 of these before now.
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The catalogue key the interface shows for a refused field, by the field the core names first in
// its refusal ("<field> must be …").
std::string_view refusalCode(const FieldError& error) {
    // The order of the checks matters: "due must be later…" also starts with "due ", so it must be
    // tested first. Otherwise a range refusal would get the plain due code.
    const std::string_view message = error.message;
    if (message.starts_with("title ")) return "serverErrorAssignmentTitle";
    if (message.starts_with("due must be later")) return "serverErrorAssignmentDueRange";
    if (message.starts_with("due ")) return "serverErrorAssignmentDue";
    return "serverErrorAssignmentFields";
}

// The same 404 answer is used for an unknown id and for a failed delete.
HttpResponse noSuchAssignment() {
    return errorResponse(404, "This class has no such assignment", "serverErrorNoSuchAssignment");
}

}  // namespace

HttpResponse Api::createAssignment(const HttpRequest& req, Store& store, const User&, const ClassTarget& target) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    // One clock reading serves both the draft check and the stored creation time, so the two
    // cannot disagree about what "now" is.
    const std::int64_t now = nowMs();
    auto draft = parseAssignment(std::get<json>(body), now);
    if (auto* error = std::get_if<FieldError>(&draft)) return errorResponse(400, error->message, refusalCode(*error));
    const CreatedAssignment created = store.createAssignment(target.record.id, std::get<AssignmentDraft>(draft), now);
    switch (created.outcome) {
        case AssignmentCreation::Created: break;
        case AssignmentCreation::Full:
            // The store reports Full once the class holds kMaxAssignmentsPerClass assignments.
            // That is a conflict with its current state, not a bad body, so it answers 409.
            return errorResponse(409,
                                 "This class already has " + std::to_string(kMaxAssignmentsPerClass) +
                                     " assignments: delete one before you set another",
                                 "serverErrorAssignmentLimit");
        // ClassGone means the store found no class with this id when inserting.
        case AssignmentCreation::ClassGone: return errorResponse(404, "No such class", "serverErrorNoSuchClass");
    }
    return sendJson(201, toJson(created.assignment));
}

// The teacher sees every student's progress in each; a student only their own.
HttpResponse Api::classAssignments(const HttpRequest&, Store& store, const User& user, const ClassTarget& target) {
    const std::int64_t classId = target.record.id;
    std::vector<Assignment> assignments = store.classAssignments(classId);
    // Only the class's teacher gets every member and every outcome (nullopt means all users).
    // Anyone else who passed classCall gets their own outcomes only.
    if (target.record.teacherId == user.id) {
        return sendJson(200, teacherAssignmentsBody(assignments, store.classMembers(classId),
                                                    store.classAssignmentOutcomes(classId, std::nullopt), nowMs()));
    }
    std::vector<MemberAssignment> own;
    // The assignments are wrapped with the class and teacher names, in the same shape
    // ownAssignments sends across classes.
    for (Assignment& a : assignments) own.push_back({std::move(a), target.record.name, target.record.teacherName});
    return sendJson(200, memberAssignmentsBody(own, store.classAssignmentOutcomes(classId, user.id), nowMs()));
}

HttpResponse Api::deleteAssignment(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    // The route path must carry {assignment}, or value() throws. The delete is keyed by both class
    // id and assignment id, and false answers 404.
    if (!store.deleteAssignment(target.record.id, target.assignmentId.value())) return noSuchAssignment();
    return sendJson(200, {{"ok", true}});
}

HttpResponse Api::ownAssignments(const HttpRequest&, Store& store, const User& user) {
    // This covers every class the user belongs to, with only the user's own outcomes.
    return sendJson(
        200, memberAssignmentsBody(store.memberAssignments(user.id), store.memberAssignmentOutcomes(user.id), nowMs()));
}

// `tzOffsetMinutes` (optional, as for the statistics) gives the local dates; UTC without it.
HttpResponse Api::exportGradebook(const HttpRequest& req, Store& store, const User&, const ClassTarget& target) {
    int offset = 0;
    // The presence check is separate from parsing, so "?tzOffsetMinutes=" with no value is refused
    // with 400 rather than taken as UTC.
    if (hasQueryParameter(req.target, "tzOffsetMinutes")) {
        auto text = queryParameter(req.target, "tzOffsetMinutes");
        auto parsed = text ? parseSmallInteger(*text, 4) : std::nullopt;
        // The value must parse and must pass isValidTzOffset. Either failure gives the same 400,
        // which spells out the allowed step and range.
        if (!parsed || !isValidTzOffset(*parsed)) {
            return errorResponse(400,
                                 "tzOffsetMinutes must be a multiple of " + std::to_string(kTzOffsetStepMinutes) +
                                     " from -" + std::to_string(kMaxTzOffsetMinutes) + " to " +
                                     std::to_string(kMaxTzOffsetMinutes),
                                 "serverErrorTzOffset");
        }
        offset = *parsed;
    }
    const std::int64_t classId = target.record.id;
    const std::int64_t now = nowMs();
    GradebookData data;
    data.members = store.classMembers(classId);
    // Both windows end now: they start 7 × kDayMs and 30 × kDayMs earlier.
    data.lastWeek = store.classActivity(classId, now - 7 * kDayMs);
    data.lastMonth = store.classActivity(classId, now - 30 * kDayMs);
    for (const LessonStanding& standing : store.classLessonStandings(classId)) {
        // Each student with a standing gets a current curriculum position. gradebookTable falls
        // back to level 1, lesson 1 for the rest.
        data.currentLessons.emplace_back(standing.userId, currentLesson(standing.totals, standing.lessons));
    }
    data.assignments = store.classAssignments(classId);
    // Outcomes are fetched for all members (nullopt) so that every row can show a state for each
    // assignment.
    data.outcomes = store.classAssignmentOutcomes(classId, std::nullopt);

    HttpResponse res;
    res.status = 200;
    // The answer is a CSV attachment rather than JSON, so it sets its own no-store header just as
    // sendJson does.
    res.headers = {{"Content-Type", "text/csv; charset=utf-8"},
                   {"Content-Disposition", gradebookDisposition(target.record.name)},
                   {"Cache-Control", "no-store"}};
    res.body = csvText(gradebookTable(data, now, offset));
    return res;
}

}  // namespace pimlow::server

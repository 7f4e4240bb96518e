// The class routes: a teacher's classes and students, and a student's memberships. Who may call a
// route under a class is checked once, in classCall, from the route table's InClass entry.
#include <sodium.h>

#include <algorithm>
#include <unordered_map>

#include "api/api.h"
#include "api/api_json.h"
#include "api/route_path.h"
#include "api/username.h"
#include "pimlow/class_heat_map.h"
#include "pimlow/class_roster.h"
#include "pimlow/curriculum.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kWeekMs = 7 * kDayMs;

std::string newJoinCode() {
    std::string code(kJoinCodeLength, ' ');
    for (char& c : code) {
        c = kJoinCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kJoinCodeAlphabet.size()))];
    }
    return code;
}

json classJson(const ClassRecord& c) {
    return {{"id", c.id}, {"name", c.name}, {"joinCode", c.joinCode}};
}

json membershipJson(const ClassRecord& c) {
    return {{"id", c.id}, {"name", c.name}, {"teacher", c.teacherName}};
}

HttpResponse notAStudent() {
    return errorResponse(404, "That account is not a student of this class", "serverErrorNotAStudent");
}

}  // namespace

HttpResponse Api::classCall(const Route& route, const HttpRequest& req, Store& store, const User& user) {
    const InClass& rule = std::get<InClass>(route.caller);
    const PathIds ids = matchPath(route.path, req.path).value();
    auto record = store.classById(ids.classId.value());
    const bool thatUser = rule.who == ClassCaller::TeacherOrThatUser && ids.userId == user.id;
    // Leaving a class one is not in answers alike whether it exists or not: no probing for classes.
    if (!record) return thatUser ? notAStudent() : errorResponse(404, "No such class", "serverErrorNoSuchClass");
    bool allowed = record->teacherId == user.id || thatUser;
    if (!allowed && rule.who == ClassCaller::TeacherOrMember) {
        allowed = store.isClassMember(record->id, user.id);
    }
    if (!allowed) {
        switch (rule.who) {
            case ClassCaller::Teacher:
                return errorResponse(403, "Only the teacher of this class may do this", "serverErrorTeacherOnly");
            case ClassCaller::TeacherOrThatUser:
                return errorResponse(403, "Only the teacher of this class or that student may do this",
                                     "serverErrorTeacherOrStudentOnly");
            case ClassCaller::TeacherOrMember:
                return errorResponse(403, "Only the teacher or a student of this class may do this",
                                     "serverErrorNotInClass");
        }
    }
    return (this->*rule.handler)(req, store, user, ClassTarget{std::move(*record), ids.userId, ids.assignmentId});
}

HttpResponse Api::createClass(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto name = parseClassName(std::get<json>(body));
    if (auto* error = std::get_if<FieldError>(&name)) return errorResponse(400, error->message, error->code);
    // Others read it as they read user names: the same rule keeps it readable and in its place.
    if (auto refused = nameRefusal(std::get<std::string>(name), NameKind::ClassName)) {
        return errorResponse(400, refused->message, refused->code);
    }
    auto created = store.createClass(user.id, std::get<std::string>(name), newJoinCode, nowMs());
    if (!created) {
        return errorResponse(
            409,
            "You already teach " + std::to_string(kMaxClassesTaught) + " classes: delete one before you create another",
            "serverErrorTooManyClasses");
    }
    return sendJson(201, classJson(*created));
}

HttpResponse Api::listClasses(const HttpRequest&, Store& store, const User& user) {
    const ClassesOf classes = store.classesOf(user.id);
    json teaching = json::array();
    for (const TaughtClass& c : classes.teaching) {
        teaching.push_back({{"id", c.id}, {"name", c.name}, {"joinCode", c.joinCode}, {"students", c.students}});
    }
    json memberOf = json::array();
    for (const JoinedClass& c : classes.memberOf) {
        memberOf.push_back({{"id", c.id}, {"name", c.name}, {"teacher", c.teacher}});
    }
    // The caller's own id: a student leaves through DELETE "…/members/{userId}".
    return sendJson(200, {{"userId", user.id}, {"teaching", teaching}, {"memberOf", memberOf}});
}

HttpResponse Api::joinClass(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto code = parseJoinCode(std::get<json>(body));
    if (auto* error = std::get_if<FieldError>(&code)) return errorResponse(400, error->message, error->code);
    // Wrong codes are counted per account and per address, and never forgiven by a join: an account
    // can join its own classes, or rejoin one, at will. Each try counts before the code is looked
    // up, so that tries sent together cannot all pass; a right code takes its own count back.
    const ThrottleKeys keys = {
        {Throttle::JoinCodeOfAccount, throttleKey(Throttle::JoinCodeOfAccount, std::to_string(user.id))},
        {Throttle::JoinCodeFromAddress, throttleKey(Throttle::JoinCodeFromAddress, clientKey(req))}};
    if (const long long wait = countAttempt(store, keys).wait; wait > 0) {
        // The interface names the wait from Retry-After.
        HttpResponse res = errorResponse(
            429,
            "Too many wrong join codes. Try again in " + std::to_string(wait) + (wait == 1 ? " second." : " seconds."),
            "serverErrorJoinThrottled");
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return res;
    }
    auto record = store.classByCode(std::get<std::string>(code));
    if (!record) return errorResponse(404, "No class has this join code", "serverErrorUnknownJoinCode");
    forgiveAttempt(store, keys);
    if (record->teacherId == user.id) return errorResponse(409, "You teach this class", "serverErrorOwnClass");
    switch (store.joinClass(record->id, user.id, nowMs())) {
        case JoinOutcome::Joined:
        case JoinOutcome::AlreadyMember: break;
        case JoinOutcome::Full:
            return errorResponse(409, "This class is full: it has " + std::to_string(kMaxClassMembers) + " students",
                                 "serverErrorClassFull");
        case JoinOutcome::Gone: return errorResponse(404, "No class has this join code", "serverErrorUnknownJoinCode");
    }
    return sendJson(200, membershipJson(*record));
}

HttpResponse Api::deleteClass(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    store.deleteClass(target.record.id);
    return sendJson(200, {{"ok", true}});
}

HttpResponse Api::renewJoinCode(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    auto code = store.renewJoinCode(target.record.id, newJoinCode);
    if (!code) return errorResponse(404, "No such class", "serverErrorNoSuchClass");
    ClassRecord renewed = target.record;
    renewed.joinCode = *code;
    return sendJson(200, classJson(renewed));
}

HttpResponse Api::removeMember(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    if (!store.removeClassMember(target.record.id, target.userId.value())) {
        return notAStudent();
    }
    return sendJson(200, {{"ok", true}});
}

HttpResponse Api::classStudents(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    std::unordered_map<std::int64_t, CurriculumPosition> current;
    for (const LessonStanding& standing : store.classLessonStandings(target.record.id)) {
        current.emplace(standing.userId, currentLesson(standing.totals, standing.lessons));
    }
    std::vector<StudentRow> rows;
    for (const StudentActivity& student : store.classActivity(target.record.id, nowMs() - kWeekMs)) {
        rows.push_back(studentRow(student));
        if (auto found = current.find(student.userId); found != current.end())
            rows.back().currentLesson = found->second;
    }
    return sendJson(200, toJson(rows));
}

// The class at a glance: every student's results of the last days by chord type and degree.
HttpResponse Api::classDegrees(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    return sendJson(200, classDegreesBody(
                             store.classDegreeCounts(target.record.id, nowMs() - std::int64_t{kHeatMapDays} * kDayMs)));
}

// A teacher sees of a student exactly what the student's own progress page shows.
HttpResponse Api::studentResults(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    if (!store.isClassMember(target.record.id, target.userId.value())) {
        return notAStudent();
    }
    return sendJson(200, toJson(store.resultsSummary(*target.userId)));
}

HttpResponse Api::studentStats(const HttpRequest& req, Store& store, const User&, const ClassTarget& target) {
    if (!store.isClassMember(target.record.id, target.userId.value())) {
        return notAStudent();
    }
    return statsOf(req, store, *target.userId);
}

}  // namespace pimlow::server

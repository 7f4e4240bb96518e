// The class routes: a teacher's classes and students, and a student's memberships. Who may call a
// route under a class is checked once, in classCall, from the route table's InClass entry.
#include <sodium.h>

#include <algorithm>

#include "api/api.h"
#include "api/api_json.h"
#include "api/route_path.h"
#include "pimlow/class_roster.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

constexpr std::int64_t kWeekMs = 7LL * 24 * 60 * 60 * 1000;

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

}  // namespace

HttpResponse Api::classCall(const Route& route, const HttpRequest& req, Store& store, const User& user) {
    const InClass& rule = std::get<InClass>(route.caller);
    const PathIds ids = matchPath(route.path, req.path).value();
    auto record = store.classById(ids.classId.value());
    if (!record) return errorResponse(404, "No such class");
    const bool teacher = record->teacherId == user.id;
    const bool thatUser = rule.who == ClassCaller::TeacherOrThatUser && ids.userId == user.id;
    if (!teacher && !thatUser) {
        return errorResponse(403, rule.who == ClassCaller::Teacher
                                      ? "Only the teacher of this class may do this"
                                      : "Only the teacher of this class or that student may do this");
    }
    return (this->*rule.handler)(req, store, user, ClassTarget{std::move(*record), ids.userId});
}

HttpResponse Api::createClass(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto name = parseClassName(std::get<json>(body));
    if (auto* error = std::get_if<FieldError>(&name)) return errorResponse(400, error->message);
    auto created = store.createClass(user.id, std::get<std::string>(name), newJoinCode, nowMs());
    if (!created) {
        return errorResponse(409, "You already teach " + std::to_string(kMaxClassesTaught) +
                                      " classes: delete one before you create another");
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
    if (auto* error = std::get_if<FieldError>(&code)) return errorResponse(400, error->message);
    const std::string account = std::to_string(user.id);
    const auto now = LoginThrottle::Clock::now();
    if (auto wait = joinThrottle_.waitSeconds(account, now); wait > 0) {
        HttpResponse res = errorResponse(429, "Too many wrong join codes. Try again in " + std::to_string(wait) +
                                                  (wait == 1 ? " second." : " seconds."));
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return res;
    }
    auto record = store.classByCode(std::get<std::string>(code));
    if (!record) {
        joinThrottle_.recordFailure(account, now);
        return errorResponse(404, "No class has this join code");
    }
    joinThrottle_.recordSuccess(account);
    if (record->teacherId == user.id) return errorResponse(409, "You teach this class");
    switch (store.joinClass(record->id, user.id, nowMs())) {
        case JoinOutcome::Joined:
        case JoinOutcome::AlreadyMember: break;
        case JoinOutcome::Full:
            return errorResponse(409, "This class is full: it has " + std::to_string(kMaxClassMembers) + " students");
        case JoinOutcome::Gone: return errorResponse(404, "No class has this join code");
    }
    return sendJson(200, membershipJson(*record));
}

HttpResponse Api::deleteClass(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    store.deleteClass(target.record.id);
    return sendJson(200, {{"ok", true}});
}

HttpResponse Api::renewJoinCode(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    auto code = store.renewJoinCode(target.record.id, newJoinCode);
    if (!code) return errorResponse(404, "No such class");
    ClassRecord renewed = target.record;
    renewed.joinCode = *code;
    return sendJson(200, classJson(renewed));
}

HttpResponse Api::removeMember(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    if (!store.removeClassMember(target.record.id, target.userId.value())) {
        return errorResponse(404, "That account is not a student of this class");
    }
    return sendJson(200, {{"ok", true}});
}

HttpResponse Api::classStudents(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    std::vector<StudentRow> rows;
    for (const StudentActivity& student : store.classActivity(target.record.id, nowMs() - kWeekMs)) {
        rows.push_back(studentRow(student));
    }
    return sendJson(200, toJson(rows));
}

// A teacher sees of a student exactly what the student's own progress page shows.
HttpResponse Api::studentResults(const HttpRequest&, Store& store, const User&, const ClassTarget& target) {
    if (!store.isClassMember(target.record.id, target.userId.value())) {
        return errorResponse(404, "That account is not a student of this class");
    }
    return sendJson(200, toJson(store.resultsSummary(*target.userId)));
}

HttpResponse Api::studentStats(const HttpRequest& req, Store& store, const User&, const ClassTarget& target) {
    if (!store.isClassMember(target.record.id, target.userId.value())) {
        return errorResponse(404, "That account is not a student of this class");
    }
    return statsOf(req, store, *target.userId);
}

}  // namespace pimlow::server

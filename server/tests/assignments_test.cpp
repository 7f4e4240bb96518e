// Assignments on the real server: each student's state from results made before and after the set
// and due times (the stored times moved as only waiting could otherwise move them), what the teacher
// and each student see, the bounds, the class at a glance and the gradebook export.
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string isoUtc(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// An id as a path holds it, whatever form the server gives ids in: read here only.
std::string pathId(const json& id) {
    return id.is_string() ? id.get<std::string>() : id.dump();
}

class AssignmentsTest : public ServerTest {
protected:
    struct Class {
        std::string id;
        std::string code;
        std::string path;  // "/api/classes/{id}"
    };

    Class createClass(ApiClient& teacher, const std::string& name) {
        Reply reply = teacher.call("POST", "/api/classes", {{"name", name}});
        if (reply.status != 201) throw std::runtime_error("creating a class answered " + reply.body);
        const std::string id = pathId(reply.parsed()["id"]);
        return {id, reply.parsed()["joinCode"].get<std::string>(), "/api/classes/" + id};
    }

    ApiClient studentOf(const Class& cls, const std::string& username) {
        ApiClient student = signedIn(username);
        Reply joined = student.call("POST", "/api/classes/join", {{"code", cls.code}});
        if (joined.status != 200) throw std::runtime_error("joining answered " + joined.body);
        return student;
    }

    // The new assignment's id.
    std::string set(ApiClient& teacher, const Class& cls, const json& fields) {
        json body = {
            {"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", isoUtc(nowMs() + kDay)}};
        for (const auto& [name, value] : fields.items()) body[name] = value;
        Reply reply = teacher.call("POST", cls.path + "/assignments", body);
        if (reply.status != 201) throw std::runtime_error("setting an assignment answered " + reply.body);
        return pathId(reply.parsed()["id"]);
    }

    // Results are dated by the server's clock as it stores them; these move a student's latest ones.
    void dateLatestResults(const std::string& username, const std::vector<std::int64_t>& times) {
        const std::string user = "(SELECT id FROM users WHERE username = '" + username + "')";
        for (std::size_t i = 0; i < times.size(); ++i) {
            const std::string nth = "(SELECT id FROM results WHERE user_id = " + user +
                                    " ORDER BY id DESC LIMIT 1 OFFSET " + std::to_string(times.size() - 1 - i) + ")";
            execSql("UPDATE results SET created_at = " + std::to_string(times[i]) + " WHERE id = " + nth);
        }
    }

    // As if `ms` had passed: every stored time of assignments and results moves back by it.
    void passTime(std::int64_t ms) {
        execSql("UPDATE assignments SET set_at = set_at - " + std::to_string(ms) + ", due_at = due_at - " +
                std::to_string(ms));
        execSql("UPDATE results SET created_at = created_at - " + std::to_string(ms));
    }

    std::int64_t setAt(const std::string& assignmentId) {
        return std::stoll(querySql("SELECT set_at FROM assignments WHERE id = " + assignmentId));
    }

    // Each student's state in the assignment, as the teacher's list gives it.
    std::map<std::string, std::string> states(ApiClient& teacher, const Class& cls, const std::string& assignmentId) {
        Reply reply = teacher.call("GET", cls.path + "/assignments");
        EXPECT_EQ(reply.status, 200) << reply.body;
        const json body = reply.parsed();
        std::map<std::string, std::string> out;
        for (const json& a : body["assignments"]) {
            if (pathId(a["id"]) != assignmentId) continue;
            for (const json& s : a["students"]) out[s["username"]] = s["progress"]["state"];
        }
        return out;
    }
};

TEST_F(AssignmentsTest, StatesFollowResultsMadeBeforeAndAfterTheSetAndDueTimes) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Choir");
    struct Case {
        const char* student;
        std::vector<bool> before;  // results of lesson 1 made an hour before the assignment was set
        std::vector<bool> onTime;  // made after it was set, before the due time
        std::vector<bool> late;    // made after the due time
        const char* stateBeforeDue;
        const char* stateAfterDue;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}, "notStarted", "missed"},
        {"earlier", {true, true, true}, {}, {}, "notStarted", "missed"},
        {"begun", {}, {true}, {}, "inProgress", "missed"},
        {"poorly", {}, {true, false, false}, {}, "inProgress", "missed"},
        {"ontime", {}, {true, false, true}, {false, false, false}, "done", "done"},
        {"tardy", {true}, {true, false}, {true}, "inProgress", "late"},
        {"afterwards", {}, {}, {true, true, true}, "notStarted", "late"},
    };
    std::vector<ApiClient> students;
    for (const Case& c : cases) students.push_back(studentOf(cls, c.student));
    // The results made before: posted, then dated an hour before the assignment is set.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (bool right : cases[i].before) ASSERT_EQ(students[i].postResult(result({{"correct", right}})).status, 201);
    }
    // Results of another lesson never count.
    for (ApiClient& s : students) ASSERT_EQ(s.postResult(result({{"lesson", 2}})).status, 201);
    const std::string id = set(teacher, cls, json::object());
    const std::int64_t setTime = setAt(id);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::int64_t> times(cases[i].before.size() + 1, setTime - kHour);
        dateLatestResults(cases[i].student, times);
        for (bool right : cases[i].onTime) ASSERT_EQ(students[i].postResult(result({{"correct", right}})).status, 201);
    }
    std::map<std::string, std::string> expected;
    for (const Case& c : cases) expected[c.student] = c.stateBeforeDue;
    EXPECT_EQ(states(teacher, cls, id), expected);

    // Two days pass: the due time is behind, and the late results are made now.
    passTime(2 * kDay);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (bool right : cases[i].late) ASSERT_EQ(students[i].postResult(result({{"correct", right}})).status, 201);
    }
    for (const Case& c : cases) expected[c.student] = c.stateAfterDue;
    EXPECT_EQ(states(teacher, cls, id), expected);

    // Each student reads the same of their own, in the class's list and in their own.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].student);
        const json own = students[i].call("GET", "/api/assignments").parsed()["assignments"];
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0]["progress"]["state"], cases[i].stateAfterDue);
        EXPECT_EQ(students[i].call("GET", cls.path + "/assignments").parsed()["assignments"], own);
    }
    const json tardy = students[5].call("GET", "/api/assignments").parsed()["assignments"][0]["progress"];
    EXPECT_EQ(tardy["exercises"], 3);
    EXPECT_EQ(tardy["successPercentage"], 66);
}

TEST_F(AssignmentsTest, TheTeacherSeesEveryoneAndAStudentOnlyThemself) {
    ApiClient teacher = signedIn("Tess");
    ApiClient other = signedIn("Olga");
    const Class choir = createClass(teacher, "Choir");
    const Class theory = createClass(other, "Theory");
    ApiClient ana = studentOf(choir, "Ana");
    ApiClient ben = studentOf(choir, "Ben");
    ASSERT_EQ(ana.call("POST", "/api/classes/join", {{"code", theory.code}}).status, 200);
    const std::int64_t dueSoon = nowMs() + 2 * kDay;
    const std::string scales = set(teacher, choir, {{"title", "  Scales  "}, {"due", isoUtc(nowMs() + 5 * kDay)}});
    const std::string thirds =
        set(teacher, choir,
            {{"level", 2}, {"lesson", 4}, {"exercises", 20}, {"minSuccessPercent", 90}, {"due", isoUtc(dueSoon)}});
    const std::string triads = set(other, theory, {{"due", isoUtc(nowMs() + 3 * kDay)}});
    ASSERT_EQ(ana.postResult(result()).status, 201);

    const json list = teacher.call("GET", choir.path + "/assignments").parsed()["assignments"];
    ASSERT_EQ(list.size(), 2u);
    // Soonest due first, as set: the title trimmed, the due time in UTC.
    EXPECT_EQ(pathId(list[0]["id"]), thirds);
    EXPECT_EQ(list[0]["title"], nullptr);
    EXPECT_EQ(list[0]["due"], isoUtc(dueSoon).substr(0, 19) + ".000Z");
    EXPECT_EQ(std::make_tuple(list[0]["level"], list[0]["lesson"], list[0]["exercises"], list[0]["minSuccessPercent"]),
              std::make_tuple(json(2), json(4), json(20), json(90)));
    EXPECT_EQ(list[1]["title"], "Scales");
    EXPECT_EQ(list[1]["counts"],
              json::parse(R"({"notStarted": 1, "inProgress": 1, "done": 0, "late": 0, "missed": 0})"));
    std::vector<std::string> names;
    for (const json& s : list[1]["students"]) names.push_back(s["username"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Ben"}));

    // Ana: her two classes' assignments with their class and teacher, and never anyone else's figures.
    const json own = ana.call("GET", "/api/assignments").parsed()["assignments"];
    std::vector<std::string> ids;
    for (const json& a : own) {
        ids.push_back(pathId(a["id"]));
        EXPECT_FALSE(a.contains("students"));
        EXPECT_FALSE(a.contains("counts"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{thirds, triads, scales}));
    EXPECT_EQ(own[1]["className"], "Theory");
    EXPECT_EQ(own[1]["teacher"], "Olga");
    EXPECT_EQ(own[2]["progress"]["state"], "inProgress");
    const json bens = ben.call("GET", choir.path + "/assignments").parsed()["assignments"];
    ASSERT_EQ(bens.size(), 2u);
    EXPECT_EQ(bens[1]["progress"]["state"], "notStarted");

    // Deleted: gone for everyone; a class deleted takes its assignments along.
    EXPECT_EQ(teacher.call("DELETE", choir.path + "/assignments/" + scales).status, 200);
    Reply again = teacher.call("DELETE", choir.path + "/assignments/" + scales);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.parsed()["code"], "serverErrorNoSuchAssignment");
    EXPECT_EQ(ana.call("GET", "/api/assignments").parsed()["assignments"].size(), 2u);
    EXPECT_EQ(other.call("DELETE", theory.path).status, 200);
    EXPECT_EQ(ana.call("GET", "/api/assignments").parsed()["assignments"].size(), 1u);
    EXPECT_EQ(querySql("SELECT count(*) FROM assignments"), "1");
    // Leaving a class ends its assignments for the student.
    EXPECT_EQ(
        ana.call("DELETE", choir.path + "/members/" + querySql("SELECT id FROM users WHERE username = 'Ana'")).status,
        200);
    EXPECT_EQ(ana.call("GET", "/api/assignments").parsed()["assignments"], json::array());
}

TEST_F(AssignmentsTest, RefusalsSayWhatIsWrongWithACodeTheInterfaceShows) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Choir");
    const std::string due = isoUtc(nowMs() + kDay);
    struct Case {
        json body;
        const char* code;
    };
    const Case cases[] = {
        {{{"level", 6}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", due}},
         "serverErrorAssignmentFields"},
        {{{"level", 1}, {"lesson", 1}, {"exercises", 501}, {"minSuccessPercent", 60}, {"due", due}},
         "serverErrorAssignmentFields"},
        {{{"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", "2030-01-01T10:00"}},
         "serverErrorAssignmentDue"},
        {{{"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", isoUtc(nowMs() - kHour)}},
         "serverErrorAssignmentDueRange"},
        {{{"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", due}, {"title", "\t"}},
         "serverErrorAssignmentTitle"},
        {{{"level", 1},
          {"lesson", 1},
          {"exercises", 3},
          {"minSuccessPercent", 60},
          {"due", due},
          {"title", std::string(65, 'x')}},
         "serverErrorAssignmentTitle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        Reply reply = teacher.call("POST", cls.path + "/assignments", c.body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.parsed()["code"], c.code);
        EXPECT_FALSE(reply.error().empty());
    }
    EXPECT_EQ(teacher.callText("POST", cls.path + "/assignments", "{\"level\":").status, 400);
    EXPECT_EQ(querySql("SELECT count(*) FROM assignments"), "0");
    // An ISO 8601 time with any offset is the same instant, kept in UTC.
    Reply rome = teacher.call("POST", cls.path + "/assignments",
                              {{"level", 1},
                               {"lesson", 1},
                               {"exercises", 3},
                               {"minSuccessPercent", 60},
                               {"due", "2099-03-05T18:30:00+01:00"}});
    EXPECT_EQ(rome.status, 400) << "more than two years ahead";
    const std::string local = isoUtc(nowMs() + kDay).substr(0, 19);
    Reply inRome = teacher.call(
        "POST", cls.path + "/assignments",
        {{"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", local + "+01:00"}});
    ASSERT_EQ(inRome.status, 201) << inRome.body;
    const std::int64_t stored = std::stoll(querySql("SELECT due_at FROM assignments"));
    EXPECT_EQ(isoUtc(stored + kHour).substr(0, 19), local);
}

TEST_F(AssignmentsTest, AClassHoldsTwoHundredAssignmentsAlsoWhenSetAtOnceOnTwoServers) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Choir");
    const std::int64_t due = nowMs() + kDay;
    execSql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
        "INSERT INTO assignments (class_id, title, level, lesson, exercises, min_success_percent, set_at, due_at) "
        "SELECT " +
        cls.id + ", NULL, 1, 1, 10, 50, 0, " + std::to_string(due) + " FROM n");
    set(teacher, cls, json::object());
    Reply full =
        teacher.call("POST", cls.path + "/assignments",
                     {{"level", 1}, {"lesson", 1}, {"exercises", 3}, {"minSuccessPercent", 60}, {"due", isoUtc(due)}});
    EXPECT_EQ(full.status, 409);
    EXPECT_EQ(full.parsed()["code"], "serverErrorAssignmentLimit");

    // One place left, asked for twelve times at once on alternate servers.
    const std::string one = querySql("SELECT max(id) FROM assignments");
    ASSERT_EQ(teacher.call("DELETE", cls.path + "/assignments/" + one).status, 200);
    auto second = makeServer(dataDir, "second.log");
    second->start();
    const std::array<int, 2> ports{port(), second->port()};
    std::vector<int> statuses(12);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            ApiClient client(ports[i % 2]);
            client.cookie = teacher.cookie;
            statuses[i] = client
                              .call("POST", cls.path + "/assignments",
                                    {{"level", 1},
                                     {"lesson", 1},
                                     {"exercises", 3},
                                     {"minSuccessPercent", 60},
                                     {"due", isoUtc(due)}})
                              .status;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 11);
    EXPECT_EQ(querySql("SELECT count(*) FROM assignments WHERE class_id = " + cls.id), "200");
    second->stop();
}

TEST_F(AssignmentsTest, TheHeatMapAddsTheClassUpOverThirtyDays) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Choir");
    ApiClient ana = studentOf(cls, "Ana");
    ApiClient ben = studentOf(cls, "Ben");
    ApiClient outsider = signedIn("Otto");
    for (bool right : {true, false, true})
        ASSERT_EQ(ana.postResult(result({{"note", "Mi"}, {"correct", right}})).status, 201);
    ASSERT_EQ(ben.postResult(result({{"note", "Mi"}, {"correct", false}})).status, 201);
    ASSERT_EQ(ben.postResult(result({{"level", 2}, {"mode", "minor"}, {"note", "Sol"}})).status, 201);
    // Older than thirty days, and someone outside the class: neither counts.
    ASSERT_EQ(ben.postResult(result({{"note", "Re"}})).status, 201);
    dateLatestResults("Ben", {nowMs() - 31 * kDay});
    ASSERT_EQ(outsider.postResult(result({{"note", "Mi"}})).status, 201);
    EXPECT_EQ(teacher.call("GET", cls.path + "/degrees").parsed(), json::parse(R"({"days": 30, "byDegree": [
      {"mode": "major", "note": "Mi", "exercises": 4, "successes": 2},
      {"mode": "minor", "note": "Sol", "exercises": 1, "successes": 1}]})"));
}

// Where each student stands comes from the latest outcomes of each lesson, which the store keeps as
// results come; a database of the version before has them made from its results when it migrates.
TEST_F(AssignmentsTest, AnOlderDatabaseGainsWhereEachStudentStands) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Choir");
    ApiClient bea = studentOf(cls, "Bea");
    // Two misses, then ten right: 10 of 12 is no rate that masters, but the last ten are a run that does.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(bea.postResult(result({{"correct", i >= 2}})).status, 201);
    auto standing = [&] {
        return teacher.call("GET", cls.path + "/students").parsed()["students"][0]["currentLesson"];
    };
    const json lessonTwo = {{"level", 1}, {"lesson", 2}};
    EXPECT_EQ(standing(), lessonTwo);

    const int oldPort = port();
    server->stop();
    undoMelodySchema();
    execSql(onSqlite() ? "DROP TRIGGER results_recent" : "DROP TRIGGER results_recent ON results");
    if (!onSqlite()) execSql("DROP FUNCTION results_recent()");
    // Back to the version before the assignments, without the throttles that come after them.
    for (const char* statement : {"DROP TABLE throttles", "DROP TABLE lesson_recent", "DROP TABLE assignments",
                                  "DROP INDEX results_by_time", "DROP INDEX results_by_level_lesson_time"}) {
        execSql(statement);
    }
    execSql(onSqlite() ? "PRAGMA user_version = 8" : "UPDATE pimlow_schema SET version = 8");
    server->start(oldPort);
    EXPECT_EQ(standing(), lessonTwo);
    // And each result counts from then on: a miss breaks the run.
    ASSERT_EQ(bea.postResult(result({{"correct", false}})).status, 201);
    EXPECT_EQ(standing(), (json{{"level", 1}, {"lesson", 1}}));
}

// Names that look like formulas to a spreadsheet.
TEST_F(AssignmentsTest, TheGradebookIsOneRowPerStudentSafeForSpreadsheets) {
    ApiClient teacher = signedIn("Tess");
    const Class cls = createClass(teacher, "Chœur 2B");
    ApiClient ana = studentOf(cls, "Ana");
    ApiClient plus = studentOf(cls, "+Zed");
    set(teacher, cls, {{"title", "=HYPERLINK(\"x\")"}, {"exercises", 2}, {"minSuccessPercent", 50}});
    set(teacher, cls, {{"level", 2}, {"lesson", 3}, {"due", isoUtc(nowMs() + 300 * kDay)}});
    for (int i = 0; i < 2; ++i) ASSERT_EQ(ana.postResult(result()).status, 201);
    ASSERT_EQ(ana.postResult(result({{"level", 2}, {"mode", "minor"}, {"lesson", 3}, {"correct", false}})).status, 201);
    execSql("UPDATE class_members SET joined_at = 1772668800000");  // 2026-03-05T00:00Z

    Reply csv = teacher.call("GET", cls.path + "/export.csv?tzOffsetMinutes=-60");
    ASSERT_EQ(csv.status, 200) << csv.body;
    EXPECT_EQ(csv.header("Content-Type"), "text/csv; charset=utf-8");
    // As sent: the test's HTTP client would decode the escapes.
    RawReply raw = sendRaw(port(), "GET", cls.path + "/export.csv", {"Cookie: " + teacher.cookie, "Connection: close"});
    EXPECT_NE(raw.head.find("\r\nContent-Disposition: attachment; filename=\"gradebook.csv\"; "
                            "filename*=UTF-8''Ch%C5%93ur%202B%20gradebook.csv\r\n"),
              std::string::npos)
        << raw.head;
    ASSERT_EQ(csv.body.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::string> lines;
    std::istringstream in(csv.body.substr(3));
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        lines.push_back(line.substr(0, line.size() - 1));
    }
    ASSERT_EQ(lines.size(), 3u);
    // The formula-like title is quoted text, its quotes doubled; the assignments by due time, local.
    const std::string header =
        "Student,Joined,Exercises (7 days),Exercises (30 days),Exercises,Success %,Current level,Current lesson,"
        "\"'=HYPERLINK(\"\"x\"\") (due ";
    EXPECT_EQ(lines[0].substr(0, header.size()), header);
    EXPECT_NE(lines[0].find(")\",\"Level 2, lesson 3 (due "), std::string::npos) << lines[0];
    // Ana: joined on the 4th in UTC-1; two of three right; lesson 1 mastered (every one of its results
    // right), so lesson 2 is hers.
    EXPECT_EQ(lines[1], "'+Zed,2026-03-04,0,0,0,0,1,1,not started,not started");
    EXPECT_EQ(lines[2], "Ana,2026-03-04,3,3,3,66,1,2,done,in progress");
    EXPECT_EQ(teacher.call("GET", cls.path + "/export.csv?tzOffsetMinutes=7").status, 400);
    EXPECT_EQ(teacher.call("GET", cls.path + "/export.csv").status, 200);
}

}  // namespace
}  // namespace pimlow::test

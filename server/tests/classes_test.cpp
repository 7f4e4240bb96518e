// Classes: who may see and change what (every class route against every kind of caller, as one
// table), and what a teacher sees of the students.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

struct Created {
    std::int64_t id;
    std::string code;
};

// Makes a class as the given client and throws on any answer but 201, so no test goes on with a
// class that was never made. The id is read as a 64-bit number and the code as text from the
// reply's "id" and "joinCode".
Created createClass(ApiClient& teacher, const std::string& name) {
    Reply reply = teacher.call("POST", "/api/classes", {{"name", name}});
    if (reply.status != 201) throw std::runtime_error("creating a class answered " + reply.body);
    return {reply.parsed()["id"].get<std::int64_t>(), reply.parsed()["joinCode"].get<std::string>()};
}

// An id as a path holds it, whatever form the server gives ids in.
std::string pathId(const json& id) {
    // dump() writes a number as its digits (42 gives "42") but would wrap a string in quotes, so a
    // string id is taken as it stands.
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// A day from now, as the interface writes a due time.
std::string inADay() {
    // gmtime_r gives the time in UTC, which the trailing Z in the format requires. The 32-byte
    // buffer holds the 20 characters of a text like "2030-01-02T03:04:05Z" plus its terminating
    // zero.
    const auto at = std::chrono::system_clock::now() + std::chrono::hours(24);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The body of a valid assignment: level 1, lesson 2, ten exercises, 80 percent to pass, due at the
// given time. The table's raw-JSON assignment rows spell out the same fields.
json assignment(const std::string& due) {
    return {{"level", 1}, {"lesson", 2}, {"exercises", 10}, {"minSuccessPercent", 80}, {"due", due}};
}

// Replaces each occurrence of each key with its value. After a replacement the search resumes past
// the inserted text, so a value holding its own key is not replaced again and the loop ends.
// Example: "/api/classes/{C}/students" with {C} → "42" becomes "/api/classes/42/students". Keys
// are applied in the map's sorted order; no value used in this file contains a brace, so that
// order never changes the result.
std::string replaced(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [from, to] : values) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// Adds to the harness fixture two helpers: a lookup of an account's id by name straight from the
// store, and the roster path of a class.
class ClassesTest : public ServerTest {
protected:
    // The names these tests give are plain letters.
    std::int64_t userId(const std::string& username) {
        // An empty answer means no row matched. It is turned into an error that names the account,
        // rather than reaching std::stoll.
        const std::string id = querySql("SELECT id FROM users WHERE username = '" + username + "'");
        if (id.empty()) throw std::runtime_error("no account " + username);
        return std::stoll(id);
    }

    std::string studentsPath(std::int64_t classId) { return "/api/classes/" + std::to_string(classId) + "/students"; }
};

// The callers, in the order used by every per-caller array below: the clients, their ids, their
// names and each case's expected statuses. kActors comes last and so counts them: 5.
enum Actor { Teacher, Member, OtherTeacher, Stranger, SignedOut, kActors };
constexpr std::array<const char*, kActors> kActorNames{"the teacher", "a student of the class", "another teacher",
                                                       "a stranger", "someone signed out"};

// Each cell of the table runs on a class of its own, made afresh with one student in it, so that
// what one caller may do never changes what the next one finds.
TEST_F(ClassesTest, EveryClassRouteAnswersOnlyThoseItNames) {
    // Tess teaches each fresh class, Milo joins it, Olga has a class of her own, and Stan belongs
    // to nothing.
    ApiClient teacher = signedIn("Tess");
    ApiClient member = signedIn("Milo");
    ApiClient other = signedIn("Olga");
    ApiClient stranger = signedIn("Stan");
    // Never signed in, so it carries no session and every route should answer it 401.
    ApiClient signedOut(port());
    // Indexed by Actor, so clients[actor] is the caller whose expected status is c.status[actor].
    std::array<ApiClient*, kActors> clients{&teacher, &member, &other, &stranger, &signedOut};
    // Signed out, "themself" is the student an attacker would name.
    const std::array<std::int64_t, kActors> ids{userId("Tess"), userId("Milo"), userId("Olga"), userId("Stan"),
                                                userId("Milo")};
    // Olga's class and its single assignment last for the whole test. They give {D} and {B}: a
    // class and an assignment that belong to someone other than the fresh class's teacher.
    const Created otherClass = createClass(other, "Olga's class");
    // One due time serves every assignment in the test, so the assignment bodies are the same in
    // each cell.
    const std::string due = inADay();
    const std::string otherAssignment =
        pathId(other.call("POST", "/api/classes/" + std::to_string(otherClass.id) + "/assignments", assignment(due))
                   .parsed()["id"]);

    // One row per route and situation. status holds the expected answer for each caller in Actor
    // order; threat is shown in the trace when a cell fails.
    struct Case {
        const char* method;
        const char* path;
        const char* body;  // "" for none
        std::array<int, kActors> status;
        const char* threat;
    };
    // Placeholders are filled per cell: {C} is the fresh class, {D} is Olga's class, {member} is
    // Milo, {self} is the caller, {none} is an id no class has, {code} is the fresh class's join
    // code, {A} is its assignment, {B} is Olga's assignment, and {due} is the shared due time.
    // Example: "DELETE /api/classes/{C}/members/{self}" sent by Tess names Tess, who is not a
    // student, so she gets 404. Sent by Milo it names Milo, so he leaves and gets 200.
    const Case cases[] = {
        {"GET", "/api/classes/{C}/students", "", {200, 403, 403, 403, 401}, "a roster read by anyone but its teacher"},
        {"GET",
         "/api/classes/{C}/students/{member}/results",
         "",
         {200, 403, 403, 403, 401},
         "a student's results read by anyone but their teacher"},
        {"GET",
         "/api/classes/{C}/students/{member}/stats?tzOffsetMinutes=60",
         "",
         {200, 403, 403, 403, 401},
         "a student's charts read by anyone but their teacher"},
        {"GET",
         "/api/classes/{D}/students/{member}/results",
         "",
         {403, 403, 404, 403, 401},
         "a teacher reading, through a class of their own, someone who is not in it"},
        {"GET",
         "/api/classes/{C}/students/{self}/results",
         "",
         {404, 403, 403, 403, 401},
         "anyone but the teacher reading through a class, or the teacher reading a non-student"},
        {"POST",
         "/api/classes/{C}/code",
         "{}",
         {200, 403, 403, 403, 401},
         "a join code renewed by anyone but the teacher"},
        {"DELETE", "/api/classes/{C}", "", {200, 403, 403, 403, 401}, "a class deleted by anyone but its teacher"},
        {"DELETE",
         "/api/classes/{C}/members/{member}",
         "",
         {200, 200, 403, 403, 401},
         "a student removed by anyone but the teacher or the student"},
        {"DELETE",
         "/api/classes/{C}/members/{self}",
         "",
         {404, 200, 404, 404, 401},
         "leaving a class one is not a student of"},
        {"DELETE",
         "/api/classes/{D}/members/{member}",
         "",
         {403, 404, 404, 403, 401},
         "a student removed from a class they are not in, or by another class's teacher"},
        {"GET", "/api/classes/{none}/students", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"POST", "/api/classes/{none}/code", "{}", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"DELETE", "/api/classes/{none}", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"DELETE", "/api/classes/{none}/members/{self}", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"POST",
         "/api/classes/join",
         R"({"code":"{code}"})",
         {409, 200, 200, 200, 401},
         "a teacher joining their own class; joining signed out"},
        {"POST",
         "/api/classes/join",
         R"({"code":"ZZZZ-ZZZZ"})",
         {404, 404, 404, 404, 401},
         "a join code guessed: no class, and nothing else told"},
        {"GET", "/api/classes", "", {200, 200, 200, 200, 401}, "classes listed signed out"},
        {"POST",
         "/api/classes/{C}/assignments",
         R"({"level":1,"lesson":2,"exercises":10,"minSuccessPercent":80,"due":"{due}"})",
         {201, 403, 403, 403, 401},
         "work set for a class by anyone but its teacher"},
        {"GET",
         "/api/classes/{C}/assignments",
         "",
         {200, 200, 403, 403, 401},
         "a class's assignments, or its students' progress in them, read by someone outside it"},
        {"DELETE",
         "/api/classes/{C}/assignments/{A}",
         "",
         {200, 403, 403, 403, 401},
         "an assignment deleted by anyone but the teacher"},
        {"DELETE",
         "/api/classes/{C}/assignments/{B}",
         "",
         {404, 403, 403, 403, 401},
         "another class's assignment deleted through one's own class"},
        {"DELETE",
         "/api/classes/{D}/assignments/{A}",
         "",
         {403, 403, 404, 403, 401},
         "an assignment deleted by the teacher of another class, through that class"},
        {"GET",
         "/api/classes/{C}/export.csv",
         "",
         {200, 403, 403, 403, 401},
         "the gradebook downloaded by anyone but the teacher"},
        {"GET",
         "/api/classes/{C}/degrees",
         "",
         {200, 403, 403, 403, 401},
         "the class's results at a glance read by anyone but the teacher"},
        {"GET", "/api/classes/{none}/assignments", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"POST",
         "/api/classes/{none}/assignments",
         R"({"level":1,"lesson":2,"exercises":10,"minSuccessPercent":80,"due":"{due}"})",
         {404, 404, 404, 404, 401},
         "a class that does not exist"},
        {"DELETE", "/api/classes/{none}/assignments/{A}", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"GET", "/api/classes/{none}/export.csv", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"GET", "/api/classes/{none}/degrees", "", {404, 404, 404, 404, 401}, "a class that does not exist"},
        {"GET", "/api/assignments", "", {200, 200, 200, 200, 401}, "assignments listed signed out"},
        {"POST", "/api/classes", R"({"name":"Theory"})", {201, 201, 201, 201, 401}, "a class made signed out"},
    };

    // What the teacher and the student see of the class: any change shows here.
    auto world = [&](std::int64_t classId) {
        // Always read as Tess, Milo and Olga, whichever caller the cell tests, so the snapshot
        // shows what the owners and the student see. The roster's status is kept alongside its
        // body so that a deleted class also shows as a change.
        Reply roster = teacher.call("GET", studentsPath(classId));
        const std::string assignments = "/api/classes/" + std::to_string(classId) + "/assignments";
        return json{{"teacher", teacher.call("GET", "/api/classes").parsed()},
                    {"student", member.call("GET", "/api/classes").parsed()},
                    {"roster", roster.status},
                    {"students", roster.parsed()},
                    {"assignments", teacher.call("GET", assignments).parsed()},
                    {"otherAssignments",
                     other.call("GET", "/api/classes/" + std::to_string(otherClass.id) + "/assignments").parsed()},
                    {"ownAssignments", member.call("GET", "/api/assignments").parsed()}};
    };

    // 31 rows times 5 callers gives 155 cells, each with its own class, membership and assignment.
    for (const Case& c : cases) {
        for (int actor = 0; actor < kActors; ++actor) {
            // Names the row, the caller and what the row guards against, so a failing cell can be
            // found in the output.
            SCOPED_TRACE(std::string(c.method) + " " + c.path + " by " + kActorNames[actor] + ": " + c.threat);
            // Made afresh for each cell: an earlier caller may have deleted the class, removed
            // Milo or deleted the assignment.
            const Created cls = createClass(teacher, "Choir");
            ASSERT_EQ(member.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
            Reply set =
                teacher.call("POST", "/api/classes/" + std::to_string(cls.id) + "/assignments", assignment(due));
            ASSERT_EQ(set.status, 201) << set.body;
            // Taken after the setup, so that only the request under test can make the later
            // snapshot differ.
            const json before = world(cls.id);
            // {self} follows the caller. For the signed-out column, ids maps it to Milo, so that
            // client names a real student.
            const std::map<std::string, std::string> values = {{"{C}", std::to_string(cls.id)},
                                                               {"{D}", std::to_string(otherClass.id)},
                                                               {"{member}", std::to_string(ids[Member])},
                                                               {"{self}", std::to_string(ids[actor])},
                                                               {"{none}", "999999"},
                                                               {"{code}", cls.code},
                                                               {"{A}", pathId(set.parsed()["id"])},
                                                               {"{B}", otherAssignment},
                                                               {"{due}", due}};
            // callText sends the body as raw text, which lets a row carry JSON with placeholders
            // in it. An empty body text means the request has no body.
            Reply reply = clients[actor]->callText(c.method, replaced(c.path, values), replaced(c.body, values));
            EXPECT_EQ(reply.status, c.status[actor]) << reply.body;
            // Only refusals must leave everything as it was. An accepted request may change the
            // world on purpose, for example when the teacher deletes the class. A refusal must
            // also carry an error message.
            if (reply.status >= 400) {
                EXPECT_FALSE(reply.error().empty()) << reply.body;
                EXPECT_EQ(world(cls.id), before) << "a refused request changed something";
            }
            // Clears the cell's class before the next cell. The status is not checked because the
            // request under test may already have deleted it.
            teacher.call("DELETE", "/api/classes/" + std::to_string(cls.id));
        }
    }
}

// Checks the class routes against the request checks that apply to every change: an Origin from
// another site gets 403, and a body that is not JSON gets 415. Both deleting the class and
// renewing its code are tried under each.
TEST_F(ClassesTest, ChangesToAClassPassTheSameGuardsAsEveryChange) {
    ApiClient teacher = signedIn("Tess");
    const Created cls = createClass(teacher, "Choir");
    const std::string path = "/api/classes/" + std::to_string(cls.id);
    struct Case {
        httplib::Headers headers;
        int status;
        const char* threat;
    };
    const Case cases[] = {
        {{{"Origin", "http://evil.example"}}, 403, "a page of another site deleting the class"},
        {{{"Content-Type", "text/plain"}}, 415, "a form of another site, which cannot send JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threat);
        // The same teacher's session is used throughout, so only the extra headers differ from a
        // request that would succeed.
        EXPECT_EQ(teacher.callText("DELETE", path, "", c.headers).status, c.status);
        EXPECT_EQ(teacher.callText("POST", path + "/code", "{}", c.headers).status, c.status);
    }
    // The class is still listed with its first code, so neither the refused delete nor the refused
    // renewal took effect.
    const json listed = teacher.call("GET", "/api/classes").parsed()["teaching"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["joinCode"], cls.code);
    // A method the class path does not take gets 405, and an unknown path under the class gets
    // 404.
    EXPECT_EQ(teacher.call("PUT", path).status, 405);
    EXPECT_EQ(teacher.call("GET", "/api/classes/" + std::to_string(cls.id) + "/nothing").status, 404);
}

TEST_F(ClassesTest, EachSeesTheClassesTheyTeachAndBelongTo) {
    ApiClient teacher = signedIn("Tess");
    ApiClient ana = signedIn("Ana");
    ApiClient stranger = signedIn("Stan");
    // The spaces around the name are trimmed: the class is listed and joined as "Choir 2B".
    const Created choir = createClass(teacher, "  Choir 2B  ");
    const Created theory = createClass(teacher, "Theory");
    ASSERT_EQ(ana.call("POST", "/api/classes/join", {{"code", theory.code}}).status, 200);
    Reply joined = ana.call("POST", "/api/classes/join", {{"code", choir.code}});
    // The join answers with the class's id, its trimmed name and its teacher's name, and with no
    // join code.
    EXPECT_EQ(joined.parsed(), (json{{"id", choir.id}, {"name", "Choir 2B"}, {"teacher", "Tess"}}));
    // Joining again changes nothing.
    EXPECT_EQ(ana.call("POST", "/api/classes/join", {{"code", choir.code}}).status, 200);

    // Each of Tess's classes shows a count of one student. Ana joined Choir twice, so the second
    // join added no second membership. Classes are listed in the order made.
    EXPECT_EQ(teacher.call("GET", "/api/classes").parsed(),
              (json{{"userId", userId("Tess")},
                    {"teaching",
                     {{{"id", choir.id}, {"name", "Choir 2B"}, {"joinCode", choir.code}, {"students", 1}},
                      {{"id", theory.id}, {"name", "Theory"}, {"joinCode", theory.code}, {"students", 1}}}},
                    {"memberOf", json::array()}}));
    // A student sees the teacher's name, never the code nor anyone else in the class.
    EXPECT_EQ(ana.call("GET", "/api/classes").parsed(),
              (json{{"userId", userId("Ana")},
                    {"teaching", json::array()},
                    {"memberOf",
                     {{{"id", theory.id}, {"name", "Theory"}, {"teacher", "Tess"}},
                      {{"id", choir.id}, {"name", "Choir 2B"}, {"teacher", "Tess"}}}}}));
    // An account with no classes still gets both lists, each empty, not missing.
    EXPECT_EQ(stranger.call("GET", "/api/classes").parsed(),
              (json{{"userId", userId("Stan")}, {"teaching", json::array()}, {"memberOf", json::array()}}));
}

// Builds three students with different histories plus one outsider, then checks the roster
// figures, the roster order and that a teacher's view of a student's page matches the student's
// own.
TEST_F(ClassesTest, TheRosterShowsEachStudentsFiguresByName) {
    ApiClient teacher = signedIn("Tess");
    ApiClient bea = signedIn("bea");
    ApiClient ada = signedIn("Ada");
    ApiClient idle = signedIn("Ivo");
    ApiClient outsider = signedIn("Otto");
    const Created cls = createClass(teacher, "Choir");
    // The join order is bea, Ada, Ivo. The roster must list them Ada, bea, Ivo: not by joining,
    // and not by byte order either, where lowercase "bea" would come after "Ivo".
    for (ApiClient* student : {&bea, &ada, &idle}) {
        ASSERT_EQ(student->call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
    }
    // Ada, a week and more ago: 4 exercises of Re, 1 right. The week's counts move back 8 days, as
    // only waiting could otherwise do.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(ada.postResult(result({{"note", "Re"}, {"correct", i == 0}})).status, 201);
    // The quarter column counts quarter-hours, 96 to a day, so subtracting 8 * 96 moves Ada's four
    // Re results back exactly 8 days. They then fall outside the 7-day count but still count for
    // her levels and weakest degrees.
    execSql("UPDATE result_quarter_hours SET quarter = quarter - 8 * 96 WHERE user_id = " +
            std::to_string(userId("Ada")));
    // Then this week: level 1 all right, level 2 with Fa and Si missed half the time.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(ada.postResult(result({{"note", "Mi"}})).status, 201);
    // Level 2 in minor: Fa at i = 0 and 1, Si at i = 2 and 3. Only odd i is right, so each note
    // ends 1 of 2, which is 50 percent.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(
            ada.postResult(
                   result({{"level", 2}, {"mode", "minor"}, {"note", i < 2 ? "Fa" : "Si"}, {"correct", i % 2 == 1}}))
                .status,
            201);
    }
    // Bea: 19 of 20 right on level 1.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(bea.postResult(result({{"note", "Sol"}, {"correct", i > 0}})).status, 201);
    // Otto practises but never joins, so the roster must still hold three students.
    ASSERT_EQ(outsider.postResult(result()).status, 201);

    Reply roster = teacher.call("GET", studentsPath(cls.id));
    ASSERT_EQ(roster.status, 200) << roster.body;
    const json students = roster.parsed()["students"];
    ASSERT_EQ(students.size(), 3u) << roster.body;
    // Each student's last practice time is read from their own summary, so the roster must report
    // the same instant.
    auto latest = [](ApiClient& c) { return c.summary()["recent"][0]["createdAt"]; };
    // Level 1: 7 of 10 (keep training), level 2: 2 of 4 (novice).
    EXPECT_EQ(students[0], (json{{"userId", userId("Ada")},
                                 {"username", "Ada"},
                                 {"overallRating", "novice"},
                                 {"exercisesLast7Days", 10},
                                 {"lastPracticeAt", latest(ada)},
                                 {"weakestDegrees",
                                  {{{"note", "Re"}, {"successPercentage", 25}, {"exercises", 4}},
                                   {{"note", "Fa"}, {"successPercentage", 50}, {"exercises", 2}},
                                   {{"note", "Si"}, {"successPercentage", 50}, {"exercises", 2}}}},
                                 {"currentLesson", {{"level", 1}, {"lesson", 1}}}}));
    // Bea's one miss is her first result (i = 0), so her last ten are all right.
    EXPECT_EQ(students[1], (json{{"userId", userId("bea")},
                                 {"username", "bea"},
                                 {"overallRating", "keepTraining"},
                                 {"exercisesLast7Days", 20},
                                 {"lastPracticeAt", latest(bea)},
                                 {"weakestDegrees", json::array()},
                                 // Her last ten of lesson 1 were right: lesson 2 is open to her.
                                 {"currentLesson", {{"level", 1}, {"lesson", 2}}}}));
    // A student who never practised gets "noData", a null last practice and lesson 1 of level 1.
    EXPECT_EQ(students[2], (json{{"userId", userId("Ivo")},
                                 {"username", "Ivo"},
                                 {"overallRating", "noData"},
                                 {"exercisesLast7Days", 0},
                                 {"lastPracticeAt", nullptr},
                                 {"weakestDegrees", json::array()},
                                 {"currentLesson", {{"level", 1}, {"lesson", 1}}}}));

    // A student's page, as the teacher opens it, is exactly the student's own.
    const std::string ada_ = "/api/classes/" + std::to_string(cls.id) + "/students/" + std::to_string(userId("Ada"));
    // The teacher's view of a student's results and stats must equal, field for field, what the
    // student gets from their own routes.
    EXPECT_EQ(teacher.call("GET", ada_ + "/results").parsed(), ada.summary());
    // Two offsets, east and west of UTC, check that the teacher's stats use the offset asked for,
    // just as the student's do.
    for (const char* offset : {"60", "-300"}) {
        const std::string query = std::string("/stats?tzOffsetMinutes=") + offset;
        EXPECT_EQ(teacher.call("GET", ada_ + query).parsed(),
                  ada.call("GET", std::string("/api/results") + query).parsed());
    }
    // An offset of 7 and a missing offset are both refused with 400.
    EXPECT_EQ(teacher.call("GET", ada_ + "/stats?tzOffsetMinutes=7").status, 400);
    EXPECT_EQ(teacher.call("GET", ada_ + "/stats").status, 400);
}

// Forty classes check the code's form and that no code repeats, then a renewed code replaces the
// old one and is accepted in the forms a student may type.
TEST_F(ClassesTest, JoinCodesAreEightCharactersWithoutLookAlikesUniqueAndRenewable) {
    ApiClient teacher = signedIn("Tess");
    ApiClient student = signedIn("Sam");
    std::set<std::string> codes;
    for (int i = 0; i < 40; ++i) {
        const Created cls = createClass(teacher, "Class " + std::to_string(i));
        EXPECT_EQ(cls.code.size(), 8u);
        // The allowed alphabet has 30 characters: the digits 2 to 9 and 22 capital letters. 0, 1,
        // I, L, O and U are left out.
        EXPECT_EQ(cls.code.find_first_not_of("23456789ABCDEFGHJKMNPQRSTVWXYZ"), std::string::npos) << cls.code;
        codes.insert(cls.code);
    }
    EXPECT_EQ(codes.size(), 40u);

    const Created cls = createClass(teacher, "Choir");
    // Renewal answers with the class's id, name and new code, and the old code stops working
    // (404).
    Reply renewed = teacher.call("POST", "/api/classes/" + std::to_string(cls.id) + "/code", json::object());
    ASSERT_EQ(renewed.status, 200);
    const std::string code = renewed.parsed()["joinCode"];
    EXPECT_EQ(renewed.parsed(), (json{{"id", cls.id}, {"name", "Choir"}, {"joinCode", code}}));
    EXPECT_NE(code, cls.code);
    EXPECT_EQ(student.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 404);
    // As a student may type it.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(student.call("POST", "/api/classes/join", {{"code", " " + typed + " "}}).status, 200);
}

// Checks that malformed join bodies get 400, that repeated unknown codes lock the account with 429
// and Retry-After, and that the lock holds even for a right code while other accounts go on
// joining.
TEST_F(ClassesTest, JoiningRefusesMalformedAndUnknownCodesAndSlowsGuessing) {
    ApiClient teacher = signedIn("Tess");
    ApiClient guesser = signedIn("Gus");
    ApiClient student = signedIn("Sam");
    const Created cls = createClass(teacher, "Choir");
    // In order: seven characters; eight characters with a 0, which is outside the code's alphabet;
    // a number instead of text; no code at all; and a right code with an extra field. Each must be
    // refused as malformed.
    for (const json& body : {json{{"code", "K7M2PQR"}}, json{{"code", "K7M2PQR0"}}, json{{"code", 12345678}},
                             json::object(), json{{"code", cls.code}, {"classId", 1}}}) {
        SCOPED_TRACE(body.dump());
        Reply reply = guesser.call("POST", "/api/classes/join", body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_FALSE(reply.error().empty());
    }
    // A body cut off in the middle of its JSON gets 400, not a server error.
    EXPECT_EQ(guesser.callText("POST", "/api/classes/join", "{\"code\":").status, 400);
    // A few wrong codes are free; then each try waits, the right code's too.
    const std::string wrong = cls.code[0] == '2' ? "33333333" : "22222222";
    Reply reply;
    int failures = 0;
    // Sends the wrong code until the answer is no longer 404, at most 20 times. failures ends as
    // the number of 404s before the lock.
    for (; failures < 20; ++failures) {
        reply = guesser.call("POST", "/api/classes/join", {{"code", wrong}});
        if (reply.status != 404) break;
    }
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_GE(failures, 3) << "a mistyped code or two must not lock anybody out";
    EXPECT_GE(std::stoi(reply.header("Retry-After")), 1);
    // While the account is locked, even the right code is refused, and the class's roster stays
    // empty.
    EXPECT_EQ(guesser.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 429);
    EXPECT_EQ(teacher.call("GET", studentsPath(cls.id)).parsed()["students"].size(), 0u);
    // Another account is not slowed down by it.
    EXPECT_EQ(student.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
}

// The threat: guessing codes fast by forgiving the count with joins that need no new code (one's
// own class, a class one is already in), and by spreading the guesses over the servers.
TEST_F(ClassesTest, WrongJoinCodesCountOnEveryServerAndNoJoinForgivesThem) {
    // A second server on the same data directory shares the counts of wrong codes with the first
    // one.
    auto second = makeServer(dataDir, "second.log");
    second->start();
    ApiClient teacher = signedIn("Tess");
    const Created choir = createClass(teacher, "Choir");
    ApiClient guesser = signedIn("Gus");
    const Created mine = createClass(guesser, "Mine");
    ASSERT_EQ(guesser.call("POST", "/api/classes/join", {{"code", choir.code}}).status, 200);
    ApiClient elsewhere(second->port());
    // Copying the cookie makes elsewhere the same signed-in account, reached through the second
    // server.
    elsewhere.cookie = guesser.cookie;
    const std::string wrong = "2222222X";
    Reply reply;
    int wrongCodes = 0;
    // Each round first sends two joins that need no new code: the guesser's own class (409) and
    // Choir again on the other server (200). Then one wrong code goes to the two servers in turn.
    // wrongCodes ends as the number of wrong codes sent, the one answered 429 included.
    for (; wrongCodes < 12 && reply.status != 429; ++wrongCodes) {
        // Joins that need no new code; once the account is locked, they wait too.
        const int own = guesser.call("POST", "/api/classes/join", {{"code", mine.code}}).status;
        EXPECT_TRUE(own == 409 || own == 429) << own;
        const int again = elsewhere.call("POST", "/api/classes/join", {{"code", choir.code}}).status;
        EXPECT_TRUE(again == 200 || again == 429) << again;
        reply = (wrongCodes % 2 == 0 ? guesser : elsewhere).call("POST", "/api/classes/join", {{"code", wrong}});
    }
    ASSERT_EQ(reply.status, 429) << reply.body;
    // At most 6 wrong codes before 429, so neither the joins in between nor splitting the tries
    // over two servers gave extra tries.
    EXPECT_LE(wrongCodes, 6);
    second->stop();
}

// The threat: many wrong codes sent at once, each checked before any of them is counted.
TEST_F(ClassesTest, WrongJoinCodesSentTogetherCannotAllPass) {
    // Forty clients share one session and send the same wrong code at once, each thread writing
    // only its own slot in statuses.
    ApiClient guesser = signedIn("Gus");
    std::vector<int> statuses(40);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            ApiClient client(port());
            client.cookie = guesser.cookie;
            statuses[i] = client.call("POST", "/api/classes/join", {{"code", "2222222X"}}).status;
        });
    }
    for (auto& thread : threads) thread.join();
    // At most five may get through as unknown, and every other answer must be 429. Since both
    // counts add up to 40, no request got any other status.
    EXPECT_LE(std::count(statuses.begin(), statuses.end(), 404), 5);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 404) + std::count(statuses.begin(), statuses.end(), 429),
              40);
}

// The threat: fresh accounts, each with its own free tries, guessing codes from one address.
TEST_F(ClassesTest, WrongJoinCodesFromOneAddressAreBoundedWhateverTheAccount) {
    // Fresh accounts, all from one address, each sending fewer wrong codes than would lock it,
    // until the address itself gets 429.
    ApiClient teacher = signedIn("Tess");
    const Created cls = createClass(teacher, "Choir");
    const std::string wrong = "2222222X";
    Reply reply;
    for (int account = 0; account < 20 && reply.status != 429; ++account) {
        ApiClient guesser(port());
        guesser.comeFrom("127.0.0.2");
        ASSERT_EQ(guesser.registerAs("guesser" + std::to_string(account), kPassword).status, 201);
        // Each account stays below its own bound.
        for (int i = 0; i < 4 && reply.status != 429; ++i) {
            reply = guesser.call("POST", "/api/classes/join", {{"code", wrong}});
        }
    }
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_GE(std::stoi(reply.header("Retry-After")), 1);
    ApiClient student(port());
    student.comeFrom("127.0.0.3");
    ASSERT_EQ(student.registerAs("Sam", kPassword).status, 201);
    EXPECT_EQ(student.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
}

// Ids are random: neither an account's nor a class's tells how many there are, and one cannot be
// found by counting.
TEST_F(ClassesTest, IdsOfAccountsAndClassesTellNothingOfTheirNumber) {
    // Three accounts and six classes; each id is read as the server reports it.
    std::vector<std::int64_t> users, classes;
    for (const char* name : {"Ada", "Bea", "Cid"}) {
        ApiClient client = signedIn(name);
        users.push_back(client.call("GET", "/api/classes").parsed()["userId"].get<std::int64_t>());
        classes.push_back(createClass(client, "Choir").id);
        classes.push_back(createClass(client, "Theory").id);
    }
    for (const auto* ids : {&users, &classes}) {
        for (std::size_t i = 0; i < ids->size(); ++i) {
            EXPECT_GE((*ids)[i], 1);
            // 2^53 is the largest bound under which a JavaScript number holds every integer
            // exactly.
            EXPECT_LT((*ids)[i], std::int64_t{1} << 53) << "beyond JavaScript's safe integers";
            // Every pair must differ by more than a million, so ids given out by counting up,
            // which would differ by 1, fail here.
            for (std::size_t j = 0; j < i; ++j) EXPECT_GT(std::abs((*ids)[i] - (*ids)[j]), 1'000'000) << i << " " << j;
        }
    }
}

// Leaving a class one is not in answers the same whether the class exists or not.
TEST_F(ClassesTest, LeavingAClassOneIsNotInTellsNothingOfIt) {
    // The same request by Stan, who is not a student, is sent three times: to a class that exists,
    // to the same class after deletion, and to an id no class has. The status and body must match
    // byte for byte.
    ApiClient teacher = signedIn("Tess");
    ApiClient stranger = signedIn("Stan");
    const Created cls = createClass(teacher, "Choir");
    const std::string self = std::to_string(userId("Stan"));
    const Reply existing = stranger.call("DELETE", "/api/classes/" + std::to_string(cls.id) + "/members/" + self);
    teacher.call("DELETE", "/api/classes/" + std::to_string(cls.id));
    const Reply gone = stranger.call("DELETE", "/api/classes/" + std::to_string(cls.id) + "/members/" + self);
    const Reply never = stranger.call("DELETE", "/api/classes/999999/members/" + self);
    EXPECT_EQ(existing.status, 404);
    for (const Reply* reply : {&gone, &never}) {
        EXPECT_EQ(reply->status, existing.status);
        EXPECT_EQ(reply->body, existing.body);
    }
}

// Others read a class's name as they read user names: the same rule keeps it readable and in its
// place. The threats: a right-to-left override reordering the name, names that show blank, accents
// stacked over the rows above, and characters wider than any card.
TEST_F(ClassesTest, ClassNamesFollowTheRulesOfUserNames) {
    ApiClient teacher = signedIn("Tess");
    // Builds a name from one piece repeated.
    auto repeated = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    // code is the error code expected in the reply's "code" field; an empty code means only the
    // status is checked.
    struct Case {
        const char* what;
        std::string name;
        int status;
        const char* code;  // "" for none
    };
    // Refused names come first, then accepted ones: accents written as one character each, ordinal
    // indicators, Japanese and Cyrillic. Latin and Cyrillic mixed within one name is refused.
    const Case cases[] = {
        {"a right-to-left override", "Choir \u202Egnos", 400, "serverErrorClassNameHidden"},
        {"zero-width spaces only", repeated("\u200B", 3), 400, "serverErrorClassNameHidden"},
        {"ideographic spaces only", repeated("\u3000", 3), 400, ""},
        {"63 stacked accents", "a" + repeated("\u0301", 63), 400, "serverErrorClassNameMarks"},
        {"five different accents on one letter", "x\u0300\u0301\u0302\u0303\u0304", 400, "serverErrorClassNameMarks"},
        {"64 times U+FDFD, a ligature wider than any card", repeated("\uFDFD", 64), 400, "serverErrorClassNameLetter"},
        {"U+FDFD beside letters", "Choir \uFDFD", 400, "serverErrorClassNameCharacter"},
        {"punctuation alone", "---", 400, "serverErrorClassNameLetter"},
        {"Latin and Cyrillic letters mixed", "Ch\u043Eir", 400, "serverErrorClassNameScript"},
        {"a plain name", "Choir 2B", 201, ""},
        {"accents, as written", "Solf\u00E8ge (2025/26)", 201, ""},
        {"a letter with two accents", "Ti\u1EBFng Vi\u1EC7t", 201, ""},
        {"ordinal indicators", "Coro 3\u00AA B", 201, ""},
        {"Japanese", "\u5408\u5531\u56E3", 201, ""},
        {"Cyrillic", "\u0425\u043E\u0440", 201, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = teacher.call("POST", "/api/classes", {{"name", c.name}});
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.status != 201) {
            EXPECT_FALSE(reply.error().empty());
        }
        // Compares the first character, so an empty code text skips the check.
        if (*c.code != '\0') {
            EXPECT_EQ(reply.parsed().value("code", ""), c.code) << reply.body;
        }
    }
}

// Follows one class through a student leaving, a student being removed, a rejoin and the class's
// deletion, checking what the teacher and the students see after each.
TEST_F(ClassesTest, LeavingRemovingAndDeletingEndWhatTheTeacherSees) {
    ApiClient teacher = signedIn("Tess");
    ApiClient ana = signedIn("Ana");
    ApiClient ben = signedIn("Ben");
    const Created cls = createClass(teacher, "Choir");
    const std::string classPath = "/api/classes/" + std::to_string(cls.id);
    // Each student practises once while in the class, so the teacher has results to lose sight of.
    for (ApiClient* student : {&ana, &ben}) {
        ASSERT_EQ(student->call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
        ASSERT_EQ(student->postResult(result()).status, 201);
    }
    const std::string anaPath = classPath + "/students/" + std::to_string(userId("Ana"));
    ASSERT_EQ(teacher.call("GET", anaPath + "/results").status, 200);

    // Ana leaves: her results are hers again.
    EXPECT_EQ(ana.call("DELETE", classPath + "/members/" + std::to_string(userId("Ana"))).status, 200);
    EXPECT_EQ(ana.call("GET", "/api/classes").parsed()["memberOf"].size(), 0u);
    // Once Ana has left, her results and her stats are both 404 to the teacher.
    EXPECT_EQ(teacher.call("GET", anaPath + "/results").status, 404);
    EXPECT_EQ(teacher.call("GET", anaPath + "/stats?tzOffsetMinutes=0").status, 404);
    // The teacher removes Ben.
    EXPECT_EQ(teacher.call("DELETE", classPath + "/members/" + std::to_string(userId("Ben"))).status, 200);
    EXPECT_EQ(ben.call("GET", "/api/classes").parsed()["memberOf"].size(), 0u);
    EXPECT_EQ(teacher.call("GET", studentsPath(cls.id)).parsed()["students"], json::array());
    // The class's student count in the teacher's list drops to 0 along with the roster.
    EXPECT_EQ(teacher.call("GET", "/api/classes").parsed()["teaching"][0]["students"], 0);

    // Either may come back with the code; deleting the class ends every membership.
    ASSERT_EQ(ben.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 200);
    EXPECT_EQ(teacher.call("DELETE", classPath).status, 200);
    EXPECT_EQ(ben.call("GET", "/api/classes").parsed()["memberOf"].size(), 0u);
    EXPECT_EQ(teacher.call("GET", "/api/classes").parsed()["teaching"].size(), 0u);
    // After deletion the roster is 404 and the class's code no longer joins anything.
    EXPECT_EQ(teacher.call("GET", studentsPath(cls.id)).status, 404);
    EXPECT_EQ(ben.call("POST", "/api/classes/join", {{"code", cls.code}}).status, 404);
    // The students' own results stay theirs.
    EXPECT_EQ(ben.summary()["recent"].size(), 1u);
}

// Checks the rules for class names, the limit of 100 classes per teacher, and the limit of 1000
// students per class.
TEST_F(ClassesTest, NamesAndSizesAreBounded) {
    ApiClient teacher = signedIn("Tess");
    const std::string rule = "name must be a text of 1 to 64 characters, without control characters";
    // Empty, spaces only, 65 characters, a line break, a number, and no name at all are each
    // refused.
    for (const json& body : {json{{"name", ""}}, json{{"name", "   "}}, json{{"name", std::string(65, 'x')}},
                             json{{"name", "a\nb"}}, json{{"name", 5}}, json::object()}) {
        SCOPED_TRACE(body.dump());
        Reply reply = teacher.call("POST", "/api/classes", body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_FALSE(reply.error().empty());
    }
    EXPECT_EQ(teacher.call("POST", "/api/classes", {{"name", ""}}).error(), rule);
    // 64 characters is the longest name accepted.
    EXPECT_EQ(teacher.call("POST", "/api/classes", {{"name", std::string(64, 'x')}}).status, 201);
    // 99 more classes on top of the 64-character one make 100, so the next one gets 409.
    for (int i = 1; i < 100; ++i) ASSERT_EQ(teacher.call("POST", "/api/classes", {{"name", "c"}}).status, 201);
    Reply tooMany = teacher.call("POST", "/api/classes", {{"name", "one more"}});
    EXPECT_EQ(tooMany.status, 409);
    EXPECT_FALSE(tooMany.error().empty());

    // A full class: its thousand students are written straight into the store.
    ApiClient other = signedIn("Olga");
    ApiClient late = signedIn("Lea");
    const Created cls = createClass(other, "Big");
    // A recursive count from 0 to 999 inserts 1000 accounts, marked by the hash text 'x', and the
    // next statement makes all of them students of Big. The count check confirms that exactly 1000
    // memberships landed.
    execSql(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO users (username, username_key, password_hash, created_at, name_fold, name_skeleton) "
        "SELECT 's' || i, 's' || i, 'x', 0, 's' || i, 's' || i FROM n");
    execSql("INSERT INTO class_members (class_id, user_id, joined_at) SELECT " + std::to_string(cls.id) +
            ", id, 0 FROM users WHERE password_hash = 'x'");
    ASSERT_EQ(querySql("SELECT count(*) FROM class_members WHERE class_id = " + std::to_string(cls.id)), "1000");
    // Lea signed in before the inserts, so she is not among the marked accounts. Her join would be
    // the 1001st and gets 409, leaving her in no class.
    Reply full = late.call("POST", "/api/classes/join", {{"code", cls.code}});
    EXPECT_EQ(full.status, 409);
    EXPECT_FALSE(full.error().empty());
    EXPECT_EQ(late.call("GET", "/api/classes").parsed()["memberOf"].size(), 0u);
}

// Two joins within one millisecond still list in the order joined.
TEST_F(ClassesTest, ClassesOneBelongsToListInTheOrderJoined) {
    ApiClient teacher = signedIn("Tess");
    ApiClient ana = signedIn("Ana");
    const Created first = createClass(teacher, "First");
    const Created second = createClass(teacher, "Second");
    ASSERT_EQ(ana.call("POST", "/api/classes/join", {{"code", second.code}}).status, 200);
    ASSERT_EQ(ana.call("POST", "/api/classes/join", {{"code", first.code}}).status, 200);
    // Setting every joined_at to 0 forces a tie, so the order must come from something other than
    // the joined time.
    execSql("UPDATE class_members SET joined_at = 0");
    const json memberOf = ana.call("GET", "/api/classes").parsed()["memberOf"];
    ASSERT_EQ(memberOf.size(), 2u);
    // Ana joined Second first, and it must stay first.
    EXPECT_EQ(memberOf[0]["id"], second.id);
    EXPECT_EQ(memberOf[1]["id"], first.id);
}

// Servers sharing the data keep a teacher's classes and a class's students within their bounds
// when requests that each would cross it arrive at once, on alternate servers.
TEST_F(ClassesTest, BoundsHoldForRequestsArrivingAtOnceOnTwoServers) {
    auto second = makeServer(dataDir, "second.log");
    second->start();
    // Requests alternate between the two servers by their index.
    const std::array<int, 2> ports{port(), second->port()};
    // Starts one thread per cookie, all posting the same path and body at once, and returns each
    // thread's status in cookie order.
    auto atOnce = [&](const std::vector<std::string>& cookies, const std::string& path, const json& body) {
        std::vector<int> statuses(cookies.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            threads.emplace_back([&, i] {
                ApiClient client(ports[i % 2]);
                client.cookie = cookies[i];
                statuses[i] = client.call("POST", path, body).status;
            });
        }
        for (auto& thread : threads) thread.join();
        return statuses;
    };

    ApiClient teacher = signedIn("Tess");
    // 99 classes here plus the one signedIn cannot have made leave room for exactly one more. Of
    // 12 requests at once, one gets 201 and eleven get 409, leaving exactly 100 classes.
    for (int i = 1; i < 100; ++i) ASSERT_EQ(teacher.call("POST", "/api/classes", {{"name", "c"}}).status, 201);
    const std::vector<int> created =
        atOnce(std::vector<std::string>(12, teacher.cookie), "/api/classes", {{"name", "one of many at once"}});
    EXPECT_EQ(std::count(created.begin(), created.end(), 201), 1);
    EXPECT_EQ(std::count(created.begin(), created.end(), 409), 11);
    EXPECT_EQ(teacher.call("GET", "/api/classes").parsed()["teaching"].size(), 100u);

    ApiClient other = signedIn("Olga");
    const Created cls = createClass(other, "Big");
    // Counts from 0 to 998 this time, giving 999 marked accounts. Big is then one short of 1000
    // students.
    execSql(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 998) "
        "INSERT INTO users (username, username_key, password_hash, created_at, name_fold, name_skeleton) "
        "SELECT 's' || i, 's' || i, 'x', 0, 's' || i, 's' || i FROM n");
    execSql("INSERT INTO class_members (class_id, user_id, joined_at) SELECT " + std::to_string(cls.id) +
            ", id, 0 FROM users WHERE password_hash = 'x'");
    std::vector<std::string> latecomers;
    // The latecomers sign in after the inserts, so their accounts are not among the marked ones
    // and are not yet members.
    for (int i = 0; i < 8; ++i) latecomers.push_back(signedIn("late" + std::to_string(i)).cookie);
    const std::vector<int> joined = atOnce(latecomers, "/api/classes/join", {{"code", cls.code}});
    // Exactly one of the eight gets the last seat, and the store holds 1000 memberships, not more.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), 200), 1);
    EXPECT_EQ(std::count(joined.begin(), joined.end(), 409), 7);
    EXPECT_EQ(querySql("SELECT count(*) FROM class_members WHERE class_id = " + std::to_string(cls.id)), "1000");
    second->stop();
}

}  // namespace
}  // namespace pimlow::test

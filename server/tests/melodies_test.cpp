// Melodies as the server keeps them: stored with their notes and read back, refused when their members
// disagree, counted note by note for the degrees, and never for mastery or unlocking.
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// A melody of `notes`, each place right at its first attempt where `successes` says.
json melody(const std::vector<std::string>& notes, const std::vector<bool>& successes, const json& changes = {}) {
    int right = 0;
    for (bool success : successes) right += success ? 1 : 0;
    json body = result({{"note", notes.front()},
                        {"correct", right == static_cast<int>(notes.size())},
                        {"attempts", static_cast<int>(notes.size())},
                        {"notes", notes},
                        {"noteSuccesses", successes},
                        {"correctNotes", right}});
    if (changes.is_object()) {
        for (const auto& [name, value] : changes.items()) body[name] = value;
    }
    return body;
}

json stats(ApiClient& client, const std::string& extra = "") {
    Reply reply = client.call("GET", "/api/results/stats?tzOffsetMinutes=0" + extra);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.parsed();
}

json degreeOf(const json& byDegree, const std::string& mode, const std::string& note) {
    for (const auto& entry : byDegree) {
        if (entry["mode"] == mode && entry["note"] == note) return {entry["exercises"], entry["successes"]};
    }
    return nullptr;
}

TEST_F(ServerTest, AMelodyIsStoredAndReadBackWithItsNotes) {
    ApiClient client = signedIn("Mara");
    ASSERT_EQ(
        client.postResult(melody({"Do", "Re", "Mi"}, {true, false, true}, {{"correct", true}, {"attempts", 4}})).status,
        201);
    const json summary = client.summary();
    ASSERT_EQ(summary["recent"].size(), 1u);
    const json& entry = summary["recent"][0];
    EXPECT_EQ(entry["note"], "Do");
    EXPECT_EQ(entry["correct"], true);
    EXPECT_EQ(entry["notes"], json::parse(R"(["Do", "Re", "Mi"])"));
    EXPECT_EQ(entry["noteSuccesses"], json::parse("[true, false, true]"));
    EXPECT_EQ(entry["correctNotes"], 2);
    // Not a single note's exercise: no lesson, level, chord type or day of theirs counts it.
    EXPECT_EQ(summary["summary"], json::array());
    EXPECT_EQ(summary["summaryByLesson"], json::array());
    EXPECT_EQ(stats(client)["daily"], json::array());
    // The melodies of the statistics, per local day and length.
    const json melodies = stats(client)["melodies"];
    ASSERT_EQ(melodies.size(), 1u);
    EXPECT_EQ(melodies[0]["notes"], 3);
    EXPECT_EQ(melodies[0]["exercises"], 1);
    EXPECT_EQ(melodies[0]["successes"], 0) << "the second place was missed at its first attempt";
    EXPECT_EQ(melodies[0]["correctNotes"], 2);
}

// Each refusal names the first member at fault and carries the interface's text; nothing is stored.
TEST_F(ServerTest, AnInconsistentMelodyIsRefusedWithItsCode) {
    ApiClient client = signedIn("Nina");
    const json missing = json::value_t::discarded;
    struct Case {
        const char* field;
        json changes;
    };
    const Case cases[] = {
        {"notes", {{"notes", json::array({"Do"})}, {"noteSuccesses", {true}}, {"correctNotes", 1}}},
        {"notes", {{"notes", json::array({"Do", "Re", "Mi", "Fa", "Sol", "La"})}}},
        {"notes", {{"notes", json::array({"Re", "Mi"})}}},  // not beginning with `note`
        {"notes", {{"notes", json::array({"Do", "Ti"})}}},
        {"notes", {{"notes", "Do Re"}}},
        {"notes", {{"notes", missing}}},  // the other two alone
        {"noteSuccesses", {{"noteSuccesses", json::array({true})}}},
        {"noteSuccesses", {{"noteSuccesses", json::array({1, 0})}}},
        {"noteSuccesses", {{"noteSuccesses", missing}}},
        {"correctNotes", {{"correctNotes", 2}}},
        {"correctNotes", {{"correctNotes", 3}}},
        {"correctNotes", {{"correctNotes", missing}}},
    };
    for (const Case& c : cases) {
        json body = melody({"Do", "Re"}, {true, false});
        for (const auto& [name, value] : c.changes.items()) {
            if (value.is_discarded()) {
                body.erase(name);
            } else {
                body[name] = value;
            }
        }
        SCOPED_TRACE(body.dump());
        Reply reply = client.postResult(body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.code(), "serverErrorInvalidField");
        EXPECT_EQ(reply.error().rfind(c.field, 0), 0u) << reply.body;
    }
    EXPECT_EQ(client.summary()["recent"], json::array()) << "a refused melody must not be stored";
}

// An older client's result, and the replies of someone who never practised a melody, are what they
// always were, to the byte.
TEST_F(ServerTest, ASingleNoteResultIsUnchangedByteForByte) {
    ApiClient client = signedIn("Olga");
    ASSERT_EQ(client.postResult(result({{"note", "Sol"}, {"attempts", 2}})).status, 201);
    Reply reply = client.call("GET", "/api/results");
    const json entry = reply.parsed()["recent"][0];
    const std::string expected = R"({"correct":true,"createdAt":)" + entry["createdAt"].dump() + R"(,"id":)" +
                                 entry["id"].dump() +
                                 R"(,"key":"C","level":1,"mode":"major","note":"Sol","octaves":"1","timedOut":false})";
    EXPECT_NE(reply.body.find(R"("recent":[)" + expected + "]"), std::string::npos) << reply.body;
    const std::string today = stats(client)["daily"][0]["date"];
    EXPECT_EQ(client.call("GET", "/api/results/stats?tzOffsetMinutes=0").body,
              R"({"byDegree":[{"exercises":1,"mode":"major","note":"Sol","successes":0}],"daily":[{"date":")" + today +
                  R"(","exercises":1,"mode":"major","successes":0}]})");
    EXPECT_EQ(querySql("SELECT count(*) FROM results WHERE notes IS NULL AND note_successes IS NULL "
                       "AND correct_notes IS NULL"),
              "1");
}

// A melody's every note counts for its own degree, right where it was right at the first attempt:
// in the running totals, in a window of days, and in the class's view of the last days.
TEST_F(ServerTest, EveryNoteOfAMelodyCountsForItsDegree) {
    ApiClient teacher = signedIn("Tess");
    Reply created = teacher.call("POST", "/api/classes", {{"name", "Choir"}});
    ASSERT_EQ(created.status, 201) << created.body;
    const json id = created.parsed()["id"];
    const std::string classPath = "/api/classes/" + (id.is_string() ? id.get<std::string>() : id.dump());
    ApiClient client = signedIn("Pia");
    ASSERT_EQ(client.call("POST", "/api/classes/join", {{"code", created.parsed()["joinCode"]}}).status, 200);

    ASSERT_EQ(client.postResult(result({{"note", "Mi"}})).status, 201);
    ASSERT_EQ(client.postResult(melody({"Do", "Mi", "Do", "Sol"}, {true, false, true, true})).status, 201);
    ASSERT_EQ(client.postResult(melody({"Sol", "Fa"}, {false, true}, {{"mode", "minor"}, {"level", 2}})).status, 201);
    const json expected = json::parse(R"([
      {"mode": "major", "note": "Do", "exercises": 2, "successes": 2},
      {"mode": "major", "note": "Mi", "exercises": 2, "successes": 1},
      {"mode": "major", "note": "Sol", "exercises": 1, "successes": 1},
      {"mode": "minor", "note": "Fa", "exercises": 1, "successes": 1},
      {"mode": "minor", "note": "Sol", "exercises": 1, "successes": 0}])");
    EXPECT_EQ(stats(client)["byDegree"], expected);
    EXPECT_EQ(stats(client, "&days=90")["byDegree"], expected);
    json classDegrees = teacher.call("GET", classPath + "/degrees").parsed()["byDegree"];
    EXPECT_EQ(classDegrees, expected);
}

// Mastery and unlocking read single notes only: melodies neither master a lesson nor break the run
// of right answers that masters it, on the progress page nor in the teacher's roster.
TEST_F(ServerTest, MelodiesNeverMasterNorUnlockALesson) {
    ApiClient teacher = signedIn("Tess");
    Reply created = teacher.call("POST", "/api/classes", {{"name", "Choir"}});
    ASSERT_EQ(created.status, 201) << created.body;
    const json id = created.parsed()["id"];
    const std::string classPath = "/api/classes/" + (id.is_string() ? id.get<std::string>() : id.dump());
    ApiClient client = signedIn("Rita");
    ASSERT_EQ(client.call("POST", "/api/classes/join", {{"code", created.parsed()["joinCode"]}}).status, 200);
    auto standing = [&] {
        return teacher.call("GET", classPath + "/students").parsed()["students"][0]["currentLesson"];
    };
    const json lessonOne = {{"level", 1}, {"lesson", 1}};
    const json lessonTwo = {{"level", 1}, {"lesson", 2}};

    for (int i = 0; i < 20; ++i) ASSERT_EQ(client.postResult(melody({"Do", "Re"}, {true, true})).status, 201);
    EXPECT_EQ(client.summary()["summaryByLesson"], json::array());
    EXPECT_EQ(standing(), lessonOne);

    for (int i = 0; i < 10; ++i) ASSERT_EQ(client.postResult(result()).status, 201);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.postResult(melody({"Do", "Re"}, {false, false})).status, 201);
    const json lesson = client.summary()["summaryByLesson"][0];
    EXPECT_EQ(lesson["exercises"], 10);
    EXPECT_EQ(lesson["successPercentage"], 100);
    EXPECT_EQ(lesson["mastered"], true);
    EXPECT_EQ(standing(), lessonTwo);
    // The week's exercises beside the lesson's are its single notes too: never more than all of them.
    EXPECT_EQ(teacher.call("GET", classPath + "/students").parsed()["students"][0]["exercisesLast7Days"], 10);
}

// A database of the version before melodies, with results in it, keeps every count when it
// migrates; from then on single notes count as before and melodies as melodies.
TEST_F(ServerTest, TheMelodyMigrationKeepsAnOlderDatabasesResults) {
    const int oldPort = port();
    ApiClient older = signedIn("Vera");
    for (bool right : {true, true, false}) ASSERT_EQ(older.postResult(result({{"correct", right}})).status, 201);
    ASSERT_EQ(older.postResult(result({{"note", "La"}})).status, 201);
    const json summaryBefore = older.summary();
    const json statsBefore = stats(older);
    server->stop();
    // The schema of the version before, its rows kept, as the older server left it.
    undoMelodySchema();
    EXPECT_EQ(querySql(onSqlite() ? "SELECT count(*) FROM pragma_table_info('results') WHERE name = 'notes'"
                                  : "SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = 'results' AND column_name = 'notes'"),
              "0");
    server->start(oldPort);
    EXPECT_EQ(older.summary(), summaryBefore);
    EXPECT_EQ(stats(older), statsBefore);

    ASSERT_EQ(older.postResult(result({{"note", "La"}, {"correct", false}})).status, 201);
    ASSERT_EQ(older.postResult(melody({"Do", "La"}, {true, false})).status, 201);
    const json lesson = older.summary()["summaryByLesson"][0];
    EXPECT_EQ(lesson["exercises"], 5);
    EXPECT_EQ(lesson["successPercentage"], 60);
    const json byDegree = stats(older)["byDegree"];
    EXPECT_EQ(degreeOf(byDegree, "major", "Do"), json({4, 3}));
    EXPECT_EQ(degreeOf(byDegree, "major", "La"), json({3, 1}));
    EXPECT_EQ(stats(older)["melodies"][0]["exercises"], 1);
}

}  // namespace
}  // namespace pimlow::test

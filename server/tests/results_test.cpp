// Exercise results: what is accepted, and the summary the progress page and the lesson locks read.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

const char* const kModes[] = {"major", "minor", "dominant7", "diminished", "augmented"};  // levels 1 to 5
const char* const kNotes[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
const char* const kKeys[] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

int exercisesStored(const json& summary) {
    int total = 0;
    for (const auto& entry : summary["summaryByMode"]) total += entry["exercises"].get<int>();
    return total;
}

TEST_F(ServerTest, ResultRefusalsNameTheField) {
    ApiClient client = signedIn("Anna");
    const json missing = json::value_t::discarded;  // the field left out
    const std::pair<const char*, std::vector<json>> cases[] = {
        {"level", {0, 6, "1", 1.5, nullptr, missing}},
        {"lesson", {0, 7, missing}},
        {"note", {"Ti", "do", 1, missing}},
        {"correct", {"true", 1, missing}},
        {"timedOut", {0, nullptr, missing}},
        {"attempts", {-1, 1001, 2.5, "1", missing}},
        {"responseTimeMs", {-1, 3600001, "100", 1.5}},
        {"octaves", {1, "2", "ALL", missing}},
        {"key", {"H", "c", json::array({"C"}), missing}},
        {"mode", {"Major", "lydian", missing}},
    };
    for (const auto& [field, values] : cases) {
        for (const json& value : values) {
            json body = result();
            if (value.is_discarded()) {
                body.erase(field);
            } else {
                body[field] = value;
            }
            SCOPED_TRACE(body.dump());
            Reply reply = client.postResult(body);
            EXPECT_EQ(reply.status, 400);
            EXPECT_NE(reply.error().find(field), std::string::npos) << reply.body;
        }
    }
    for (const char* body : {"[]", "\"result\"", "17", "null", "{}"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(client.callText("POST", "/api/results", body).status, 400);
    }
    EXPECT_EQ(exercisesStored(client.summary()), 0) << "a refused result must not be stored";
}

TEST_F(ServerTest, ResultsAcceptTheWholeWireForm) {
    ApiClient client = signedIn("Anna");
    std::vector<json> accepted = {
        result({{"responseTimeMs", nullptr}}),  // the note had not played yet: no time
        result({{"attempts", 0}, {"timedOut", true}, {"correct", false}}),
        result({{"attempts", 1000}, {"responseTimeMs", 0}}),
        result({{"responseTimeMs", 3600000}, {"level", 5}, {"lesson", 6}}),
    };
    for (const char* octaves : {"1", "3", "5", "all"}) accepted.push_back(result({{"octaves", octaves}}));
    for (const char* note : kNotes) accepted.push_back(result({{"note", note}}));
    for (const char* key : kKeys) accepted.push_back(result({{"key", key}}));
    for (const char* mode : kModes) accepted.push_back(result({{"mode", mode}}));
    for (const json& body : accepted) {
        SCOPED_TRACE(body.dump());
        Reply reply = client.postResult(body);
        EXPECT_EQ(reply.status / 100, 2) << reply.body;
    }
    EXPECT_EQ(exercisesStored(client.summary()), static_cast<int>(accepted.size()));
}

// Milliseconds since the epoch of an ISO 8601 UTC time with milliseconds, or -1.
long long parseIsoUtc(const std::string& text) {
    std::smatch m;
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{3})Z)");
    if (!std::regex_match(text, m, form)) return -1;
    std::tm tm{};
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    return static_cast<long long>(timegm(&tm)) * 1000 + std::stoi(m[7]);
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(ServerTest, SummaryCountsRatesAndTimes) {
    ApiClient client = signedIn("Anna");
    ApiClient other = signedIn("Ben");
    ASSERT_EQ(other.postResult(result({{"correct", false}})).status, 201);

    // Posted out of order on purpose: the lists come sorted whatever the order of arrival.
    const std::vector<json> posted = {
        result({{"level", 1}, {"mode", "major"}, {"lesson", 2}, {"key", "D"}, {"responseTimeMs", 901}}),
        result({{"level", 1}, {"mode", "major"}, {"lesson", 1}, {"key", "C"}, {"responseTimeMs", 1000}}),
        // Right only at the second try: an error, or guessing through retries would count as mastery.
        result(
            {{"level", 1}, {"mode", "major"}, {"lesson", 1}, {"key", "C"}, {"attempts", 2}, {"responseTimeMs", 1001}}),
        result({{"level", 2},
                {"mode", "minor"},
                {"lesson", 3},
                {"key", "A"},
                {"correct", false},
                {"timedOut", true},
                {"attempts", 0},
                {"responseTimeMs", nullptr}}),
        result(
            {{"level", 1}, {"mode", "major"}, {"lesson", 1}, {"key", "G"}, {"note", "Sol"}, {"responseTimeMs", 1001}}),
        result({{"level", 2},
                {"mode", "minor"},
                {"lesson", 1},
                {"key", "Eb"},
                {"octaves", "all"},
                {"responseTimeMs", nullptr}}),
    };
    const long long before = nowMs();
    for (const json& body : posted) ASSERT_EQ(client.postResult(body).status, 201);
    const long long after = nowMs();
    const json summary = client.summary();

    EXPECT_EQ(summary["summary"],
              (json::array({{{"level", 1}, {"successPercentage", 75}}, {{"level", 2}, {"successPercentage", 50}}})));
    // Means are rounded, not cut: (901 + 1000 + 1001 + 1001) / 4 = 975.75.
    EXPECT_EQ(summary["summaryByMode"],
              (json::array(
                  {{{"mode", "major"}, {"exercises", 4}, {"successPercentage", 75}, {"avgResponseTimeMs", 976}},
                   {{"mode", "minor"}, {"exercises", 2}, {"successPercentage", 50}, {"avgResponseTimeMs", nullptr}}})));
    // Major lesson 1: 2 of 3 is 66%, not 67%; its times average 1000.67; its key is the latest one.
    const json byLesson = json::array({
        {{"mode", "major"},
         {"lesson", 1},
         {"key", "G"},
         {"exercises", 3},
         {"successPercentage", 66},
         {"avgResponseTimeMs", 1001},
         {"mastered", false}},
        {{"mode", "major"},
         {"lesson", 2},
         {"key", "D"},
         {"exercises", 1},
         {"successPercentage", 100},
         {"avgResponseTimeMs", 901},
         {"mastered", true}},  // 100% over its only exercise
        {{"mode", "minor"},
         {"lesson", 1},
         {"key", "Eb"},
         {"exercises", 1},
         {"successPercentage", 100},
         {"avgResponseTimeMs", nullptr},
         {"mastered", true}},
        {{"mode", "minor"},
         {"lesson", 3},
         {"key", "A"},
         {"exercises", 1},
         {"successPercentage", 0},
         {"avgResponseTimeMs", nullptr},
         {"mastered", false}},
    });
    EXPECT_EQ(summary["summaryByLesson"], byLesson);

    const json& recent = summary["recent"];
    ASSERT_EQ(recent.size(), posted.size());
    long long previousTime = after + 1000;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const json& entry = recent[i];
        const json& sent = posted[posted.size() - 1 - i];  // newest first
        SCOPED_TRACE(entry.dump());
        for (const char* field : {"level", "note", "key", "mode", "octaves", "correct", "timedOut"}) {
            EXPECT_EQ(entry[field], sent[field]) << field;
        }
        ASSERT_TRUE(entry.contains("id"));
        ids.push_back(entry["id"].dump());
        const long long at = parseIsoUtc(entry["createdAt"].get<std::string>());
        ASSERT_NE(at, -1) << "createdAt must be ISO 8601 in UTC with milliseconds";
        // The server stamps with the same clock; a second either way allows for clock steps.
        EXPECT_GE(at, before - 1000);
        EXPECT_LE(at, previousTime);
        previousTime = at;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "ids must differ";

    const json otherSummary = other.summary();
    EXPECT_EQ(otherSummary["recent"].size(), 1u);
    EXPECT_EQ(exercisesStored(otherSummary), 1);
}

TEST_F(ServerTest, SummaryOfNoResultsIsFourEmptyLists) {
    ApiClient client = signedIn("Anna");
    EXPECT_EQ(client.summary(), (json{{"summary", json::array()},
                                      {"summaryByMode", json::array()},
                                      {"summaryByLesson", json::array()},
                                      {"recent", json::array()}}));
}

TEST_F(ServerTest, RecentHoldsTheLatestFiftyNewestFirst) {
    ApiClient client = signedIn("Anna", true);
    const int count = 57;
    // Note and key together tell the results apart.
    auto nth = [](int i) { return result({{"note", kNotes[i % 8]}, {"key", kKeys[i / 8]}}); };
    for (int i = 0; i < count; ++i) ASSERT_EQ(client.postResult(nth(i)).status, 201);
    const json summary = client.summary();
    const json& recent = summary["recent"];
    ASSERT_EQ(recent.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        const json expected = nth(count - 1 - i);
        EXPECT_EQ(recent[static_cast<std::size_t>(i)]["note"], expected["note"]) << i;
        EXPECT_EQ(recent[static_cast<std::size_t>(i)]["key"], expected["key"]) << i;
    }
    EXPECT_EQ(exercisesStored(summary), count);
}

// The mastery rule itself is the core's, tested there. What the server adds: each result's success
// as stored ('r' and 't' are errors), each lesson's window read from its own results, newest
// first and as deep as the rule needs, and the lifetime totals. Each case is one lesson's
// history, oldest first: 'o' right at the first try, 'x' wrong, 'r' right after a retry, 't' timed
// out. The histories are posted interleaved, so that any window taken over the user's results
// instead of the lesson's would show.
TEST_F(ServerTest, MasteryFollowsLifetimeRateAndRecentRuns) {
    struct Case {
        const char* name;
        std::string history;
        bool mastered;
        int percentage;
    };
    auto o = [](std::size_t n) { return std::string(n, 'o'); };
    const std::vector<Case> cases = {
        {"last ten right after a poor start", std::string(20, 'x') + o(10), true, 100},
        {"ten right, then two errors", o(10) + "xx", false, 83},
        {"a right answer after a retry breaks the run", o(5) + "r" + o(4), false, 90},
        {"a time-out in the last 15", o(13) + "t" + o(1), true, 93},
        {"two errors in the last 20", o(9) + "r" + o(8) + "x" + o(1), true, 90},
        {"lifetime 95% while every window has too many errors", o(57) + "xtr", true, 95},
    };
    ASSERT_LE(cases.size(), 30u);
    ApiClient client = signedIn("Anna", true);
    std::size_t longest = 0;
    for (const Case& c : cases) longest = std::max(longest, c.history.size());
    for (std::size_t step = 0; step < longest; ++step) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string& history = cases[i].history;
            if (step >= history.size()) continue;
            const int level = static_cast<int>(i % 5) + 1;
            json body =
                result({{"level", level}, {"mode", kModes[level - 1]}, {"lesson", static_cast<int>(i / 5) + 1}});
            switch (history[step]) {
                case 'x': body.update({{"correct", false}}); break;
                case 'r': body.update({{"attempts", 3}}); break;
                case 't': body.update({{"correct", false}, {"timedOut", true}, {"attempts", 0}}); break;
                default: break;
            }
            ASSERT_EQ(client.postResult(body).status, 201);
        }
    }
    const json summary = client.summary();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int level = static_cast<int>(i % 5) + 1;
        const int lesson = static_cast<int>(i / 5) + 1;
        const json* found = nullptr;
        for (const auto& entry : summary["summaryByLesson"]) {
            if (entry["mode"] == kModes[level - 1] && entry["lesson"] == lesson) found = &entry;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ((*found)["exercises"], cases[i].history.size());
        EXPECT_EQ((*found)["mastered"], cases[i].mastered);
        EXPECT_EQ((*found)["successPercentage"], cases[i].percentage);
    }
    // Level order, then lesson order.
    std::vector<std::pair<int, int>> order;
    for (const auto& entry : summary["summaryByLesson"]) {
        int level = 0;
        for (int l = 1; l <= 5; ++l) {
            if (entry["mode"] == kModes[l - 1]) level = l;
        }
        order.emplace_back(level, entry["lesson"].get<int>());
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), cases.size());
}

// What every count of a user's results says: the summary's, the recent list's and the charts'.
struct Counted {
    int summary;
    std::size_t recent;
    int daily;
    int byDegree;
    bool operator==(const Counted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counted& c) {
    return out << "{summary " << c.summary << ", recent " << c.recent << ", daily " << c.daily << ", byDegree "
               << c.byDegree << "}";
}

Counted countsOf(ApiClient& client) {
    const json stats = client.call("GET", "/api/results/stats?tzOffsetMinutes=0").parsed();
    auto sum = [](const json& rows) {
        int total = 0;
        for (const auto& row : rows) total += row["exercises"].get<int>();
        return total;
    };
    const json summary = client.summary();
    return {exercisesStored(summary), summary["recent"].size(), sum(stats["daily"]), sum(stats["byDegree"])};
}

// A client that did not hear the answer sends the same result again under the same id: it is
// stored once, counted once everywhere, and answered as the first time.
TEST_F(ServerTest, AResultSentAgainUnderItsIdIsStoredOnce) {
    ApiClient client = signedIn("Anna");
    const std::string id = "3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b";
    const Reply first = client.postResult(result({{"id", id}, {"note", "Sol"}}));
    ASSERT_EQ(first.status, 201) << first.body;
    for (const std::string& again : {id, id, std::string("3F2B8C1E-9D4A-4E6F-8B7C-2A1D0E9F8C7B")}) {
        SCOPED_TRACE(again);
        const Reply reply = client.postResult(result({{"id", again}, {"note", "Sol"}}));
        EXPECT_EQ(reply.status, first.status);
        EXPECT_EQ(reply.body, first.body);
    }
    EXPECT_EQ(countsOf(client), (Counted{1, 1, 1, 1}));

    // Other ids, and results of clients that send none (or null), are each stored.
    ASSERT_EQ(client.postResult(result({{"id", "00000000-0000-4000-8000-000000000001"}})).status, 201);
    ASSERT_EQ(client.postResult(result()).status, 201);
    ASSERT_EQ(client.postResult(result()).status, 201);
    json nullId = result();
    nullId["id"] = nullptr;
    ASSERT_EQ(client.postResult(nullId).status, 201);
    EXPECT_EQ(countsOf(client), (Counted{5, 5, 5, 5}));

    // An id is the user's own: the same one from another account is that account's result.
    ApiClient other = signedIn("Olga");
    ASSERT_EQ(other.postResult(result({{"id", id}})).status, 201);
    EXPECT_EQ(countsOf(other), (Counted{1, 1, 1, 1}));
    EXPECT_EQ(countsOf(client), (Counted{5, 5, 5, 5}));
}

// Several connections sending one result at once store it once.
TEST_F(ServerTest, OneIdSentFromSeveralConnectionsAtOnceIsStoredOnce) {
    ApiClient client = signedIn("Anna");
    std::vector<std::thread> senders;
    std::vector<int> statuses(6, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        senders.emplace_back([&, i] {
            ApiClient sender(port());
            sender.cookie = client.cookie;
            statuses[i] = sender.postResult(result({{"id", "9b2e4d6f-1a3c-4e5f-8a7b-6c5d4e3f2a1b"}})).status;
        });
    }
    for (auto& sender : senders) sender.join();
    for (int status : statuses) EXPECT_EQ(status, 201);
    EXPECT_EQ(countsOf(client), (Counted{1, 1, 1, 1}));
}

TEST_F(ServerTest, AResultIdMustBeAUuid) {
    ApiClient client = signedIn("Anna");
    const json ids[] = {
        "",
        "not an id",
        "3f2b8c1e9d4a4e6f8b7c2a1d0e9f8c7b",
        "{3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b}",
        "urn:uuid:3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b",
        "3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7g",
        "3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b ",
        " 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b",
        "3f2b8c1e-9d4a-4e6f-8b7c2-a1d0e9f8c7b",
        "3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b",
        42,
        true,
        json::array({"3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b"}),
        json::object(),
    };
    for (const json& id : ids) {
        SCOPED_TRACE(id.dump());
        const Reply reply = client.postResult(result({{"id", id}}));
        EXPECT_EQ(reply.status, 400);
        EXPECT_NE(reply.error().find("id must be a UUID"), std::string::npos) << reply.body;
    }
    EXPECT_EQ(exercisesStored(client.summary()), 0);
}

// The threat: a window that still shows one account while its cookie is another's (someone signed
// in in another window) storing its results there. A result names its account and is stored only
// under it; older clients, which name none, are stored under the session's as before.
TEST_F(ServerTest, AResultIsStoredOnlyUnderTheAccountItNames) {
    ApiClient anna = signedIn("Anna");
    ApiClient bob = signedIn("Bob");
    struct Case {
        const char* what;
        json account;  // null: not sent
        int status;
        const char* code;  // the interface's text for the refusal
    };
    const Case cases[] = {
        {"another account's result", "Anna", 409, "serverErrorResultAccount"},
        {"a name that differs in case only", "bob", 409, "serverErrorResultAccount"},
        {"the session's own", "Bob", 201, ""},
        {"an older client's, naming none", nullptr, 201, ""},
        {"not a name", 7, 400, "serverErrorResultAccountField"},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json body = result();
        if (!c.account.is_null()) body["account"] = c.account;
        const Reply reply = bob.postResult(body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        stored += reply.status == 201;
        if (c.status == 409) {
            EXPECT_EQ(reply.error(), "This result belongs to another account");
        }
        if (reply.status >= 400) {
            EXPECT_EQ(reply.parsed()["code"], c.code) << reply.body;
        }
        EXPECT_EQ(exercisesStored(bob.summary()), stored);
    }
    EXPECT_EQ(exercisesStored(anna.summary()), 0);
}

// The threat: one account growing the data without bound. Far above anyone's pace, an account's
// results wait for the minute to pass; nobody else's do.
TEST_F(ServerTest, AnAccountStoresAtMostSixHundredResultsAMinute) {
    ApiClient anna = signedIn("Anna");
    ApiClient bob = signedIn("Bob");
    ASSERT_EQ(anna.postResult(result()).status, 201);
    // 599 more, written straight into the store, as only a flood could otherwise do.
    const std::string nowMs = std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    execSql(
        "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, octaves, key, "
        "mode, success) SELECT user_id, " +
        nowMs +
        ", level, lesson, note, correct, timed_out, attempts, octaves, "
        "key, mode, success FROM results CROSS JOIN (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
        "n WHERE i < 599) SELECT i FROM n) AS copies");
    ASSERT_EQ(exercisesStored(anna.summary()), 600);

    const Reply refused = anna.postResult(result());
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_EQ(refused.parsed()["code"], "serverErrorResultRate");
    const int wait = std::stoi(refused.header("Retry-After"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    EXPECT_EQ(exercisesStored(anna.summary()), 600);
    EXPECT_EQ(bob.postResult(result()).status, 201);

    // A minute later.
    execSql("UPDATE results SET created_at = created_at - 61000");
    EXPECT_EQ(anna.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(anna.summary()), 601);
}

}  // namespace
}  // namespace pimlow::test

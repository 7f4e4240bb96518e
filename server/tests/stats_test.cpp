// GET "/api/results/stats": the counts behind the progress page's charts, per local day and per
// scale degree.
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// Wall-clock milliseconds since the epoch, the same unit as created_at, which
// StatsOfTheLastDaysOnly shifts by multiples of 86,400,000.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The local calendar date of an instant, worked out by the C library rather than the server's code.
std::string localDate(std::int64_t ms, int offsetMinutes) {
    // The offset is added before gmtime_r, so a positive offset lies east of UTC. For example, ms
    // 0 at offset -60 gives -3,600 s, which reads as 1969-12-31.
    std::time_t seconds = static_cast<std::time_t>((ms + std::int64_t{offsetMinutes} * 60'000) / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    // 16 bytes hold "YYYY-MM-DD" and its terminator for any four-digit year.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// The offset goes into the query verbatim, so malformed values reach the server unchanged.
std::string statsPath(const std::string& offset) {
    return "/api/results/stats?tzOffsetMinutes=" + offset;
}

TEST_F(ServerTest, StatsRefusals) {
    ApiClient anonymous(port());
    // Signed out, even the request without the parameter gets 401 rather than 400, so sign-in is
    // checked before the query.
    EXPECT_EQ(anonymous.call("GET", statsPath("60")).status, 401);
    EXPECT_EQ(anonymous.call("GET", "/api/results/stats").status, 401);

    ApiClient client = signedIn("Clara");
    // The accepted offsets below are all multiples of 15 within ±840. Of the refused ones, 7 is
    // not such a multiple and ±855 lies outside that range. The others are malformed, encoded,
    // misnamed or repeated.
    for (const char* target :
         {"/api/results/stats", "/api/results/stats?",
          "/api/results/stats?tzOffsetMinutes=", "/api/results/stats?tzOffsetMinutes=abc",
          "/api/results/stats?tzOffsetMinutes=60.5", "/api/results/stats?tzOffsetMinutes=1e2",
          "/api/results/stats?tzOffsetMinutes=7", "/api/results/stats?tzOffsetMinutes=855",
          "/api/results/stats?tzOffsetMinutes=-855", "/api/results/stats?tzOffsetMinutes=99999999999",
          "/api/results/stats?tzoffsetminutes=60", "/api/results/stats?tzOffsetMinutes=60&tzOffsetMinutes=0",
          "/api/results/stats?tzOffsetMinutes=%2D60", "/api/results/stats?tzOffsetMinutes=%2B60"}) {
        SCOPED_TRACE(target);
        Reply reply = client.call("GET", target);
        EXPECT_EQ(reply.status, 400);
        EXPECT_NE(reply.error().find("tzOffsetMinutes"), std::string::npos) << reply.body;
    }
    for (const char* offset : {"0", "-0", "60", "-300", "330", "345", "840", "-840"}) {
        EXPECT_EQ(client.call("GET", statsPath(offset)).status, 200) << offset;
    }
    // POST gets 405, not 404: the path is known, but only for GET.
    EXPECT_EQ(client.call("POST", statsPath("0")).status, 405);
}

TEST_F(ServerTest, StatsOfANewAccountAreEmpty) {
    ApiClient client = signedIn("Dora");
    Reply reply = client.call("GET", statsPath("60"));
    ASSERT_EQ(reply.status, 200);
    // An empty account still gets both keys, each with an empty array.
    EXPECT_EQ(reply.parsed(), json::parse(R"({"daily": [], "byDegree": []})"));
}

// The results are stored at the server's clock; every offset east and west of UTC sees them on its
// own local date, so the table crosses a day boundary wherever "now" falls.
TEST_F(ServerTest, StatsCountPerLocalDayAcrossADayBoundary) {
    ApiClient client = signedIn("Emma");
    ApiClient other = signedIn("Olga");
    // before and after bracket the posting. An offset at which the two fall on different local
    // dates is skipped, because the results could then straddle midnight.
    const std::int64_t before = nowMs();
    ASSERT_EQ(client.postResult(result({{"note", "Do"}})).status, 201);
    ASSERT_EQ(client.postResult(result({{"note", "Do"}, {"correct", false}, {"attempts", 2}})).status, 201);
    ASSERT_EQ(client.postResult(result({{"note", "Sol"}, {"correct", true}, {"attempts", 2}})).status, 201);
    // By the expected counts, the first Do is a success. The wrong Do and the Sol that was right
    // after 2 attempts are not. That gives major 3 exercises with 1 success. Minor gets 2
    // exercises: the untouched Mi is a success and the timed-out one is not.
    ASSERT_EQ(client.postResult(result({{"level", 2}, {"mode", "minor"}, {"note", "Mi"}})).status, 201);
    ASSERT_EQ(client
                  .postResult(result({{"level", 2},
                                      {"mode", "minor"},
                                      {"note", "Mi"},
                                      {"correct", false},
                                      {"timedOut", true},
                                      {"attempts", 0}}))
                  .status,
              201);
    // Olga's La must not appear in Emma's counts.
    ASSERT_EQ(other.postResult(result({{"note", "La"}})).status, 201);
    const std::int64_t after = nowMs();

    std::vector<std::string> datesSeen;
    // Offsets from -840 to 840 in steps of 15 give 113 requests. Their 28-hour spread always
    // covers at least two local dates.
    for (int offset = -840; offset <= 840; offset += 15) {
        const std::string date = localDate(before, offset);
        if (date != localDate(after, offset)) continue;  // midnight passed while posting at this offset
        // Dates only grow as the offset grows, so comparing with the last entry is enough to keep
        // each date once.
        if (datesSeen.empty() || datesSeen.back() != date) datesSeen.push_back(date);
        SCOPED_TRACE("offset " + std::to_string(offset));
        Reply reply = client.call("GET", statsPath(std::to_string(offset)));
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.parsed()["daily"], json::parse(R"([
          {"date": ")" + date + R"(", "mode": "major", "exercises": 3, "successes": 1},
          {"date": ")" + date + R"(", "mode": "minor", "exercises": 2, "successes": 1}
        ])"));
    }
    EXPECT_GE(datesSeen.size(), 2u) << "offsets from -14 h to +14 h span more than one date";

    EXPECT_EQ(client.call("GET", statsPath("0")).parsed()["byDegree"], json::parse(R"([
      {"mode": "major", "note": "Do", "exercises": 2, "successes": 1},
      {"mode": "major", "note": "Sol", "exercises": 1, "successes": 0},
      {"mode": "minor", "note": "Mi", "exercises": 2, "successes": 1}
    ])"));
}

// `days` narrows both lists to the last days; the practice screen asks for 90 days of per-degree
// counts. Results 89 days old count, 90 days old do not; without `days` every result counts.
TEST_F(ServerTest, StatsOfTheLastDaysOnly) {
    ApiClient client = signedIn("Fiona");
    // Each pair is a note and how many days ago it is to be dated. Every result is wrong, so every
    // success count stays 0.
    const std::vector<std::pair<const char*, int>> posted = {{"Re", 120}, {"Re", 90}, {"Re", 89}, {"Mi", 0}, {"Re", 0}};
    for (const auto& [note, daysAgo] : posted) {
        ASSERT_EQ(client.postResult(result({{"note", note}, {"correct", false}})).status, 201);
    }
    const int oldPort = port();
    // The server is stopped while the rows are edited. It is restarted on oldPort, so the client
    // keeps its port and cookie.
    server->stop();
    // Oldest first, as the server's clock would have stored them.
    for (std::size_t i = 0; i < posted.size(); ++i) {
        // Ids 1 to 5 follow the posting order in the fresh database. For example, 89 days moves
        // created_at back 7,689,600,000 ms.
        execSql("UPDATE results SET created_at = created_at - " +
                std::to_string(static_cast<std::int64_t>(posted[i].second) * 86'400'000) +
                " WHERE id = " + std::to_string(i + 1));
    }
    server->start(oldPort);

    for (const char* offset : {"0", "-600", "840"}) {
        SCOPED_TRACE(offset);
        const std::string path = statsPath(offset);
        // With days=90, the Re from 89 days ago and both results from today count. The ones from
        // 90 and 120 days ago do not. That gives Re 2 and Mi 1.
        EXPECT_EQ(client.call("GET", path + "&days=90").parsed()["byDegree"], json::parse(R"([
          {"mode": "major", "note": "Re", "exercises": 2, "successes": 0},
          {"mode": "major", "note": "Mi", "exercises": 1, "successes": 0}
        ])"));
        EXPECT_EQ(client.call("GET", path + "&days=1").parsed()["byDegree"], json::parse(R"([
          {"mode": "major", "note": "Re", "exercises": 1, "successes": 0},
          {"mode": "major", "note": "Mi", "exercises": 1, "successes": 0}
        ])"));
        EXPECT_EQ(client.call("GET", path).parsed()["byDegree"], json::parse(R"([
          {"mode": "major", "note": "Re", "exercises": 4, "successes": 0},
          {"mode": "major", "note": "Mi", "exercises": 1, "successes": 0}
        ])"));
        // A year is what the charts see anyway.
        EXPECT_EQ(client.call("GET", path + "&days=365").parsed(), client.call("GET", path).parsed());
    }
    // Another account's results never count.
    EXPECT_EQ(signedIn("Gina").call("GET", statsPath("0") + "&days=90").parsed()["byDegree"], json::array());
}

TEST_F(ServerTest, StatsRefuseADaysValueOutsideTheYear) {
    ApiClient client = signedIn("Hana");
    // Refused values include zero, values past 365, signs, non-digits, decimals, exponents, a
    // trailing encoded space and a repeated parameter. Each gets the same message.
    for (const char* days : {"0", "366", "-1", "", "abc", "90.0", "1e2", "090%20", "9999", "90&days=90"}) {
        SCOPED_TRACE(days);
        Reply reply = client.call("GET", statsPath("0") + "&days=" + days);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.error(), "days must be a whole number from 1 to 365");
    }
    // "days" without '=' is also refused, though its message is not checked.
    EXPECT_EQ(client.call("GET", statsPath("0") + "&days").status, 400);
    // "007" shows that leading zeros are accepted.
    for (const char* days : {"1", "90", "365", "007"})
        EXPECT_EQ(client.call("GET", statsPath("0") + "&days=" + days).status, 200) << days;
}

}  // namespace
}  // namespace pimlow::test

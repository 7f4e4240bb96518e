// What the log tells whoever runs the server: a line per request (never its query nor its cookies),
// and each failed log-in with the name tried and where it came from, in lines a client cannot forge.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// Splits on newlines with getline; a last line without a newline still counts.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Matches by ending so that the leading field of each line, before the level, need not be known.
bool hasLineEndingWith(const std::vector<std::string>& all, const std::string& end) {
    for (const auto& line : all) {
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
}

TEST_F(ServerTest, EachRequestIsOneLineWithoutItsQueryOrCookies) {
    ApiClient anna = signedIn("Anna");
    const std::string token = anna.cookie.substr(anna.cookie.find('=') + 1);
    ASSERT_EQ(anna.call("GET", "/api/results/stats?tzOffsetMinutes=0&note=query-secret-41f").status, 200);
    ASSERT_EQ(anna.postResult(result()).status, 201);
    ASSERT_EQ(anna.call("GET", "/api/nothing-here").status, 404);
    // A 20000-byte header draws 431 and must still log one line, with dashes for method and path.
    RawReply tooLarge = sendRaw(port(), "GET", "/", {"X-Filler: " + std::string(20000, 'x')});
    ASSERT_EQ(tooLarge.status, 431);

    const std::string log = server->log();
    const auto all = lines(log);
    // Captures method, path and status after the "info" level and requires a duration with one
    // decimal, so "... info GET /api/results/stats 200 3.1 ms" yields "GET /api/results/stats
    // 200"; the path holds no query.
    const std::regex requestLine(R"(\S+ info (\S+) (\S+) (\d{3}) \d+\.\d ms)");
    std::vector<std::string> requests;
    for (const auto& line : all) {
        std::smatch match;
        if (std::regex_match(line, match, requestLine))
            requests.push_back(match[1].str() + " " + match[2].str() + " " + match[3].str());
    }
    const std::vector<std::string> expected = {
        "POST /api/auth/register 201",
        "GET /api/results/stats 200",
        "POST /api/results 201",
        "GET /api/nothing-here 404",
        "- - 431",
    };
    EXPECT_EQ(requests, expected) << log;
    EXPECT_EQ(log.find("query-secret-41f"), std::string::npos) << log;
    // token is the cookie's value after '='; neither it nor the password may appear anywhere in
    // the log.
    EXPECT_EQ(log.find(token), std::string::npos) << "the session cookie was logged";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
}

// The client is named as the throttles count it: X-Forwarded-For only from a proxy in TRUSTED_PROXIES,
// never from anyone else. A name made to look like a line of its own stays inside its quotes.
TEST_F(ServerTest, AFailedLogInNamesTheNameAndTheClient) {
    ApiClient carol = signedIn("Carol");
    const std::string wrong = json{{"username", "carol"}, {"password", "wrong password"}}.dump();
    RawReply refused = sendRaw(port(), "POST", "/api/auth/login",
                               {"Content-Type: application/json", "X-Forwarded-For: 203.0.113.9"}, wrong);
    ASSERT_EQ(refused.status, 401) << refused.body;
    ApiClient mallory(port());
    ASSERT_EQ(mallory.logIn("mallory\n2030-01-01T00:00:00.000 info stopped", "wrong password").status, 401);
    ASSERT_EQ(carol.logIn("Carol", kPassword).status, 200);

    const std::string log = server->log();
    const auto all = lines(log);
    EXPECT_TRUE(hasLineEndingWith(all, " warning failed log-in for \"carol\" from 127.0.0.1")) << log;
    EXPECT_TRUE(hasLineEndingWith(
        all, " warning failed log-in for \"mallory\\u000a2030-01-01T00:00:00.000 info stopped\" from 127.0.0.1"))
        << log;
    for (const auto& line : all) EXPECT_NE(line.rfind("2030-", 0), 0u) << "a forged line: " << line;
    EXPECT_EQ(log.find("wrong password"), std::string::npos) << log;
    // Only carol's and mallory's attempts count; the right log-in afterwards adds no line.
    std::size_t failures = 0;
    for (const auto& line : all) failures += line.find("failed log-in") != std::string::npos;
    EXPECT_EQ(failures, 2u) << "a right password is no failure:\n" << log;

    server->stop();
    server->setEnvironment("TRUSTED_PROXIES", "127.0.0.1");
    server->start();
    refused = sendRaw(port(), "POST", "/api/auth/login",
                      {"Content-Type: application/json", "X-Forwarded-For: 198.51.100.4, 203.0.113.9"}, wrong);
    ASSERT_EQ(refused.status, 401) << refused.body;
    EXPECT_TRUE(hasLineEndingWith(lines(server->log()), " warning failed log-in for \"carol\" from 203.0.113.9"))
        << server->log();
}

}  // namespace
}  // namespace pimlow::test

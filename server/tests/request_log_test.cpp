#include "http/request_log.h"

#include <gtest/gtest.h>

#include <string>

namespace pimlow::server {
namespace {

using std::chrono::microseconds;

// The line shows the path and never the query, which may carry what a link should not spread; a
// client's bytes cannot start a line of their own.
TEST(RequestLog, OneLinePerRequestWithoutTheQuery) {
    struct Case {
        const char* method;
        std::string target;
        int status;
        long long micros;
        std::string line;
    };
    const Case cases[] = {
        {"GET", "/api/results", 200, 1400, "GET /api/results 200 1.4 ms"},
        {"GET", "/api/results/stats?tzOffsetMinutes=60&token=s3cret", 200, 250, "GET /api/results/stats 200 0.2 ms"},
        {"GET", "/?next=%2Fsecret#frag", 200, 0, "GET / 200 0.0 ms"},
        {"GET", "/page#fragment", 200, 0, "GET /page 200 0.0 ms"},
        {"POST", "/api/auth/login", 401, 123456, "POST /api/auth/login 401 123.5 ms"},
        {"GET", "/a\nb\r\x1b[31m", 404, 0, "GET /a\\x0ab\\x0d\\x1b[31m 404 0.0 ms"},
        {"GET", "/caf\xc3\xa9\\x", 404, 0, "GET /caf\\xc3\\xa9\\x5cx 404 0.0 ms"},
        {"", "", 431, 0, "- - 431 0.0 ms"},
        {"GET", "?only=query", 400, 0, "GET - 400 0.0 ms"},
        {"GET", "/" + std::string(300, 'a'), 404, 0, "GET /" + std::string(199, 'a') + "... 404 0.0 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(requestLogLine(c.method, c.target, c.status, microseconds(c.micros)), c.line);
    }
}

TEST(RequestLog, NamesAreQuotedWholeCharactersAndNoControls) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string quoted;
    };
    const Case cases[] = {
        {"alice", 64, "\"alice\""},
        {"Zoë", 64, "\"Zoë\""},
        {"say \"hi\" \\o/", 64, "\"say \\\"hi\\\" \\\\o/\""},
        {"mallory\n2026-01-01T00:00:00.000 info forged", 64, "\"mallory\\u000a2026-01-01T00:00:00.000 info forged\""},
        {"bell\x07 del\x7f", 64, "\"bell\\u0007 del\\u007f\""},
        {"csi\xc2\x9b"
         "31m",
         64, "\"csi\\u009b31m\""},
        {"abcdef", 4, "\"abcd...\""},
        // Cut before a character that would not fit whole (é is two bytes).
        {"abcé", 4, "\"abc...\""},
        {"日本語", 7, "\"日本...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quotedForLog(c.text, c.maxBytes), c.quoted);
    }
    EXPECT_EQ(printableForLog("203.0.113.9, 10.0.0.1", 128), "203.0.113.9, 10.0.0.1");
    EXPECT_EQ(printableForLog("1.2.3.4\tx", 5), "1.2.3...");
}

}  // namespace
}  // namespace pimlow::server

/*
 * Tests the session cookie helpers. sessionTokens gathers the value of every pimlow_session cookie
 * across all Cookie headers of a request. removedSessionCookies builds expiring Set-Cookie values,
 * one for each path the cookie could sit under for a request target. sessionCookie builds the
 * cookie that opens a session.
 */
#include "http/session_cookie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

TEST(SessionCookie, EveryValueOfTheSessionCookieIsRead) {
    struct Case {
        std::vector<std::string> cookieHeaders;
        std::vector<std::string> tokens;
    };
    // Names match exactly and case-sensitively, while stray semicolons and spaces around pairs are
    // skipped. An empty value still counts as a token, and repeated cookies keep their order.
    const Case cases[] = {
        {{}, {}},
        {{"pimlow_session=abc"}, {"abc"}},
        {{"other=1; pimlow_session=abc; more=2"}, {"abc"}},
        {{"pimlow_session=abc;pimlow_session=def"}, {"abc", "def"}},
        {{"pimlow_session=abc", "pimlow_session=def"}, {"abc", "def"}},
        {{"pimlow_session="}, {""}},
        {{"xpimlow_session=abc; pimlow_sessionx=def"}, {}},
        {{"PIMLOW_SESSION=abc"}, {}},  // cookie names are case-sensitive
        {{";;; pimlow_session = abc ;"}, {"abc"}},
    };
    for (const Case& c : cases) {
        HttpRequest req;
        std::string shown;
        for (const auto& header : c.cookieHeaders) {
            req.headers.emplace_back("Cookie", header);
            shown += "[" + header + "]";
        }
        // Added in every case, so a token read from any header other than Cookie would show.
        req.headers.emplace_back("X-Other", "pimlow_session=no");
        SCOPED_TRACE(shown);
        EXPECT_EQ(sessionTokens(req), c.tokens);
    }
}

TEST(SessionCookie, RemovalsCoverEveryPathACookieCouldHave) {
    // Returns only the paths, after checking that each value clears the cookie and expires it at
    // once.
    auto paths = [](std::string_view target) {
        std::vector<std::string> out;
        for (const std::string& cookie : removedSessionCookies(target)) {
            EXPECT_EQ(cookie.rfind("pimlow_session=; Path=", 0), 0u) << cookie;
            EXPECT_NE(cookie.find("; Max-Age=0"), std::string::npos) << cookie;
            // 22 is the length of "pimlow_session=; Path=", and the path runs up to the next
            // semicolon.
            out.push_back(cookie.substr(22, cookie.find(';', 22) - 22));
        }
        return out;
    };
    using Paths = std::vector<std::string>;
    EXPECT_EQ(paths("/"), Paths{"/"});
    // The query is dropped before prefixes are taken.
    EXPECT_EQ(paths("/progress?x=1"), (Paths{"/", "/progress"}));
    // Each prefix is listed both without and with its trailing slash, up to the whole path.
    EXPECT_EQ(paths("/api/results"), (Paths{"/", "/api", "/api/", "/api/results"}));
    EXPECT_EQ(paths("/api/results/"), (Paths{"/", "/api", "/api/", "/api/results", "/api/results/"}));
    // What cannot be a cookie's path is never written into a header.
    EXPECT_EQ(paths("/a;b/c"), Paths{"/"});
    EXPECT_EQ(paths("/a\r\nSet-Cookie: x=1"), Paths{"/"});
    EXPECT_EQ(paths("*"), Paths{"/"});
    // A target with many segments and slashes still yields at most 16 removals.
    EXPECT_LE(paths("/" + std::string(200, 'a') + std::string(100, '/')).size(), 16u);
}

TEST(SessionCookie, OpeningCookieIsPrivateToTheSite) {
    // 2592000 seconds is 30 days.
    EXPECT_EQ(sessionCookie("tok"), "pimlow_session=tok; Path=/; HttpOnly; SameSite=Strict; Max-Age=2592000");
}

}  // namespace
}  // namespace pimlow::server

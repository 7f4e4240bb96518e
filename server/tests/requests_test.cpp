// What every request goes through before it reaches an account: the guards against other sites
// and other hosts, the limits on bodies, and the answers for what does not exist.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

bool isJsonError(const RawReply& reply) {
    return reply.header("Content-Type").rfind("application/json", 0) == 0 &&
           json::parse(reply.body, nullptr, false).contains("error");
}

// A page from another site can make the browser send any Host it resolves to 127.0.0.1
// (DNS rebinding): only the server's own address is served.
TEST_F(ServerTest, ForgedHostHeadersAreRefused) {
    const std::string p = std::to_string(port());
    const std::string forged[] = {
        "evil.example",
        "evil.example:" + p,
        "127.0.0.1",
        "localhost",
        "127.0.0.1:" + std::to_string(port() + 1),
        "localhost.evil.example:" + p,
        "127.0.0.1:" + p + ".evil.example",
        "127.0.0.1:" + p + "@evil.example",
        "",
        "[::1]:" + p,
        "0.0.0.0:" + p,
    };
    for (const std::string& host : forged) {
        for (const char* path : {"/", "/assets/index-abc123.js", "/api/auth/session"}) {
            SCOPED_TRACE("Host: " + host + " " + path);
            RawReply reply = sendRaw(port(), "GET", path, {"Host: " + host});
            EXPECT_EQ(reply.status, 403);
            EXPECT_EQ(reply.body.find("Pimlow test page"), std::string::npos);
        }
        SCOPED_TRACE("Host: " + host + " POST");
        EXPECT_EQ(sendRaw(port(), "POST", "/api/auth/login", {"Host: " + host, "Content-Type: application/json"},
                          R"({"username":"a","password":"b"})")
                      .status,
                  403);
    }
    // Without a Host the request is malformed, whatever its version.
    for (const char* version : {"1.0", "1.1"}) {
        SCOPED_TRACE(std::string("no Host, HTTP/") + version);
        RawReply noHost = sendRaw(port(), std::string("GET / HTTP/") + version + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(noHost.status, 400);
        EXPECT_TRUE(isJsonError(noHost));
    }

    for (const std::string& host : {"127.0.0.1:" + p, "localhost:" + p}) {
        SCOPED_TRACE("Host: " + host);
        RawReply reply = sendRaw(port(), "GET", "/api/auth/session", {"Host: " + host});
        EXPECT_EQ(reply.status, 200);
    }
}

TEST_F(ServerTest, ChangesFromAForeignOriginAreRefused) {
    ApiClient client = signedIn("Anna");
    const json settings = {
        {"defaultLevel", 4}, {"iterationsPerLevel", 12}, {"responseTimeSeconds", 9}, {"noteNomenclature", "anglo"}};
    const std::string p = std::to_string(port());
    for (const std::string& origin :
         {std::string("http://evil.example"), std::string("null"), "http://127.0.0.1:" + std::to_string(port() + 1),
          "https://127.0.0.1:" + p, "http://localhost.evil.example:" + p, "http://127.0.0.1:" + p + ".evil.example"}) {
        SCOPED_TRACE("Origin: " + origin);
        const httplib::Headers headers = {{"Origin", origin}};
        EXPECT_EQ(client.callText("POST", "/api/results", result().dump(), headers).status, 403);
        EXPECT_EQ(client.callText("PUT", "/api/settings", settings.dump(), headers).status, 403);
        EXPECT_EQ(client.callText("POST", "/api/auth/logout", "{}", headers).status, 403);
        EXPECT_EQ(client.callText("POST", "/api/auth/login", R"({"username":"Anna","password":"x"})", headers).status,
                  403);
    }
    // Nothing of the refused requests took effect: still signed in, nothing stored.
    EXPECT_EQ(client.call("GET", "/api/auth/session").parsed()["loggedIn"], true);
    EXPECT_EQ(client.summary()["recent"].size(), 0u);
    EXPECT_NE(client.call("GET", "/api/settings").parsed(), settings);

    // The server's own origins pass, and so does a request without any Origin.
    for (const std::string& origin : {"http://127.0.0.1:" + p, "http://localhost:" + p}) {
        SCOPED_TRACE("Origin: " + origin);
        EXPECT_EQ(client.callText("POST", "/api/results", result().dump(), {{"Origin", origin}}).status, 201);
    }
    EXPECT_EQ(client.postResult(result()).status, 201);
    EXPECT_EQ(client.summary()["recent"].size(), 3u);
}

// Behind its proxy a hosted server answers its public name alone, takes changes from its public
// origin alone, and its session cookie is Secure.
TEST_F(PostgresServerTest, AHostedServerAnswersItsPublicOriginAlone) {
    auto hosted = makeServer(dataDir, "hosted.log");
    hosted->setEnvironment("PUBLIC_ORIGIN", "https://Pimlow.Example.org/");
    hosted->start();
    const std::string p = std::to_string(hosted->port());
    struct Case {
        std::string host;
        std::string origin;  // "" sends none
        int status;
    };
    const Case cases[] = {
        {"pimlow.example.org", "https://pimlow.example.org", 201},
        {"Pimlow.Example.org:443", "https://pimlow.example.org", 201},
        {"pimlow.example.org", "", 201},
        {"127.0.0.1:" + p, "", 403},
        {"localhost:" + p, "http://localhost:" + p, 403},
        {"evil.example", "https://pimlow.example.org", 403},
        {"pimlow.example.org:8443", "", 403},
        {"pimlow.example.org.evil.example", "", 403},
        {"pimlow.example.org", "http://pimlow.example.org", 403},
        {"pimlow.example.org", "https://pimlow.example.org:8443", 403},
        {"pimlow.example.org", "https://evil.example", 403},
        {"pimlow.example.org", "http://127.0.0.1:" + p, 403},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("Host: " + c.host + ", Origin: " + c.origin);
        std::vector<std::string> headers = {"Host: " + c.host, "Content-Type: application/json"};
        if (!c.origin.empty()) headers.push_back("Origin: " + c.origin);
        const std::string body = json{{"username", "user " + std::to_string(++made)}, {"password", kPassword}}.dump();
        RawReply reply = sendRaw(hosted->port(), "POST", "/api/auth/register", headers, body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (reply.status != 201) continue;
        const std::string cookie = reply.header("Set-Cookie");
        EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
        RawReply session = sendRaw(hosted->port(), "GET", "/api/auth/session",
                                   {"Host: " + c.host, "Cookie: " + cookie.substr(0, cookie.find(';'))});
        EXPECT_EQ(json::parse(session.body, nullptr, false)["loggedIn"], true) << session.body;
    }
    RawReply loggedOut = sendRaw(hosted->port(), "POST", "/api/auth/logout",
                                 {"Host: pimlow.example.org", "Content-Type: application/json"}, "{}");
    EXPECT_NE(loggedOut.header("Set-Cookie").find("; Secure"), std::string::npos) << loggedOut.head;
    hosted->stop();
}

// Hosted settings that cannot be used stop the server at start, saying which and why; a
// DATABASE_URL is never repeated, since it may carry a password.
TEST_F(ServerTest, HostedSettingsThatCannotBeUsedAreRefusedAtStart) {
    struct Case {
        const char* name;
        const char* value;
        const char* says;
    };
    const Case cases[] = {
        {"PUBLIC_ORIGIN", "http://pimlow.example.org", "PUBLIC_ORIGIN must be an https origin"},
        {"PUBLIC_ORIGIN", "https://pimlow.example.org/app", "PUBLIC_ORIGIN must be an https origin"},
        {"DATABASE_URL", "mysql://pimlow:pw-secret-5d1@db/pimlow", "DATABASE_URL must begin with postgresql://"},
        {"DATABASE_POOL", "0", "DATABASE_POOL must be a number from 1 to 100"},
        {"DATABASE_POOL", "eight", "DATABASE_POOL must be a number from 1 to 100"},
        {"TRUSTED_PROXIES", "proxy.internal", "TRUSTED_PROXIES must be addresses or networks"},
        {"TRUSTED_PROXIES", "10.0.0.0/40", "TRUSTED_PROXIES must be addresses or networks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        auto refused = makeServer(dataDir, "refused.log");
        refused->setEnvironment(c.name, c.value);
        EXPECT_THROW(refused->start(), std::runtime_error);
        const std::string log = refused->log();
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        EXPECT_EQ(log.find("pw-secret-5d1"), std::string::npos) << log;
    }
}

// A hosted server whose DATABASE_URL got lost (a shell reading the settings stops the URL at its
// first unquoted &) would keep a private SQLite file, each instance its own accounts: it refuses to
// start, saying why, and makes no file.
TEST_F(ServerTest, APublicOriginWithoutADatabaseUrlIsRefusedAtStart) {
    const fs::path ownData = root->path() / "half-set-up";
    ServerProcess halfSetUp(ownData, dist.dir, root->path() / "half-set-up.log", secret);
    halfSetUp.setEnvironment("PUBLIC_ORIGIN", "https://pimlow.example.org");
    EXPECT_THROW(halfSetUp.start(), std::runtime_error);
    const std::string log = halfSetUp.log();
    EXPECT_NE(log.find("PUBLIC_ORIGIN is set but DATABASE_URL is not"), std::string::npos) << log;
    EXPECT_NE(log.find("quote it"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(ownData)) << "a private database was made";
}

// A form on another site can post text/plain or urlencoded bodies without asking: changes take JSON only.
TEST_F(ServerTest, ChangesMustCarryJson) {
    ApiClient client = signedIn("Anna");
    const std::string cookie = "Cookie: " + client.cookie;
    struct Case {
        const char* method;
        const char* path;
        const char* contentType;  // "" sends no Content-Type at all
        int status;
    };
    const Case cases[] = {
        {"POST", "/api/results", "text/plain", 415},
        {"POST", "/api/results", "text/plain;charset=UTF-8", 415},
        {"POST", "/api/results", "application/x-www-form-urlencoded", 415},
        {"POST", "/api/results", "multipart/form-data; boundary=x", 415},
        {"POST", "/api/results", "application/jsonp", 415},
        {"POST", "/api/results", "text/plain; application/json", 415},
        {"POST", "/api/results", "", 415},
        {"PUT", "/api/settings", "text/plain", 415},
        {"POST", "/api/auth/logout", "text/plain", 415},
        {"POST", "/api/auth/register", "application/x-www-form-urlencoded", 415},
        {"POST", "/api/results", "application/json", 201},
        {"POST", "/api/results", "application/json; charset=utf-8", 201},
        {"POST", "/api/results", "Application/JSON", 201},
    };
    const std::string body = result().dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " as " + c.contentType);
        std::vector<std::string> headers = {cookie};
        if (*c.contentType != '\0') headers.push_back(std::string("Content-Type: ") + c.contentType);
        const std::string sent =
            std::string(c.path) == "/api/settings"
                ? R"({"defaultLevel":2,"iterationsPerLevel":10,"responseTimeSeconds":10,"noteNomenclature":"latin"})"
                : body;
        RawReply reply = sendRaw(port(), c.method, c.path, headers, sent);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.status >= 400) {
            EXPECT_TRUE(isJsonError(reply)) << reply.head;
        }
    }
    // The refused log-out left the session open, and only the accepted posts were stored.
    EXPECT_EQ(client.call("GET", "/api/auth/session").parsed()["loggedIn"], true);
    EXPECT_EQ(client.summary()["recent"].size(), 3u);
    EXPECT_EQ(client.call("GET", "/api/settings").parsed()["defaultLevel"], 1);
}

TEST_F(ServerTest, BodiesAreLimitedTo64KiB) {
    ApiClient client = signedIn("Anna");
    const std::size_t limit = 64 * 1024;
    auto padded = [](std::size_t size) {
        std::string body = result().dump();
        body.insert(1, size - body.size(), ' ');  // whitespace keeps it valid JSON
        return body;
    };
    Reply atLimit = client.callText("POST", "/api/results", padded(limit));
    EXPECT_EQ(atLimit.status, 201) << atLimit.body;
    for (std::size_t size : {limit + 1, 4 * limit, 20 * limit}) {
        SCOPED_TRACE(size);
        Reply reply = client.callText("POST", "/api/results", padded(size));
        EXPECT_EQ(reply.status, 413);
        EXPECT_FALSE(reply.error().empty()) << reply.body;
    }
    Reply settings = client.callText("PUT", "/api/settings", std::string(limit + 1, ' '));
    EXPECT_EQ(settings.status, 413);
    Reply registered = ApiClient(port()).callText(
        "POST", "/api/auth/register", json{{"username", "Bert"}, {"password", std::string(limit, 'p')}}.dump());
    EXPECT_EQ(registered.status, 413);

    // Sent in chunks, without a length up front: refused rather than read without end.
    std::string chunked;
    const std::string big = padded(2 * limit);
    for (std::size_t at = 0; at < big.size(); at += 4096) {
        const std::string piece = big.substr(at, 4096);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunked += std::string(size) + "\r\n" + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    RawReply reply = sendRaw(port(), "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                                         "\r\nCookie: " + client.cookie +
                                         "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                                         "Connection: close\r\n\r\n" +
                                         chunked);
    EXPECT_TRUE(reply.status == 411 || reply.status == 413) << reply.head;

    EXPECT_EQ(client.summary()["recent"].size(), 1u);
}

TEST_F(ServerTest, MalformedJsonIsRefused) {
    ApiClient client = signedIn("Anna");
    const char* const bodies[] = {
        "",
        "{",
        "}",
        "{\"level\":}",
        "{\"level\":1,}",
        "nul",
        "{'level':1}",
        "[1,2",
        "{\"username\":\"a\" \"password\":\"b\"}",
        "\"unterminated",
        "{\"a\":\"\xff\xfe\"}",
        "{\"a\":1}{\"b\":2}",
        "{\"a\":\"\\ud800\"}",
        "{\"a\":NaN}",
        "1e999999",
    };
    for (const char* path : {"/api/auth/register", "/api/auth/login", "/api/results"}) {
        for (const char* body : bodies) {
            SCOPED_TRACE(std::string(path) + " <- " + body);
            Reply reply = client.callText("POST", path, body);
            EXPECT_EQ(reply.status, 400);
            EXPECT_FALSE(reply.error().empty()) << reply.body;
        }
    }
    for (const char* body : bodies) {
        SCOPED_TRACE(std::string("PUT /api/settings <- ") + body);
        EXPECT_EQ(client.callText("PUT", "/api/settings", body).status, 400);
    }
}

// "/api/" is never answered with the page, whatever the method or the Accept header: a navigation
// there would otherwise show the interface and hide the error. A path that exists answers a method
// it lacks with the methods it has.
TEST_F(ServerTest, UnknownApiPathsAre404AndWrongMethods405) {
    struct Case {
        const char* method;
        const char* path;
        const char* allow;  // "" for a path that does not exist
    };
    const Case cases[] = {
        {"GET", "/api/", ""},
        {"GET", "/api/nothing", ""},
        {"GET", "/api/auth", ""},
        {"GET", "/api/results/7", ""},
        {"GET", "/api/settings/theme", ""},
        {"GET", "/api/index.html", ""},
        {"GET", "/api/assets/index-abc123.js", ""},
        {"POST", "/api/nothing", ""},
        {"PUT", "/api/nothing", ""},
        {"GET", "/api/auth/login", "POST"},
        {"GET", "/api/auth/register", "POST"},
        {"POST", "/api/settings", "GET, HEAD, PUT"},
        {"POST", "/api/auth/session", "GET, HEAD"},
        {"PUT", "/api/results", "POST, GET, HEAD"},
        {"DELETE", "/api/settings", "GET, HEAD, PUT"},
        {"DELETE", "/api/results", "POST, GET, HEAD"},
        {"PATCH", "/api/settings", "GET, HEAD, PUT"},
        {"DELETE", "/api/auth/session", "GET, HEAD"},
        {"POST", "/api/results/stats", "GET, HEAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        for (const char* contentType : {"application/json", "text/plain"}) {
            RawReply reply =
                sendRaw(port(), c.method, c.path,
                        {"Accept: text/html,application/xhtml+xml", std::string("Content-Type: ") + contentType},
                        std::string(c.method) == "GET" ? "" : "{}");
            EXPECT_EQ(reply.status, *c.allow == '\0' ? 404 : 405) << contentType;
            EXPECT_EQ(reply.header("Allow"), c.allow);
            EXPECT_TRUE(isJsonError(reply)) << reply.head << "\n" << reply.body;
        }
    }
    RawReply head = sendRaw(port(), "HEAD", "/api/nothing", {});
    EXPECT_EQ(head.status, 404);
    EXPECT_TRUE(head.body.empty());
    // Outside the API only reading is allowed.
    RawReply posted = sendRaw(port(), "POST", "/index.html", {"Content-Type: application/json"}, "{}");
    EXPECT_EQ(posted.status, 405);
    EXPECT_EQ(posted.header("Allow"), "GET, HEAD");
}

// A page on another local port can plant its own session cookie for a narrower path
// ("pimlow_session=<its token>; path=/api/results"), so that the victim's results would go into
// its account. Two session cookies sign nobody in, and the answer removes both.
TEST_F(ServerTest, APlantedSecondSessionCookieSignsNobodyIn) {
    ApiClient victim = signedIn("Victim");
    ApiClient attacker = signedIn("Attacker");
    auto removedPaths = [](const Reply& reply) {
        std::vector<std::string> paths;
        auto [from, to] = reply.headers.equal_range("Set-Cookie");
        for (auto it = from; it != to; ++it) {
            if (it->second.rfind("pimlow_session=;", 0) != 0) continue;
            EXPECT_NE(it->second.find("Max-Age=0"), std::string::npos) << it->second;
            const std::size_t at = it->second.find("Path=");
            paths.push_back(it->second.substr(at + 5, it->second.find(';', at) - at - 5));
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    for (const std::string& cookies : {attacker.cookie + "; " + victim.cookie, victim.cookie + "; " + attacker.cookie,
                                       victim.cookie + "; " + victim.cookie}) {
        SCOPED_TRACE(cookies);
        Reply posted = send(victim.http(), "POST", "/api/results", result().dump(),
                            {{"Cookie", cookies}, {"Content-Type", "application/json"}});
        EXPECT_EQ(posted.status, 401);
        EXPECT_EQ(removedPaths(posted), (std::vector<std::string>{"/", "/api", "/api/", "/api/results"}));
        Reply session = send(victim.http(), "GET", "/api/auth/session", "", {{"Cookie", cookies}});
        EXPECT_EQ(session.parsed(), (json{{"loggedIn", false}}));
        EXPECT_FALSE(removedPaths(session).empty());
        Reply page = send(victim.http(), "GET", "/progress", "", {{"Cookie", cookies}});
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(removedPaths(page), (std::vector<std::string>{"/", "/progress"}));
    }
    // Both cookies arrive on separate header lines just the same.
    RawReply split = sendRaw(
        port(), "POST", "/api/results",
        {"Cookie: " + victim.cookie, "Cookie: " + attacker.cookie, "Content-Type: application/json"}, result().dump());
    EXPECT_EQ(split.status, 401);
    EXPECT_EQ(victim.summary()["recent"].size(), 0u);
    EXPECT_EQ(attacker.summary()["recent"].size(), 0u);
    // One cookie alone still works.
    EXPECT_EQ(victim.postResult(result()).status, 201);
    EXPECT_EQ(victim.summary()["recent"].size(), 1u);
}

TEST_F(ServerTest, SignedOutRequestsAre401) {
    ApiClient former = signedIn("Anna");
    const std::string cookieName = former.cookie.substr(0, former.cookie.find('='));
    const std::string loggedOut = former.cookie;
    ASSERT_EQ(former.call("POST", "/api/auth/logout").status / 100, 2);

    const std::string cookies[] = {
        "",
        loggedOut,
        cookieName + "=",
        cookieName + "=not-a-token",
        cookieName + "=" + std::string(300, 'A'),
        cookieName + "=%00%27%20OR%201%3D1",
        cookieName + "='; DROP TABLE users; --",
        "other=1; " + cookieName + "=x",
    };
    const json settings = {
        {"defaultLevel", 2}, {"iterationsPerLevel", 10}, {"responseTimeSeconds", 10}, {"noteNomenclature", "latin"}};
    for (const std::string& cookie : cookies) {
        SCOPED_TRACE("Cookie: " + cookie);
        ApiClient client(port());
        client.cookie = cookie;
        for (Reply reply : {client.call("GET", "/api/settings"), client.call("PUT", "/api/settings", settings),
                            client.call("GET", "/api/results"), client.postResult(result())}) {
            EXPECT_EQ(reply.status, 401);
            EXPECT_EQ(reply.error(), "Not logged in");
        }
        EXPECT_EQ(client.call("GET", "/api/auth/session").parsed(), (json{{"loggedIn", false}}));
    }
    // Still one working account behind all that.
    ApiClient back(port());
    ASSERT_EQ(back.logIn("Anna", kPassword).status, 200);
    EXPECT_EQ(back.summary()["recent"].size(), 0u);
}

}  // namespace
}  // namespace pimlow::test

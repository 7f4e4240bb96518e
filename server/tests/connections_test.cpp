// The connection layer as an attacker meets it: refused requests whose bodies hold requests,
// pipelining, slow and idle connections, bodies without a length, doubled headers, and the
// precompressed files behind a symbolic link.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// The answers in a stream of bytes, in order, each framed by its Content-Length.
std::vector<RawReply> responsesIn(const std::string& bytes) {
    std::vector<RawReply> replies;
    std::size_t at = 0;
    while (bytes.compare(at, 7, "HTTP/1.") == 0) {
        const std::size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) break;
        RawReply reply;
        reply.answered = true;
        reply.head = bytes.substr(at, end - at);
        reply.status = std::atoi(bytes.c_str() + bytes.find(' ', at) + 1);
        const std::string length = reply.header("Content-Length");
        const std::size_t size = length.empty() ? 0 : std::stoul(length);
        reply.body = bytes.substr(end + 4, size);
        at = end + 4 + size;
        replies.push_back(reply);
    }
    return replies;
}

std::string everything(const RawReply& reply) {
    return reply.answered ? reply.head + "\r\n\r\n" + reply.body : "";
}

std::string jsonRequest(int port, const std::string& method, const std::string& path, const std::string& body,
                        const std::string& extraHeaders = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string chunked(const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

// A page on another local port posts with fetch(…, {mode: "no-cors"}): text/plain, a foreign
// Origin. Whatever is refused, the request's body is only ever a body.
TEST_F(ServerTest, ARefusedRequestsBodyNeverRunsAsARequest) {
    ASSERT_EQ(ApiClient(port()).registerAs("Owner", kPassword).status, 201);
    const int p = port();
    const std::string own = "127.0.0.1:" + std::to_string(p);
    const std::string foreign = "http://127.0.0.1:" + std::to_string(p + 1);
    // Six wrong passwords would lock the owner out; the registration would create an account.
    std::string hidden;
    for (int i = 0; i < 6; ++i) {
        hidden += jsonRequest(p, "POST", "/api/auth/login", R"({"username":"Owner","password":"wrong guess"})");
    }
    hidden +=
        jsonRequest(p, "POST", "/api/auth/register", json{{"username", "Smuggled"}, {"password", kPassword}}.dump());

    struct Case {
        const char* name;
        std::string head;  // request line and headers, without the body's framing
        bool chunkedBody;
        int status;
    };
    const Case cases[] = {
        {"foreign Origin, no-cors text",
         "POST /api/auth/login HTTP/1.1\r\nHost: " + own + "\r\nOrigin: " + foreign +
             "\r\nContent-Type: text/plain;charset=UTF-8\r\n",
         false, 403},
        {"foreign Origin, JSON",
         "POST /api/results HTTP/1.1\r\nHost: " + own + "\r\nOrigin: " + foreign +
             "\r\nContent-Type: application/json\r\n",
         false, 403},
        {"foreign Host",
         "POST /api/auth/login HTTP/1.1\r\nHost: evil.example:" + std::to_string(p) +
             "\r\nContent-Type: application/json\r\n",
         false, 403},
        {"text/plain", "POST /api/auth/login HTTP/1.1\r\nHost: " + own + "\r\nContent-Type: text/plain\r\n", false,
         415},
        {"chunked text/plain", "POST /api/auth/login HTTP/1.1\r\nHost: " + own + "\r\nContent-Type: text/plain\r\n",
         true, 415},
        {"chunked foreign Origin",
         "POST /api/auth/register HTTP/1.1\r\nHost: " + own + "\r\nOrigin: " + foreign +
             "\r\nContent-Type: text/plain\r\n",
         true, 403},
        {"unknown API path", "POST /api/nothing HTTP/1.1\r\nHost: " + own + "\r\nContent-Type: application/json\r\n",
         false, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string request =
            c.head + (c.chunkedBody ? "Transfer-Encoding: chunked\r\n\r\n" + chunked(hidden)
                                    : "Content-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden);
        const auto replies = responsesIn(everything(sendRaw(p, request, 500)));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, c.status) << replies[0].body;
    }
    // No account was made and the owner is not locked out.
    EXPECT_EQ(ApiClient(p).logIn("Owner", kPassword).status, 200);
    EXPECT_EQ(ApiClient(p).registerAs("Smuggled", kPassword).status, 201);
}

TEST_F(ServerTest, PipelinedRequestsAreAllAnsweredInOrder) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    std::string batch;
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i) {
        const bool missing = i % 3 == 2;
        batch += std::string("GET ") + (missing ? "/api/nothing" : "/api/auth/session") + " HTTP/1.1\r\n" + host +
                 (i == 11 ? "Connection: close\r\n" : "") + "\r\n";
        expected.push_back(missing ? 404 : 200);
    }
    std::vector<int> statuses;
    for (const RawReply& reply : responsesIn(everything(sendRaw(port(), batch)))) statuses.push_back(reply.status);
    EXPECT_EQ(statuses, expected);
}

// One kept-alive connection serves as many requests as its client sends.
TEST_F(ServerTest, KeptAliveConnectionsHaveNoRequestCap) {
    ApiClient client = signedIn("Anna");
    const int fd = connectLoopback(port());
    ASSERT_GE(fd, 0);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        const std::string request =
            jsonRequest(port(), "POST", "/api/results", result().dump(), "Cookie: " + client.cookie + "\r\n");
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        std::vector<RawReply> replies;
        char buffer[4096];
        while ((replies = responsesIn(received)).size() <= static_cast<std::size_t>(i) ||
               replies.back().body.size() < 11) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0) << "the connection ended after " << i << " requests";
            received.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(replies.back().status, 201);
    }
    ::close(fd);
    EXPECT_EQ(client.summary()["recent"].size(), 25u);
}

// Connections that send nothing, half a header or half a body hold a descriptor each, never a
// thread: everyone else is answered while they wait.
TEST_F(ServerTest, SlowAndIdleConnectionsHoldUpNoOne) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ApiClient client = signedIn("Anna");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    const std::string starts[] = {
        "",
        "GET /api/auth/session HTTP/1.1\r\n" + host + "X-Slow: 1",
        "POST /api/results HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"le",
        "POST /api/results HTTP/1.1\r\n" + host +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n{\"le",
    };
    std::vector<int> slow;
    for (int i = 0; i < 500; ++i) {
        const int fd = connectLoopback(port());
        ASSERT_GE(fd, 0) << "connection " << i;
        const std::string& start = starts[i % 4];
        if (!start.empty()) ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(client.call("GET", "/api/auth/session").parsed()["username"], "Anna");
    EXPECT_EQ(client.postResult(result()).status, 201);
    EXPECT_EQ(ApiClient(port()).call("GET", "/api/auth/session").status, 200);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    RecordProperty("three requests beside 500 slow connections, ms", static_cast<int>(elapsed));

    // Answered while every slow connection is still open and waiting, not after they were dropped.
    int readable = 0;
    for (int fd : slow) {
        pollfd check{fd, POLLIN, 0};
        if (::poll(&check, 1, 0) != 0) ++readable;
        ::close(fd);
    }
    EXPECT_EQ(readable, 0);
}

// A request without Content-Length and without Transfer-Encoding has no body: it is answered at
// once, not after waiting for a body that never comes.
TEST_F(ServerTest, ABodilessPostIsAnsweredAtOnce) {
    ApiClient client = signedIn("Anna");
    RawReply reply =
        sendRaw(port(), "POST", "/api/auth/logout", {"Cookie: " + client.cookie, "Content-Type: application/json"});
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(client.call("GET", "/api/auth/session").parsed()["loggedIn"], false);
}

TEST_F(ServerTest, TwoHostHeadersAreRefused) {
    const std::string own = "Host: 127.0.0.1:" + std::to_string(port());
    for (const auto& hosts :
         {std::vector<std::string>{own, "Host: evil.example"}, std::vector<std::string>{"Host: evil.example", own},
          std::vector<std::string>{own, own}}) {
        SCOPED_TRACE(hosts[0] + " then " + hosts[1]);
        RawReply reply = sendRaw(port(), "GET", "/api/auth/session", hosts);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body.find("loggedIn"), std::string::npos);
    }
}

// The whole body must be one JSON value: nothing after it, not even hidden behind a NUL.
TEST_F(ServerTest, NothingMayFollowTheJsonValue) {
    ApiClient client = signedIn("Anna");
    const json settings = {
        {"defaultLevel", 3}, {"iterationsPerLevel", 12}, {"responseTimeSeconds", 9}, {"noteNomenclature", "anglo"}};
    struct Case {
        const char* method;
        const char* path;
        std::string valid;
    };
    const Case cases[] = {
        {"POST", "/api/results", result().dump()},
        {"PUT", "/api/settings", settings.dump()},
        {"POST", "/api/auth/register", json{{"username", "Bert"}, {"password", kPassword}}.dump()},
        {"POST", "/api/auth/login", json{{"username", "Anna"}, {"password", kPassword}}.dump()},
    };
    for (const Case& c : cases) {
        for (const std::string& tail : {std::string(1, '\0'), std::string("\0garbage", 8), std::string("\0{}", 3)}) {
            SCOPED_TRACE(std::string(c.method) + " " + c.path + " + " + std::to_string(tail.size()) + " bytes");
            Reply reply = client.callText(c.method, c.path, c.valid + tail);
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(reply.error(), "Malformed JSON");
        }
    }
    EXPECT_EQ(client.summary()["recent"].size(), 0u);
    EXPECT_NE(client.call("GET", "/api/settings").parsed(), settings);
    EXPECT_EQ(ApiClient(port()).registerAs("Bert", kPassword).status, 201);
}

// The precompressed variant passes the same check as the file: a link out of DIST_DIR is not served.
TEST_F(ServerTest, APrecompressedVariantLinkedOutOfTheFilesIsNotServed) {
    fs::create_symlink("/etc/passwd", dist.dir / "index.html.gz");
    fs::create_symlink(dist.secretFile, dist.dir / "index.html.br");
    fs::create_symlink(dist.secretFile, dist.dir / "assets" / "index-def456.css.br");
    struct Case {
        const char* path;
        const char* acceptEncoding;
        std::string expected;
    };
    const Case cases[] = {
        {"/", "gzip", dist.page},
        {"/", "br", dist.page},
        {"/progress", "gzip, deflate, br", dist.page},
        {"/index.html", "br", dist.page},
        {"/assets/index-def456.css", "br", "body { margin: 0; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.acceptEncoding);
        RawReply reply = sendRaw(port(), "GET", c.path, {std::string("Accept-Encoding: ") + c.acceptEncoding});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Encoding"), "");
        EXPECT_EQ(reply.body, c.expected);
    }
}

TEST_F(ServerTest, AcceptEncodingQualitiesAreRead) {
    struct Case {
        const char* header;
        bool brotli;
    };
    const Case cases[] = {
        {"br", true},           {"BR", true},      {"br;q=0.5", true},      {"br; q=0.001", true},
        {"br;q=1", true},       {"*", true},       {"gzip, *;q=0.2", true}, {"br;q=0", false},
        {"br; q=0", false},     {"br;Q=0", false}, {"br;q=0.000", false},   {"br;q=0, *", false},
        {"gzip, *;q=0", false}, {"brotli", false}, {"gzip", false},         {"identity", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        RawReply reply =
            sendRaw(port(), "GET", "/assets/index-abc123.js", {std::string("Accept-Encoding: ") + c.header});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Encoding"), c.brotli ? "br" : "");
        EXPECT_EQ(reply.body, c.brotli ? dist.scriptBrotli : dist.script);
    }
}

}  // namespace
}  // namespace pimlow::test

// The connection layer as an attacker meets it: refused requests whose bodies hold requests,
// pipelining, slow and idle connections, bodies without a length, doubled headers, and the
// precompressed files behind a symbolic link.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// A trailer section is held to the header's limit: a field too large for any header, in a
// request that needs no log-in and names a wrong host, once ended the whole process.
TEST_F(ServerTest, HugeTrailersAreRefusedAndTheServerLives) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    struct Case {
        const char* name;
        std::string request;
    };
    const Case cases[] = {
        {"long trailer value", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: " +
                                   std::string(70000, 'a') + "\r\n\r\n"},
        {"value at the field limit", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: " +
                                         std::string(65534, 'a') + "\r\n\r\n"},
        {"long trailer name", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n" +
                                  std::string(70000, 'n') + ": 1\r\n\r\n"},
        {"many trailer fields, wrong host",
         "POST /api/results HTTP/1.1\r\nHost: evil.example\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n" +
             [] {
                 std::string fields;
                 for (int i = 0; i < 3000; ++i)
                     fields += "X-" + std::to_string(i) + ": " + std::string(20, 'v') + "\r\n";
                 return fields;
             }() +
             "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReply reply = sendRaw(port(), c.request, 500);
        ASSERT_TRUE(server->running()) << server->log();
        EXPECT_TRUE(reply.status == 431 || reply.status == 400) << reply.head;
        EXPECT_EQ(reply.header("Connection"), "close");
    }
    EXPECT_EQ(ApiClient(port()).call("GET", "/api/auth/session").status, 200);
}

// Nothing sent after the body stands in for a header: a session cookie in the trailer opens nothing.
TEST_F(ServerTest, TrailerFieldsAreNotHeaders) {
    ApiClient anna = signedIn("Anna");
    const std::string body = result().dump();
    RawReply reply =
        sendRaw(port(), "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                            "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                            "Connection: close\r\n\r\n" +
                            chunked(body).substr(0, chunked(body).size() - 2) + "Cookie: " + anna.cookie + "\r\n\r\n");
    EXPECT_EQ(reply.status, 401) << reply.body;
    EXPECT_EQ(anna.summary()["recent"].size(), 0u);
}

// Chunk lines and their extensions are never buffered without end: four connections sending one
// extension of 250 MB once took the server from 8 MB to 950 MB.
TEST_F(ServerTest, LongChunkLinesAreRefused) {
    const std::string head = "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                             "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string lines[] = {
        "2;e=" + std::string(4 << 20, 'x'),              // an extension that never ends
        "2;e=" + std::string(1000, 'x') + "\r\n{}\r\n",  // one that ends, but is far longer than any needs
        std::string(4 << 20, '0') + "2\r\n{}\r\n",       // a size padded without end
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 40));
        RawReply reply = sendRaw(port(), head + line, 500);
        ASSERT_TRUE(reply.answered) << "the line was buffered instead of refused";
        EXPECT_TRUE(reply.status == 431 || reply.status == 400) << reply.head;
    }
    EXPECT_TRUE(server->running()) << server->log();
}

// A transfer coding the server does not decode leaves the body's end unknown: the request is
// refused and the connection closed, so that the body never runs as a request of its own.
TEST_F(ServerTest, OnlyChunkedAloneIsReadAsATransferCoding) {
    const int p = port();
    const std::string hidden =
        jsonRequest(p, "POST", "/api/auth/register", json{{"username", "Smuggled"}, {"password", kPassword}}.dump());
    struct Case {
        const char* version;
        const char* codings;
        int status;
    };
    const Case cases[] = {
        {"1.1", "gzip", 400},
        {"1.1", "xchunked", 400},
        {"1.1", "identity", 400},
        {"1.1", "chunked, identity", 400},
        {"1.1", "chunked, chunked", 400},
        {"1.1", "gzip, chunked", 501},
        {"1.1", "", 400},
        {"1.0", "chunked", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("HTTP/") + c.version + " Transfer-Encoding: " + c.codings);
        const std::string request =
            std::string("POST /api/auth/logout HTTP/") + c.version + "\r\nHost: 127.0.0.1:" + std::to_string(p) +
            "\r\nContent-Type: application/json\r\nTransfer-Encoding: " + c.codings + "\r\n\r\n" + hidden;
        const auto replies = responsesIn(everything(sendRaw(p, request, 500)));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, c.status) << replies[0].body;
        // HTTP/1.0 closes unless asked to keep alive.
        EXPECT_EQ(replies[0].header("Connection"), std::string(c.version) == "1.1" ? "close" : "");
    }
    EXPECT_EQ(ApiClient(p).registerAs("Smuggled", kPassword).status, 201) << "a body ran as a request";
}

// A client that asks before sending its body gets the go-ahead, then the answer.
TEST_F(ServerTest, ExpectContinueIsAnswered) {
    ApiClient anna = signedIn("Anna");
    const std::string body = result().dump();
    const int fd = connectLoopback(port());
    ASSERT_GE(fd, 0);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string head =
        "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nCookie: " + anna.cookie +
        "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    char buffer[4096];
    const ssize_t interim = ::recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(interim, 0) << "no interim answer";
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(interim)), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_EQ(::send(fd, body.data(), body.size(), MSG_NOSIGNAL), static_cast<ssize_t>(body.size()));
    std::string rest;
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) rest.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    const auto replies = responsesIn(rest);
    ASSERT_EQ(replies.size(), 1u) << rest;
    EXPECT_EQ(replies[0].status, 201);
    EXPECT_EQ(anna.summary()["recent"].size(), 1u);

    RawReply other = sendRaw(port(), "POST", "/api/results",
                             {"Cookie: " + anna.cookie, "Content-Type: application/json", "Expect: 200-ok"}, body);
    EXPECT_EQ(other.status, 417);
    EXPECT_EQ(anna.summary()["recent"].size(), 1u);
}

// A connection must send its first request within the request deadline, not the idle one.
TEST_F(ServerTest, ASilentConnectionIsClosedAtTheRequestDeadline) {
    const int fd = connectLoopback(port());
    ASSERT_GE(fd, 0);
    timeval timeout{40, 0};  // between the request deadline and the idle one
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "still open: " << std::strerror(errno);
    ::close(fd);
}

// At the connection cap the connection idle the longest makes room for a new one, rather than
// everyone waiting until idle ones time out.
TEST_F(ServerTest, AtTheCapTheLongestIdleConnectionGivesWay) {
    // 64 descriptors are kept for the server's own files: the cap is 256 - 64.
    auto capped = makeServer(root->path() / "capped", "capped.log");
    capped->setFileLimit(256);
    capped->start();
    const int cap = 256 - 64;
    std::vector<int> silent;
    for (int i = 0; i < cap; ++i) {
        const int fd = connectLoopback(capped->port());
        ASSERT_GE(fd, 0) << i;
        silent.push_back(fd);
    }
    ApiClient client(capped->port());
    client.http().set_read_timeout(30, 0);
    EXPECT_EQ(client.call("GET", "/api/auth/session").status, 200);

    auto closedByServer = [](int fd) {
        pollfd check{fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&check, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    // The oldest gave way; the newest were not simply timed out.
    EXPECT_TRUE(closedByServer(silent.front()));
    EXPECT_FALSE(closedByServer(silent.back()));
    for (int fd : silent) ::close(fd);
    EXPECT_TRUE(capped->running()) << capped->log();
    capped->stop();
}

}  // namespace
}  // namespace pimlow::test

// Stopped by a signal, as the desktop shell stops it: requests already begun are answered, idle
// connections closed (behind a proxy, left to it for a while), and the database left whole, without
// its WAL.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "harness.h"

namespace pimlow::test {
namespace {

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(ServerTest, ASignalStopsTheServerCleanly) {
    ApiClient client = signedIn("Anna");
    int stored = 0;
    int stopped = 0;
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        for (int i = 0; i < 3; ++i, ++stored) ASSERT_EQ(client.postResult(result()).status, 201);

        const int idle = connectLoopback(port());
        ASSERT_GE(idle, 0);
        // A request whose header the server has read (it asked for the body) is under way.
        const int begun = connectLoopback(port());
        ASSERT_GE(begun, 0);
        timeval timeout{20, 0};
        for (int fd : {idle, begun}) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const std::string body = result().dump();
        const std::string head = "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                                 "\r\nCookie: " + client.cookie +
                                 "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n";
        ASSERT_EQ(::send(begun, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        char buffer[4096];
        ASSERT_GT(::recv(begun, buffer, sizeof buffer, 0), 0);

        server->signal(signal);
        EXPECT_EQ(::recv(idle, buffer, sizeof buffer, 0), 0) << "the idle connection stayed open";
        ::close(idle);
        EXPECT_EQ(connectLoopback(port()), -1) << "still accepting";

        ASSERT_EQ(::send(begun, body.data(), body.size(), MSG_NOSIGNAL), static_cast<ssize_t>(body.size()));
        std::string answer;
        for (ssize_t n; (n = ::recv(begun, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(begun);
        EXPECT_EQ(answer.rfind("HTTP/1.1 201 ", 0), 0u) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
        ++stored;

        const auto status = server->waitForExit(30);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        if (onSqlite()) {
            EXPECT_FALSE(fs::exists(dataDir / "pimlow.sqlite3-wal")) << "the WAL was not checkpointed away";
        }
        EXPECT_EQ(occurrences(server->log(), " info stopped\n"), stopped + 1) << server->log();
        ++stopped;

        server->start(port());
        EXPECT_EQ(client.summary()["recent"].size(), static_cast<std::size_t>(stored));
    }
}

// One request on an open connection and its answer, read whole by its Content-Length; "" when the
// connection ends first.
std::string roundTrip(int fd, const std::string& request) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "";
    std::string got;
    char buffer[4096];
    for (;;) {
        if (const auto end = got.find("\r\n\r\n"); end != std::string::npos) {
            const auto field = got.find("Content-Length: ");
            const std::size_t length = field < end ? std::stoul(got.substr(field + 16)) : 0;
            if (got.size() >= end + 4 + length) return got;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return "";
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// Behind a proxy (PUBLIC_ORIGIN set), a stopping server leaves the proxy's kept-alive connections to
// it for a while: a request that comes on one after the signal (the proxy sent it before it could
// know) is answered and stored, and its connection closed after the answer. A connection that stays
// silent is closed once that grace is over, and the server ends.
TEST_F(PostgresServerTest, BehindAProxyARequestOnAKeptAliveConnectionIsAnsweredWhileStopping) {
    auto hosted = makeServer(dataDir, "hosted.log");
    hosted->setEnvironment("PUBLIC_ORIGIN", "https://pimlow.example.org");
    hosted->start();
    const std::string host = "Host: pimlow.example.org\r\n";
    const int proxied = connectLoopback(hosted->port());
    const int silent = connectLoopback(hosted->port());
    ASSERT_GE(proxied, 0);
    ASSERT_GE(silent, 0);
    timeval timeout{20, 0};
    for (int fd : {proxied, silent}) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    // Both have served a request and are kept alive, as a proxy keeps them.
    const std::string account = nlohmann::json{{"username", "Anna"}, {"password", kPassword}}.dump();
    const std::string registered =
        roundTrip(proxied, "POST /api/auth/register HTTP/1.1\r\n" + host +
                               "Content-Type: application/json\r\nContent-Length: " + std::to_string(account.size()) +
                               "\r\n\r\n" + account);
    ASSERT_EQ(registered.rfind("HTTP/1.1 201 ", 0), 0u) << registered;
    const auto cookieAt = registered.find("Set-Cookie: ") + 12;
    const std::string cookie = registered.substr(cookieAt, registered.find(';', cookieAt) - cookieAt);
    ASSERT_EQ(roundTrip(silent, "GET /api/auth/session HTTP/1.1\r\n" + host + "\r\n").rfind("HTTP/1.1 200 ", 0), 0u);

    hosted->signal(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int probe; (probe = connectLoopback(hosted->port())) >= 0;) {
        ::close(probe);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "still accepting";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const std::string body = result().dump();
    const std::string answer =
        roundTrip(proxied, "POST /api/results HTTP/1.1\r\n" + host + "Cookie: " + cookie +
                               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n\r\n" + body);
    EXPECT_EQ(answer.rfind("HTTP/1.1 201 ", 0), 0u) << "the request was dropped: " << answer << hosted->log();
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    char buffer[256];
    EXPECT_EQ(::recv(proxied, buffer, sizeof buffer, 0), 0) << "closed after its answer";
    ::close(proxied);
    EXPECT_EQ(querySql("SELECT count(*) FROM results"), "1");

    EXPECT_EQ(::recv(silent, buffer, sizeof buffer, 0), 0) << "the silent connection stayed open";
    ::close(silent);
    const auto status = hosted->waitForExit(20);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

}  // namespace
}  // namespace pimlow::test

// Stopped by a signal, as the desktop shell stops it: requests already begun are answered, idle
// connections closed, and the database left whole, without its WAL.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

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

}  // namespace
}  // namespace pimlow::test

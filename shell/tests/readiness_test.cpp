/*
 * Tests ReadinessProbe, which watches a local port and calls its callback once: true when a
 * request to the port gets a reply, false when the deadline in ReadinessTiming passes. The probe
 * only advances inside the Qt event loop, so outcome() pumps events until the callback has run.
 * Answering is a test server that closes its first N connections and replies to everything after
 * them. A connection the kernel completes but nobody answers is not readiness, closed connections
 * are tried again, and a probe destroyed before it reports never calls back.
 */
#include "readiness.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>
#include <thread>

namespace pimlow::shell {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until the probe has reported, or for `limit` at most.
std::optional<bool> outcome(quint16 port, ReadinessTiming timing, std::chrono::milliseconds limit = 10s) {
    std::optional<bool> answered;
    ReadinessProbe probe(port, timing, [&](bool answering) { answered = answering; });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The loop stops as soon as the callback has run. An empty optional after `limit` means the
    // probe never reported at all, which is different from reporting false.
    while (!answered && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answered;
}

// Answers the first bytes of every request after `closeFirst` connections that it closes unanswered.
class Answering : public QTcpServer {
public:
    explicit Answering(int closeFirst = 0) : closeFirst_(closeFirst) {
        // Port 0 lets the system choose a free port, which the tests read back through
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = nextPendingConnection()) {
                // Every connection is counted, including the ones that are closed, so with
                // closeFirst 2 the third connection is the first one answered.
                if (++connections_ <= closeFirst_) {
                    client->close();
                    continue;
                }
                // The reply is written on each readyRead, so any request on a kept connection gets
                // a 200 status line.
                connect(client, &QTcpSocket::readyRead, client,
                        [client] { client->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
            }
        });
    }
    int connections() const { return connections_; }

private:
    int closeFirst_;
    int connections_ = 0;
};

TEST(Readiness, AnAnswerEndsTheWait) {
    Answering server;
    // The second value of the timing is the deadline; 20s is far more than an answering server
    // needs.
    EXPECT_EQ(outcome(server.serverPort(), {150ms, 20s}), true);
}

TEST(Readiness, AConnectionThatNobodyAnswersIsNotReadiness) {
    // The shell's own socket: the kernel completes connections long before a server accepts them.
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, 0));
    // pauseAccepting leaves the socket listening, so the kernel still completes connections while
    // no code reads them. The probe must therefore wait for a reply, not just a connection.
    held.pauseAccepting();
    EXPECT_EQ(outcome(held.serverPort(), {50ms, 600ms}), false);
}

TEST(Readiness, ConnectionsClosedUnansweredAreTriedAgain) {
    Answering server(2);
    EXPECT_EQ(outcome(server.serverPort(), {50ms, 20s}), true);
    // Two closed connections plus the answered one show that the probe tried again after each
    // close.
    EXPECT_EQ(server.connections(), 3);
}

TEST(Readiness, NobodyListeningEndsAtTheDeadline) {
    quint16 port = 0;
    {
        // The server is destroyed at the end of this scope, so the port it had is very likely
        // closed when the probe starts.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        port = gone.serverPort();
    }
    EXPECT_EQ(outcome(port, {50ms, 600ms}), false);
}

TEST(Readiness, AProbeDestroyedFirstReportsNothing) {
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, 0));
    held.pauseAccepting();
    bool called = false;
    {
        // The 100ms deadline would pass during the sleep below if the probe were still alive.
        ReadinessProbe probe(held.serverPort(), {50ms, 100ms}, [&](bool) { called = true; });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::this_thread::sleep_for(200ms);
    // Processing events after the deadline would deliver any pending timeout, so `called` staying
    // false shows that destruction cancelled the wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace pimlow::shell

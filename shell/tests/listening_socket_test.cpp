/*
 * Tests for ListeningSocket, which holds a listening localhost port for the server, and for the
 * last-port file of last_port.h. OtherProgramsSocket plays another program binding a port with a
 * given socket option, and closedAtOnce tells whether the held socket drops a new connection. The
 * tests check that no other socket can take the held port, that a preferred port is used only when
 * it can be, that connections queue until accepted unless refusal is on, and that the remembered
 * port is kept in a private file that rejects malformed content.
 */
#include "listening_socket.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "file_mode.h"
#include "last_port.h"

namespace pimlow::shell {
namespace {

// A socket bound to 127.0.0.1 with `option` set, listening or not, as another program might hold a port.
class OtherProgramsSocket {
public:
    // took_ is true only when bind succeeds and, when listening is asked for, listen succeeds too;
    // a port of 0 lets the system choose one, which getsockname reads back.
    OtherProgramsSocket(int option, quint16 port, bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int one = 1;
        // An option of 0 means the socket is bound with no sharing option at all.
        if (option != 0) ::setsockopt(fd_, SOL_SOCKET, option, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t size = sizeof address;
        took_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && (!listening || ::listen(fd_, 4) == 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~OtherProgramsSocket() { ::close(fd_); }
    bool took() const { return took_; }
    quint16 port() const { return port_; }

private:
    int fd_;
    bool took_ = false;
    quint16 port_ = 0;
};

TEST(ListeningSocket, NoOtherProgramCanTakeThePortWhileItIsHeld) {
    ListeningSocket socket(std::nullopt);
    ASSERT_NE(socket.port(), 0);
    // No option, SO_REUSEADDR and SO_REUSEPORT each fail to take the held port, so no sharing
    // option lets a second socket in.
    for (int option : {0, SO_REUSEADDR, SO_REUSEPORT}) {
        EXPECT_FALSE(OtherProgramsSocket(option, socket.port(), true).took()) << option;
    }
    QTcpServer other;
    // Qt's own listen on the held port fails too.
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, socket.port()));
}

TEST(ListeningSocket, ThePreferredPortWhenItCanAnotherWhenTaken) {
    quint16 free = 0;
    {
        ListeningSocket first(std::nullopt);
        free = first.port();
    }
    EXPECT_EQ(ListeningSocket(free).port(), free);

    const struct {
        const char* holder;
        int option;
        bool listening;
    } cases[] = {
        {"a listener", 0, true},
        // A port shared through SO_REUSEPORT is closed to a socket without it.
        {"a bound socket that shares through SO_REUSEPORT", SO_REUSEPORT, false},
    };
    // Each holder takes a system-chosen port; a ListeningSocket preferring that port must fall
    // back to a different, nonzero one.
    for (const auto& c : cases) {
        OtherProgramsSocket holder(c.option, 0, c.listening);
        ASSERT_TRUE(holder.took());
        const ListeningSocket socket(holder.port());
        EXPECT_NE(socket.port(), holder.port()) << c.holder;
        EXPECT_NE(socket.port(), 0) << c.holder;
    }
}

// Whether a connection to `port` is closed by the other side within a few seconds.
bool closedAtOnce(quint16 port) {
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    // A connection not made within 5 s counts as not closed.
    if (!client.waitForConnected(5000)) return false;
    client.write("GET / HTTP/1.1\r\n\r\n");
    // Up to 250 rounds of 20 ms waits, about five seconds, end early as soon as the other side
    // closes the connection.
    for (int i = 0; i < 250 && client.state() == QAbstractSocket::ConnectedState; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.waitForReadyRead(20);
    }
    // Any state but connected, such as closing or unconnected after the peer hung up, counts as
    // closed.
    return client.state() != QAbstractSocket::ConnectedState;
}

TEST(ListeningSocket, ConnectionsWaitForTheServerUnlessRefused) {
    ListeningSocket socket(std::nullopt);
    // Not refused: the connection waits in the queue for the server, which finds it there.
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, socket.port());
    ASSERT_TRUE(waiting.waitForConnected(5000));
    // poll reports POLLIN on a listening descriptor once a connection waits in its queue; 1 means
    // that one descriptor is ready.
    pollfd readable{socket.descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // accept succeeds here only because the connection was still queued: nothing had taken it from
    // the held socket.
    const int taken = ::accept(socket.descriptor(), nullptr, nullptr);
    EXPECT_GE(taken, 0);
    ::close(taken);

    // With refusal on, a new connection is closed from the server's side within the wait.
    socket.refuseConnections(true);
    EXPECT_TRUE(closedAtOnce(socket.port()));
    // Turning refusal off lets connections queue again on the same descriptor and port, as the
    // second accept shows.
    socket.refuseConnections(false);
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, socket.port());
    ASSERT_TRUE(again.waitForConnected(5000));
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int takenAgain = ::accept(socket.descriptor(), nullptr, nullptr);
    EXPECT_GE(takenAgain, 0);
    ::close(takenAgain);
}

TEST(LastPort, IsRememberedInTheDataDirectory) {
    QTemporaryDir dir;
    // With no file in a fresh directory there is no remembered port; 47123 then round-trips, in a
    // file with mode 0600.
    EXPECT_EQ(rememberedPort(dir.path()), std::nullopt);
    rememberPort(dir.path(), 47123);
    EXPECT_EQ(rememberedPort(dir.path()), 47123);
    EXPECT_EQ(fileMode(dir.filePath("last-port")), 0600);

    // Empty, non-numeric, zero, above 65535 and negative contents each read as no port rather than
    // a wrong one.
    for (const char* content : {"", "abc", "0", "65536", "-5"}) {
        QFile file(dir.filePath("last-port"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_EQ(rememberedPort(dir.path()), std::nullopt) << content;
    }
}

}  // namespace
}  // namespace pimlow::shell

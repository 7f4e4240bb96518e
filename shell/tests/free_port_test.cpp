/*
 * Tests for takeFreePort, which picks a localhost port for the server, and for rememberPort and
 * rememberedPort, which keep the last port in the data directory. The port tests check that the
 * returned port is nonzero and can be listened on at once, and that a preferred port is kept only
 * when the server could take it and replaced otherwise. The last-port test checks that the file is
 * private and that malformed content reads as no port.
 */
#include "free_port.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "file_mode.h"

namespace pimlow::shell {
namespace {

// The probe closes when it goes out of scope, so checking a port leaves it free again.
bool canListenOn(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

TEST(FreePort, IsReleasedBeforeItIsReturned) {
    const quint16 port = takeFreePort(std::nullopt);
    EXPECT_NE(port, 0);
    // This listen would fail if takeFreePort still held the port it returned.
    EXPECT_TRUE(canListenOn(port));
}

TEST(FreePort, ThePreferredPortWhenFreeAnotherWhenTaken) {
    const quint16 free = takeFreePort(std::nullopt);
    // The port just found has been released, so preferring it returns it unchanged.
    EXPECT_EQ(takeFreePort(free), free);

    QTcpServer holder;
    // Port 0 lets the system choose, so holder keeps a listening port that the preference must
    // then be refused.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 other = takeFreePort(holder.serverPort());
    EXPECT_NE(other, holder.serverPort());
    EXPECT_NE(other, 0);
}

// A socket that is bound and not listening, as a program that is about to listen holds its port.
class BoundSocket {
public:
    // The socket is bound to loopback port 0 and never listens; getsockname reads back the port
    // the system chose. If bind fails, port_ stays 0, which the test's assertion catches.
    explicit BoundSocket(int option) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, option, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0)
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~BoundSocket() { ::close(fd_); }
    quint16 port() const { return port_; }

private:
    int fd_;
    quint16 port_ = 0;
};

TEST(FreePort, APortThatTheServerCouldNotBindIsNotPreferred) {
    // The server binds with SO_REUSEADDR alone: a port shared through SO_REUSEPORT is closed to it.
    BoundSocket holder(SO_REUSEPORT);
    ASSERT_NE(holder.port(), 0);
    EXPECT_NE(takeFreePort(holder.port()), holder.port());
}

TEST(FreePort, TheLastPortIsRememberedInTheDataDirectory) {
    QTemporaryDir dir;
    EXPECT_EQ(rememberedPort(dir.path()), std::nullopt);
    rememberPort(dir.path(), 47123);
    EXPECT_EQ(rememberedPort(dir.path()), 47123);
    EXPECT_EQ(fileMode(dir.filePath("last-port")), 0600);

    // Empty, non-numeric, zero, above 65535 and negative contents each read as no remembered port
    // rather than a wrong one.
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

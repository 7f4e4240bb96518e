#include "free_port.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "startup_error.h"

namespace pimlow::shell {
namespace {

QString portFile(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("last-port"));
}

bool someoneListens(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Whether the server could bind the port now. It binds with SO_REUSEADDR, as the probe does, which lets it
// past the TIME_WAIT connections that its previous run left on that port: a plain probe would refuse the
// port for a minute after every run. A live listener is ruled out separately.
bool serverCouldBind(quint16 port) {
#ifdef Q_OS_LINUX
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
#else
    QTcpServer listener;
    return listener.listen(QHostAddress::LocalHost, port);
#endif
}

}  // namespace

quint16 takeFreePort(std::optional<quint16> preferred) {
    if (preferred && *preferred != 0 && !someoneListens(*preferred) && serverCouldBind(*preferred)) return *preferred;
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        throw StartupError(QStringLiteral("failed to find a free port"), listener.errorString());
    }
    const quint16 port = listener.serverPort();
    listener.close();
    if (port == 0) throw StartupError(QStringLiteral("failed to read the address of the free port"));
    return port;
}

std::optional<quint16> rememberedPort(const QString& dataDir) {
    QFile file(portFile(dataDir));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const uint value = file.read(16).trimmed().toUInt(&ok);
    if (!ok || value == 0 || value > 65535) return std::nullopt;
    return static_cast<quint16>(value);
}

void rememberPort(const QString& dataDir, quint16 port) {
    QSaveFile file(portFile(dataDir));
    if (!file.open(QIODevice::WriteOnly)) return;  // only a preference: losing it costs the stored settings
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // the new file, before it takes the name
    file.write(QByteArray::number(port) + '\n');
    file.commit();
}

}  // namespace pimlow::shell

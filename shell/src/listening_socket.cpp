#include "listening_socket.h"

#include <QTcpSocket>

#include "startup_error.h"

namespace pimlow::shell {

// QTcpServer binds with SO_REUSEADDR, which lets the last run's port past the TIME_WAIT connections that
// run left behind, and never with SO_REUSEPORT, which would let another program share it.
ListeningSocket::ListeningSocket(std::optional<quint16> preferred) {
    if (!preferred || *preferred == 0 || !listener_.listen(QHostAddress::LocalHost, *preferred)) {
        if (!listener_.listen(QHostAddress::LocalHost, 0))
            throw StartupError(QStringLiteral("failed to find a free port"), listener_.errorString());
    }
    listener_.pauseAccepting();
    QObject::connect(&listener_, &QTcpServer::newConnection, &listener_, [this] {
        while (QTcpSocket* connection = listener_.nextPendingConnection()) {
            connection->abort();
            connection->deleteLater();
        }
    });
}

int ListeningSocket::descriptor() const {
    return static_cast<int>(listener_.socketDescriptor());
}

quint16 ListeningSocket::port() const {
    return listener_.serverPort();
}

void ListeningSocket::refuseConnections(bool refuse) {
    if (refuse)
        listener_.resumeAccepting();
    else
        listener_.pauseAccepting();
}

}  // namespace pimlow::shell

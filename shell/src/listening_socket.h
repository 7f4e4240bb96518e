// The server's port, bound and held by the shell for the whole run. The server is handed the listening
// socket itself (descriptor 3, LISTEN_FDS), so the port is never free between the two: no other program,
// another local user's included, can take it and receive the window's requests, cookies and passwords.
#pragma once

#include <QTcpServer>
#include <optional>

namespace pimlow::shell {

class ListeningSocket {
public:
    // Listens on 127.0.0.1: at `preferred` when it can, otherwise on a port the system picks. Connections
    // wait for the server until `refuseConnections`. Throws StartupError("failed to find a free port").
    explicit ListeningSocket(std::optional<quint16> preferred);
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int descriptor() const;
    quint16 port() const;
    // While no server runs, connections are closed as they come, so that the page's requests fail at
    // once instead of waiting for a server that is not there.
    void refuseConnections(bool refuse);

private:
    QTcpServer listener_;
};

}  // namespace pimlow::shell

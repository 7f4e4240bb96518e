#include "readiness.h"

#include <QTcpSocket>
#include <thread>

namespace pimlow::shell {
namespace {

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // No time-out of our own: on loopback a port without a listener is refused at once.
    const bool connected = socket.waitForConnected(-1);
    socket.abort();
    return connected;
}

}  // namespace

bool waitUntilListening(quint16 port, ReadinessTiming timing) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timing.deadline;
    while (Clock::now() < deadline) {
        if (accepts(port)) return true;
        std::this_thread::sleep_for(timing.interval);
    }
    return false;
}

}  // namespace pimlow::shell

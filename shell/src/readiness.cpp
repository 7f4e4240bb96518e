#include "readiness.h"

#include <QTcpSocket>
#include <condition_variable>
#include <mutex>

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

bool waitUntilListening(quint16 port, ReadinessTiming timing, std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timing.deadline;
    std::mutex mutex;
    std::condition_variable_any pause;
    while (Clock::now() < deadline && !stop.stop_requested()) {
        if (accepts(port)) return true;
        std::unique_lock lock(mutex);
        pause.wait_for(lock, stop, timing.interval, [] { return false; });
    }
    return false;
}

}  // namespace pimlow::shell

// Waiting until the server accepts connections.
#pragma once

#include <QtGlobal>
#include <chrono>
#include <stop_token>

namespace pimlow::shell {

struct ReadinessTiming {
    std::chrono::milliseconds interval{150};
    std::chrono::milliseconds deadline{20000};
};

// Connects to 127.0.0.1:port at once and then every `interval` until one connection succeeds (true), the
// deadline has passed or `stop` is requested (false). Blocks the calling thread; the last attempt may end
// past the deadline.
bool waitUntilListening(quint16 port, ReadinessTiming timing, std::stop_token stop = {});

}  // namespace pimlow::shell

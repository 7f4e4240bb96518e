// Waiting until the server accepts connections.
#pragma once

#include <QtGlobal>
#include <chrono>

namespace pimlow::shell {

struct ReadinessTiming {
    std::chrono::milliseconds interval{150};
    std::chrono::milliseconds deadline{20000};
};

// Connects to 127.0.0.1:port at once and then every `interval` until one connection succeeds (true) or
// the deadline has passed (false). Blocks the calling thread; the last attempt may end past the deadline.
bool waitUntilListening(quint16 port, ReadinessTiming timing = {});

}  // namespace pimlow::shell

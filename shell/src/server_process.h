// The shell's one piece of shared state: the running server, behind its lock.
#pragma once

#include <memory>
#include <mutex>

#include "server_handle.h"

namespace pimlow::shell {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void put(std::unique_ptr<ServerHandle> handle);
    // Takes the server out and kills it, waiting for its end with the lock held, so that whichever of
    // the close request and the final exit comes first stops it and the other finds nothing.
    // Returns whether there was a server to stop.
    bool stop();
    // The running server's process id, or 0.
    qint64 pid();

private:
    std::mutex mutex_;
    std::unique_ptr<ServerHandle> handle_;
};

}  // namespace pimlow::shell

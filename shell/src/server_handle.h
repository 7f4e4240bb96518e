// One running server process, with the thread that reads its pipes.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

// How a server ended by itself, and the last lines it wrote.
struct ServerExit {
    QString description;  // "exit status 1", "ended by signal 9"
    QStringList lastLines;
};

struct ServerCommand {
    QString program;
    QProcessEnvironment environment;
    int listeningSocket = -1;  // handed over as descriptor 3 with LISTEN_FDS=1; none when negative
    std::chrono::milliseconds stopGrace{5000};
};

class ServerHandle {
public:
    // Runs on the handle's own thread when the server ends without being stopped through the handle.
    using Ended = std::function<void(const ServerExit&)>;

    // Starts the program without arguments, in the current directory, with the command's environment
    // and piped standard streams; its output lines go to `log` (see OutputRelay). On Linux the server is
    // killed when the shell dies, however it dies. Throws StartupError("failed to spawn server sidecar: …").
    ServerHandle(const ServerCommand& command, std::shared_ptr<spdlog::logger> log, Ended ended = {});
    // Stops a server that still runs: SIGTERM, so that it closes its database cleanly, then SIGKILL once
    // the grace period has passed. Waits for its end.
    ~ServerHandle();
    ServerHandle(const ServerHandle&) = delete;
    ServerHandle& operator=(const ServerHandle&) = delete;

    qint64 pid() const;

private:
    class Runner;
    std::unique_ptr<Runner> runner_;
    qint64 pid_ = 0;
};

}  // namespace pimlow::shell

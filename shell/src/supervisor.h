// Starting the server: directories, port, command, environment, spawn and the readiness wait.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "readiness.h"
#include "server_process.h"

namespace pimlow::shell {

struct SupervisorOptions {
    QString dataDir;        // the application data directory; empty when it could not be resolved
    QString resourceDir;    // the directory of the shell executable; empty when it could not be resolved
    QString serverProgram;  // empty: pimlow-server in resourceDir
    QString sessionSecret;
    ReadinessTiming timing;

    // The installed shell's values: data under the roaming application-data folder, resources beside
    // the executable, the secret from the environment or the compiled-in default.
    static SupervisorOptions forThisProgram();
};

// The data directory as path text, created with its parents and made private. Throws StartupError.
QString createDataDir(const SupervisorOptions& options);

class Supervisor {
public:
    // Whether the server accepted a connection before the deadline.
    using Ready = std::function<void(bool listening)>;

    Supervisor(ServerProcess& server, std::shared_ptr<spdlog::logger> log);
    // Ends a wait that still runs; `ready` is then never called.
    ~Supervisor();
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    // Creates the data directory, takes a free port (the last run's when it is free), spawns the server
    // into `server` and returns the port; throws StartupError with the fixed messages. The readiness wait
    // then runs on a thread of its own, so that the caller can get on with its work, and `ready` runs on
    // the caller's event loop when it ends. A server already spawned stays in `server` either way.
    quint16 start(const SupervisorOptions& options, Ready ready);

private:
    ServerProcess& server_;
    std::shared_ptr<spdlog::logger> log_;
    QObject caller_;     // delivers `ready` on the thread that made the supervisor
    std::jthread wait_;  // last: joined before anything it uses goes
};

}  // namespace pimlow::shell

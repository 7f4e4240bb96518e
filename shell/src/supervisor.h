// Starting the server: directories, port, command, environment, spawn and the readiness wait.
#pragma once

#include <QString>
#include <memory>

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

class Supervisor {
public:
    Supervisor(ServerProcess& server, std::shared_ptr<spdlog::logger> log);

    // Creates the data directory, takes a free port (the last run's when it is free), spawns the server
    // into `server` and waits until it accepts connections. Returns the port. Throws StartupError with
    // the fixed messages; a server already spawned stays in `server`.
    quint16 start(const SupervisorOptions& options);

private:
    ServerProcess& server_;
    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace pimlow::shell

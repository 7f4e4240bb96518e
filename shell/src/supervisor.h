// Starting and watching the server: directories, port, command, environment, spawn, the readiness wait,
// and the server's end.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "readiness.h"
#include "server_handle.h"
#include "server_process.h"
#include "startup_error.h"

namespace pimlow::shell {

class ListeningSocket;

struct SupervisorOptions {
    QString dataDir;        // the application data directory; empty when it could not be resolved
    QString resourceDir;    // the directory of the shell executable; empty when it could not be resolved
    QString serverProgram;  // empty: pimlow-server in resourceDir
    QString sessionSecret;
    ReadinessTiming timing;
    std::chrono::milliseconds stopGrace{5000};  // from SIGTERM to SIGKILL

    // The installed shell's values: data under the roaming application-data folder, resources beside
    // the executable, the secret from the environment or the compiled-in default.
    static SupervisorOptions forThisProgram();
};

// The data directory as path text, created with its parents and made private. Throws StartupError.
QString createDataDir(const SupervisorOptions& options);

class Supervisor : public QObject {
    Q_OBJECT
public:
    // Nothing when the server answers; otherwise why it did not.
    using Ready = std::function<void(const std::optional<StartupError>& failure)>;

    Supervisor(ServerProcess& server, std::shared_ptr<spdlog::logger> log);
    // Ends a wait that still runs; `ready` is then never called.
    ~Supervisor() override;
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    // Creates the data directory, binds the port (the last run's when it can) and holds it for the whole
    // run, spawns the server into `server` with the listening socket and returns the port; throws
    // StartupError with the fixed messages. The readiness wait then runs on the caller's event loop, and
    // `ready` runs there once: when the server answers, when it exits, or at the deadline. A server already
    // spawned stays in `server` either way.
    quint16 start(const SupervisorOptions& options, Ready ready);
    // Starts the server again on the same port, once it has ended unasked; `ready` as for `start`. A server
    // that does not answer in time is stopped. Returns false, and does nothing, while a server runs.
    bool restart(Ready ready);

signals:
    // The server ended after it had answered, and nobody stopped it.
    void serverEnded(const QString& description);

private:
    enum class State { Idle, Starting, Running, Ended };

    void spawn(Ready ready);
    void answered(bool answering, qint64 waitedMs);
    void ended(quint64 generation, const ServerExit& exit);

    ServerProcess& server_;
    std::shared_ptr<spdlog::logger> log_;
    QString dataDir_;
    ServerCommand command_;
    ReadinessTiming timing_;
    std::unique_ptr<ListeningSocket> socket_;
    std::unique_ptr<ReadinessProbe> probe_;
    Ready ready_;
    State state_ = State::Idle;
    quint64 generation_ = 0;  // of the latest spawn: the end of an earlier one is old news
};

}  // namespace pimlow::shell

/*
 * Resolves the data folder, program and listening socket, spawns the server into the shared
 * ServerProcess and waits for it to answer. start builds the command once and calls spawn; spawn
 * stores the handle and a ReadinessProbe whose callback, answered, settles the Starting state. The
 * server's end arrives queued from the handle's thread in ended, which either fails a pending
 * start or emits serverEnded. restart acts only in the Ended state and respawns with the same
 * command, so the port and environment stay as they were.
 */
#include "supervisor.h"

#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "identity.h"
#include "last_port.h"
#include "launch_environment.h"
#include "listening_socket.h"
#include "path_text.h"
#include "private_files.h"

namespace pimlow::shell {

SupervisorOptions SupervisorOptions::forThisProgram() {
    SupervisorOptions options;
    // With the application name set to the identifier and no organisation, this is
    // $XDG_DATA_HOME/net.drovik.pimlow on Linux and %APPDATA%\net.drovik.pimlow on Windows.
    options.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    options.resourceDir = QCoreApplication::applicationDirPath();
    options.sessionSecret = shell::sessionSecret(QProcessEnvironment::systemEnvironment());
    return options;
}

QString createDataDir(const SupervisorOptions& options) {
    // An empty path throws before any folder is made.
    if (options.dataDir.isEmpty()) throw StartupError(QStringLiteral("failed to resolve app data dir"));
    const QString dataDir = pathText(QDir::toNativeSeparators(options.dataDir));
    // An existing folder too: earlier versions left it open to every local user.
    if (!QDir().mkpath(dataDir) || !makePrivate(dataDir))
        throw StartupError(QStringLiteral("failed to create app data dir"), dataDir);
    return dataDir;
}

Supervisor::Supervisor(ServerProcess& server, std::shared_ptr<spdlog::logger> log)
    : server_(server), log_(std::move(log)) {}

Supervisor::~Supervisor() = default;

quint16 Supervisor::start(const SupervisorOptions& options, Ready ready) {
    dataDir_ = createDataDir(options);
    if (options.resourceDir.isEmpty()) throw StartupError(QStringLiteral("failed to resolve resource dir"));
    const QString resourceDir = pathText(QDir::toNativeSeparators(options.resourceDir));
    const QString program = options.serverProgram.isEmpty()
                                ? QDir(options.resourceDir).filePath(QString::fromLatin1(identity::kServerProgram))
                                : options.serverProgram;
    // A relative serverProgram is rejected before any port is bound.
    if (!QFileInfo(program).isAbsolute()) {
        throw StartupError(QStringLiteral("failed to create sidecar command"),
                           QStringLiteral("no absolute path: ") + program);
    }

    // The previous socket is dropped first, so two never exist at once.
    socket_.reset();
    socket_ = std::make_unique<ListeningSocket>(rememberedPort(dataDir_));
    const quint16 port = socket_->port();
    // Kept for restart, which respawns with exactly this command and descriptor.
    command_ = {program,
                launchEnvironment(QProcessEnvironment::systemEnvironment(),
                                  {port, dataDir_, resourceDir, options.sessionSecret}),
                socket_->descriptor(), options.stopGrace};
    timing_ = options.timing;
    try {
        spawn(std::move(ready));
    } catch (const StartupError&) {
        socket_.reset();  // no port stays held by a shell that is about to stop
        throw;
    }
    return port;
}

bool Supervisor::restart(Ready ready) {
    // Idle, Starting and Running all return false here.
    if (state_ != State::Ended) return false;
    // The ended server's handle is still held; stopping it joins its thread.
    server_.stop();  // the handle of the server that ended
    try {
        spawn([this, ready = std::move(ready)](const std::optional<StartupError>& failure) {
            // A spawned server that never answered is stopped and later connections are refused,
            // as after an end.
            if (failure && server_.stop()) socket_->refuseConnections(true);  // it never answered
            ready(failure);
        });
    } catch (const StartupError& failure) {
        socket_->refuseConnections(true);
        ready(failure);
    }
    return true;
}

void Supervisor::spawn(Ready ready) {
    // The end of an earlier spawn carries an older number and is ignored in ended.
    const quint64 generation = ++generation_;
    // The end is reported on the server's own thread; it reaches this object on the event loop, if the
    // object still exists then.
    QPointer<Supervisor> self(this);
    // Runs on the handle's thread; the QPointer drops the report if the supervisor is gone by the
    // time the event loop runs it.
    ServerHandle::Ended onEnd = [self, generation](const ServerExit& exit) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, exit] {
                if (self) self->ended(generation, exit);
            },
            Qt::QueuedConnection);
    };
    socket_->refuseConnections(false);
    QElapsedTimer sinceSpawn;
    sinceSpawn.start();
    // Throws StartupError when the process does not start; state_ and ready_ then stay as they
    // were.
    auto handle = std::make_unique<ServerHandle>(command_, log_, std::move(onEnd));
    log_->info("started {} (pid {}) on port {}, data in {}", command_.program.toStdString(), handle->pid(),
               socket_->port(), dataDir_.toStdString());
    server_.put(std::move(handle));
    // The end report is queued, so even a server that dies at once reaches ended only after state_
    // and ready_ are set.
    state_ = State::Starting;
    ready_ = std::move(ready);
    // Replacing an earlier probe destroys it, so its callback never runs.
    probe_ = std::make_unique<ReadinessProbe>(
        socket_->port(), timing_, [this, sinceSpawn](bool answering) { answered(answering, sinceSpawn.elapsed()); });
}

void Supervisor::answered(bool answering, qint64 waitedMs) {
    // The probe is calling from inside itself, so it is deleted later rather than reset now.
    probe_.release()->deleteLater();  // it is calling
    // Moved out so ready_ is empty afterwards and each spawn's callback runs once.
    auto ready = std::move(ready_);
    if (!answering) {
        state_ = State::Ended;
        ready(StartupError(QStringLiteral("server sidecar did not start listening in time")));
        return;
    }
    state_ = State::Running;
    log_->info("server is answering after {} ms", waitedMs);
    // Remembered only once the server answers on it.
    rememberPort(dataDir_, socket_->port());
    ready(std::nullopt);
}

void Supervisor::ended(quint64 generation, const ServerExit& exit) {
    // After a restart, for instance, generation_ is 2 and a late end of spawn 1 stops here.
    if (generation != generation_) return;
    const State was = state_;
    state_ = State::Ended;
    socket_->refuseConnections(true);
    // Destroying the probe means answered never runs for this spawn; ready gets the server's last
    // lines instead.
    if (was == State::Starting) {
        probe_.reset();
        log_->error("the server exited at start: {}", exit.description.toStdString());
        auto ready = std::move(ready_);
        ready(StartupError(QStringLiteral("server sidecar exited at start"), exit.description, exit.lastLines));
        return;
    }
    log_->error("the server ended unasked: {}", exit.description.toStdString());
    emit serverEnded(exit.description);
}

}  // namespace pimlow::shell

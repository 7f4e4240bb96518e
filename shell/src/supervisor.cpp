#include "supervisor.h"

#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "free_port.h"
#include "identity.h"
#include "launch_environment.h"
#include "path_text.h"
#include "private_files.h"
#include "startup_error.h"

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
    const QString dataDir = createDataDir(options);
    if (options.resourceDir.isEmpty()) throw StartupError(QStringLiteral("failed to resolve resource dir"));
    const QString resourceDir = pathText(QDir::toNativeSeparators(options.resourceDir));

    const quint16 port = takeFreePort(rememberedPort(dataDir));

    const QString program = options.serverProgram.isEmpty()
                                ? QDir(options.resourceDir).filePath(QString::fromLatin1(identity::kServerProgram))
                                : options.serverProgram;
    if (!QFileInfo(program).isAbsolute()) {
        throw StartupError(QStringLiteral("failed to create sidecar command"),
                           QStringLiteral("no absolute path: ") + program);
    }
    const auto environment = launchEnvironment(QProcessEnvironment::systemEnvironment(),
                                               {port, dataDir, resourceDir, options.sessionSecret});

    QElapsedTimer sinceSpawn;
    sinceSpawn.start();
    auto handle = std::make_unique<ServerHandle>(program, environment, log_);
    log_->info("started {} (pid {}) on port {}, data in {}", program.toStdString(), handle->pid(), port,
               dataDir.toStdString());
    server_.put(std::move(handle));

    wait_ = std::jthread(
        [this, port, dataDir, sinceSpawn, timing = options.timing, ready = std::move(ready)](std::stop_token stop) {
            const bool listening = waitUntilListening(port, timing, stop);
            if (stop.stop_requested()) return;
            if (listening) {
                log_->info("server is listening after {} ms", sinceSpawn.elapsed());
                rememberPort(dataDir, port);
            }
            QMetaObject::invokeMethod(
                &caller_, [ready, listening] { ready(listening); }, Qt::QueuedConnection);
        });
    return port;
}

}  // namespace pimlow::shell

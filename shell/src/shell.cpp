#include "shell.h"

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include "failure_report.h"
#include "identity.h"
#include "logging.h"
#include "main_window.h"
#include "midi_bridge.h"
#include "single_instance.h"
#include "supervisor.h"

namespace pimlow::shell {

void Shell::identify(QApplication& app) {
    // No organisation: the data directory is then the identifier itself under the roaming data folder.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QString::fromLatin1(identity::kIdentifier));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(identity::kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(identity::kIdentifier));
    QIcon icon;
    for (const char* size : {"32", "128", "256"})
        icon.addFile(QStringLiteral(":/pimlow/icon-%1.png").arg(QLatin1String(size)));
    app.setWindowIcon(icon);
}

Shell::Shell() {
    sinceStart_.start();
}

Shell::~Shell() {
    supervisor_.reset();
    midi_.reset();
    window_.reset();
    profile_.reset();
    server_.stop();
}

Shell::Started Shell::start(Failure failed) {
    try {
        initLogging(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs"));
    } catch (const std::exception& e) {
        throw StartupError(QString::fromStdString(e.what()));
    }
    auto log = appLog();
    log->info("{} {} starting", identity::kProductName, identity::kVersion);

    const auto options = SupervisorOptions::forThisProgram();
    const QString dataDir = createDataDir(options);
    instance_ = SingleInstance::claim(dataDir, log);
    if (!instance_) return Started::InTheRunningShell;

    supervisor_ = std::make_unique<Supervisor>(server_, log);
    const quint16 port = supervisor_->start(options, [this, failed](const std::optional<StartupError>& failure) {
        if (failure) {
            failed(*failure);
            return;
        }
        window_->open();
        if (!window_->isVisible()) failed(StartupError(QStringLiteral("failed to create main window")));
    });

    const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(port), QUrl::StrictMode);
    if (!address.isValid())
        throw StartupError(QStringLiteral("failed to parse the window address"), address.errorString());

    // The web engine starts while the server comes up, and the page is asked for at once: the request
    // waits on the shell's listening socket until the server takes it. The window shows once the server
    // answers. A named profile keeps the interface's local storage and cookies between runs; the default
    // one forgets.
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("pimlow"));
    profile_->setPersistentStoragePath(QDir(dataDir).filePath(QStringLiteral("web-profile")));
    window_ = std::make_unique<MainWindow>(
        profile_.get(), address, [this] { stopServer(); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); }, [this] { restartServer(); }, log);
    QObject::connect(window_.get(), &MainWindow::opened, window_.get(), [this, log, address](bool ok) {
        log->info("window shows {} ({}), {} ms after start", address.toString().toStdString(), ok ? "loaded" : "failed",
                  sinceStart_.elapsed());
    });
    QObject::connect(supervisor_.get(), &Supervisor::serverEnded, window_.get(),
                     [this] { window_->setServerState(ServerState::Ended); });
    startMidi();
    QObject::connect(instance_.get(), &SingleInstance::activationRequested, window_.get(), [this, log] {
        log->info("another launch asked for the window");
        window_->bringForward();
    });
    return Started::Here;
}

// MIDI keyboards reach the page through the bridge, since the window's web engine refuses Web MIDI.
void Shell::startMidi() {
    PageBridge* page = window_->pageBridge();
    auto source = openAlsaMidiSource(*appLog());
    if (!source) {
        page->setMidiSequencer(false);
        return;
    }
    midi_ = std::make_unique<MidiBridge>(std::move(source), std::chrono::seconds(1));
    page->setMidiInputs(midi_->inputs());
    QObject::connect(midi_.get(), &MidiBridge::inputsChanged, page, &PageBridge::setMidiInputs);
    QObject::connect(midi_.get(), &MidiBridge::message, page, &PageBridge::passMidiMessage);
}

void Shell::restartServer() {
    window_->setServerState(ServerState::Restarting);
    const bool restarting = supervisor_->restart([this](const std::optional<StartupError>& failure) {
        if (!failure) {
            appLog()->info("the server runs again");
            window_->setServerState(ServerState::Running);
            return;
        }
        window_->setServerState(ServerState::Ended);
        // Shown from the event loop, not from inside the supervisor's report.
        QMetaObject::invokeMethod(
            window_.get(),
            [this, failure = *failure] {
                reportFailure(QStringLiteral("Pimlow could not restart its server"), failure, window_.get());
            },
            Qt::QueuedConnection);
    });
    if (!restarting) window_->setServerState(ServerState::Running);  // it had not ended
}

void Shell::stopServer() {
    const qint64 pid = server_.pid();
    if (server_.stop()) appLog()->info("stopped the server (pid {})", pid);
}

}  // namespace pimlow::shell

#include "shell.h"

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "identity.h"
#include "logging.h"
#include "main_window.h"
#include "startup_error.h"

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
    window_.reset();
    profile_.reset();
    server_.stop();
}

void Shell::start(const SupervisorOptions& options, PageBridge::Opener opener) {
    try {
        initLogging(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs"));
    } catch (const std::exception& e) {
        throw StartupError(QString::fromStdString(e.what()));
    }
    auto log = appLog();
    log->info("{} {} starting", identity::kProductName, identity::kVersion);

    const quint16 port = Supervisor(server_, log).start(options);

    const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(port), QUrl::StrictMode);
    if (!address.isValid())
        throw StartupError(QStringLiteral("failed to parse the window address"), address.errorString());

    // A named profile keeps the interface's local storage and cookies between runs; the default one forgets.
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("pimlow"));
    profile_->setPersistentStoragePath(QDir(options.dataDir).filePath(QStringLiteral("web-profile")));
    if (!opener) opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    window_ = std::make_unique<MainWindow>(
        profile_.get(), address, [this] { stopServer(); }, std::move(opener), log);
    QObject::connect(window_->view(), &QWebEngineView::loadFinished, window_.get(), [this, log, address](bool ok) {
        log->info("window shows {} ({}), {} ms after start", address.toString().toStdString(), ok ? "loaded" : "failed",
                  sinceStart_.elapsed());
    });
    window_->show();
    if (!window_->isVisible()) throw StartupError(QStringLiteral("failed to create main window"));
}

void Shell::stopServer() {
    const qint64 pid = server_.pid();
    if (server_.stop()) appLog()->info("stopped the server (pid {})", pid);
}

}  // namespace pimlow::shell

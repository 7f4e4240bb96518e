#include "single_instance.h"

#include <spdlog/spdlog.h>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include "identity.h"
#include "private_files.h"
#include "startup_error.h"

namespace pimlow::shell {
namespace {

QString lockPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("pimlow.lock"));
}

// A socket inside the private data folder where the path fits a Unix socket address; otherwise (and on
// Windows, where it is a named pipe) a name derived from the folder.
QString channelName(const QString& dataDir) {
#ifdef Q_OS_UNIX
    const QString inFolder = QDir(dataDir).filePath(QStringLiteral("pimlow.socket"));
    if (inFolder.toLocal8Bit().size() < 100) return inFolder;
#endif
    const auto hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(identity::kIdentifier) + u'-' + QString::fromLatin1(hash.toHex().left(24));
}

// The running shell may have taken the lock a moment ago and not yet listen: a few tries.
bool askToActivate(const QString& name) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write("activate\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataDir) : lock_(lockPath(dataDir)) {
    // Held as long as the shell runs: only a dead owner makes it stale, never its age.
    lock_.setStaleLockTime(0);
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& dataDir, std::shared_ptr<spdlog::logger> log) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance(dataDir));
    const QString name = channelName(dataDir);
    for (int attempt = 0; !instance->lock_.tryLock(0); ++attempt) {
        if (instance->lock_.error() != QLockFile::LockFailedError) {
            // A folder where no lock can be written fails the start soon anyway; the lock must not be the cause.
            log->warn("could not lock {}; starting without the single-instance guard", lockPath(dataDir).toStdString());
            return instance;
        }
        // QLockFile trusts only a lock it can read that names a dead process of this host. An empty or
        // garbled lock, or another host's, is taken over too when no live process holds it: the removal
        // fails while its owner lives (it holds a kernel lock on the file).
        if (attempt < 3 && instance->lock_.removeStaleLockFile()) {
            log->info("took over {}, which no running shell held", lockPath(dataDir).toStdString());
            continue;
        }
        if (askToActivate(name)) {
            log->info("{} already runs with this data folder: asked it to show its window", identity::kProductName);
            return nullptr;
        }
        throw StartupError(QStringLiteral("another shell holds the data folder and does not answer"),
                           lockPath(dataDir));
    }
    makePrivate(lockPath(dataDir));

    auto* raw = instance.get();
    instance->server_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);  // a socket left by a shell that died; the lock says nobody uses it
    if (!instance->server_.listen(name)) {
        log->warn("later launches cannot reach this one: {}", instance->server_.errorString().toStdString());
        return instance;
    }
    QObject::connect(&instance->server_, &QLocalServer::newConnection, raw, [raw] {
        while (QLocalSocket* socket = raw->server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit raw->activationRequested();
        }
    });
    return instance;
}

}  // namespace pimlow::shell

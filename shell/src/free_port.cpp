#include "free_port.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTcpServer>

#include "startup_error.h"

namespace pimlow::shell {
namespace {

QString portFile(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("last-port")); }

}  // namespace

quint16 takeFreePort(std::optional<quint16> preferred) {
    QTcpServer listener;
    if (preferred && *preferred != 0 && listener.listen(QHostAddress::LocalHost, *preferred)) {
        listener.close();
        return *preferred;
    }
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        throw StartupError(QStringLiteral("failed to find a free port"), listener.errorString());
    }
    const quint16 port = listener.serverPort();
    listener.close();
    if (port == 0) throw StartupError(QStringLiteral("failed to read the address of the free port"));
    return port;
}

std::optional<quint16> rememberedPort(const QString& dataDir) {
    QFile file(portFile(dataDir));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const uint value = file.read(16).trimmed().toUInt(&ok);
    if (!ok || value == 0 || value > 65535) return std::nullopt;
    return static_cast<quint16>(value);
}

void rememberPort(const QString& dataDir, quint16 port) {
    QSaveFile file(portFile(dataDir));
    if (!file.open(QIODevice::WriteOnly)) return;  // only a preference: losing it costs the stored settings
    file.write(QByteArray::number(port) + '\n');
    file.commit();
}

}  // namespace pimlow::shell

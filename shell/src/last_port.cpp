#include "last_port.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace pimlow::shell {
namespace {

QString portFile(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("last-port"));
}

}  // namespace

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
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // the new file, before it takes the name
    file.write(QByteArray::number(port) + '\n');
    file.commit();
}

}  // namespace pimlow::shell

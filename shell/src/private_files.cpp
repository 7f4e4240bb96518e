/*
 * Sets owner-only permissions, adding owner execute for directories so they can still be entered.
 */
#include "private_files.h"

#include <QFile>
#include <QFileInfo>

namespace pimlow::shell {

bool makePrivate(const QString& path) {
    QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    if (QFileInfo(path).isDir()) owner |= QFile::ExeOwner;
    return QFile::setPermissions(path, owner);
}

}  // namespace pimlow::shell

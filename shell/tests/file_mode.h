// The permission bits of a file, as `ls -l` shows them; -1 when there is no such file.
#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

inline int fileMode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// The data folder holds the user's accounts and history: other local users may not read anything in it,
// whatever the umask.
#pragma once

#include <QString>

namespace pimlow::shell {

// A directory becomes 0700, a file 0600. Returns whether that worked.
bool makePrivate(const QString& path);

}  // namespace pimlow::shell

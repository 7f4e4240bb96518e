// Paths become text before they reach the server's environment.
#pragma once

#include <QString>
#include <filesystem>

namespace pimlow::shell {

// Drops a leading extended-length marker (\\?\), which the server could not use in a joined path.
QString pathText(const QString& path);
// Bytes that are not valid Unicode become replacement characters; such a path keeps any marker.
QString pathText(const std::filesystem::path& path);

}  // namespace pimlow::shell

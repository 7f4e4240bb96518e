// The shell's log: records with the target "app_lib", threshold info, to standard output and a file.
#pragma once

#include <QString>
#include <memory>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace pimlow::shell {

// The "app_lib" logger; until initLogging runs it writes to standard output only.
std::shared_ptr<spdlog::logger> appLog();

// A file rotated at `bytes` and kept `files` deep, each file 0600 from the moment it is opened.
std::shared_ptr<spdlog::sinks::sink> privateRotatingFile(const QString& path, std::size_t bytes, std::size_t files);

// Adds a rotating file in `logDir` (created 0700 if missing) and routes Qt's own messages into the log.
// Throws std::exception when the file cannot be opened.
void initLogging(const QString& logDir);

// The file that initLogging opened; empty before.
QString logFilePath();

}  // namespace pimlow::shell

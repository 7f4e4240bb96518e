// The shell's log: records with the target "app_lib", threshold info, to standard output and a file.
#pragma once

#include <QString>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

// The "app_lib" logger; until initLogging runs it writes to standard output only.
std::shared_ptr<spdlog::logger> appLog();

// Adds a rotating file in `logDir` (created if missing) and routes Qt's own messages into the log.
// Throws std::exception when the file cannot be opened.
void initLogging(const QString& logDir);

}  // namespace pimlow::shell

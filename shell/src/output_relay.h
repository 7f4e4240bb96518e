// Copies the server's output into the shell's log, line by line.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <array>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

enum class OutputStream { Standard, Error };

class OutputRelay {
public:
    explicit OutputRelay(std::shared_ptr<spdlog::logger> log);

    // Logs every line completed by `bytes`: "[server] " + the line, at info for standard output and at
    // warning for standard error. Bytes that are not UTF-8 become replacement characters.
    void feed(OutputStream stream, const QByteArray& bytes);
    // The end of the streams: a last line without its newline is logged too.
    void finish();
    // The last few lines of both streams, oldest first: what a server that failed said last.
    QStringList lastLines() const { return lastLines_; }

private:
    void logLine(OutputStream stream, QByteArrayView line);

    std::shared_ptr<spdlog::logger> log_;
    std::array<QByteArray, 2> pending_;
    QStringList lastLines_;
};

}  // namespace pimlow::shell

/*
 * Splits each stream's bytes into lines and logs each line. A partial line is buffered per stream,
 * so halves from the two streams never join. The last three lines are kept for lastLines.
 */
#include "output_relay.h"

#include <spdlog/spdlog.h>
#include <QString>

namespace pimlow::shell {
namespace {
std::size_t index(OutputStream stream) {
    return stream == OutputStream::Standard ? 0 : 1;
}
constexpr qsizetype kLastLines = 3;
}  // namespace

OutputRelay::OutputRelay(std::shared_ptr<spdlog::logger> log) : log_(std::move(log)) {}

void OutputRelay::feed(OutputStream stream, const QByteArray& bytes) {
    QByteArray& pending = pending_[index(stream)];
    pending += bytes;
    qsizetype start = 0;
    // Example: pending "ab" fed "c\nde" logs "abc". start then becomes 4, and "de" stays pending.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
        logLine(stream, QByteArrayView(pending).sliced(start, end - start));
        start = end + 1;
    }
    pending.remove(0, start);
}

void OutputRelay::finish() {
    for (auto stream : {OutputStream::Standard, OutputStream::Error}) {
        QByteArray& pending = pending_[index(stream)];
        if (!pending.isEmpty()) logLine(stream, pending);
        pending.clear();
    }
}

void OutputRelay::logLine(OutputStream stream, QByteArrayView line) {
    // A CRLF ending loses its carriage return as well.
    if (line.endsWith('\r')) line.chop(1);
    const QString decoded = QString::fromUtf8(line);
    lastLines_.append(decoded);
    // One window shared by both streams, holding at most three lines.
    if (lastLines_.size() > kLastLines) lastLines_.removeFirst();
    const std::string text = decoded.toStdString();
    log_->log(stream == OutputStream::Standard ? spdlog::level::info : spdlog::level::warn, "[server] {}", text);
}

}  // namespace pimlow::shell

// A start-up failure: a fixed lower-case message, then ": " and the cause when there is one.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace pimlow::shell {

class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString& message, const QString& cause = {}, QStringList serverLines = {})
        : std::runtime_error((cause.isEmpty() ? message : message + QStringLiteral(": ") + cause).toStdString()),
          serverLines_(std::move(serverLines)) {}

    // The last lines the server wrote, when it was the server that failed.
    const QStringList& serverLines() const { return serverLines_; }

private:
    QStringList serverLines_;
};

}  // namespace pimlow::shell

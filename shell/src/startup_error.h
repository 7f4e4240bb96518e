// A start-up failure: a fixed lower-case message, then ": " and the cause when there is one.
#pragma once

#include <QString>
#include <stdexcept>

namespace pimlow::shell {

class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString& message, const QString& cause = {})
        : std::runtime_error((cause.isEmpty() ? message : message + QStringLiteral(": ") + cause).toStdString()) {}
};

}  // namespace pimlow::shell

// A failure the user must see: a shell started from a menu has nobody reading its standard error.
#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace pimlow::shell {

// Logs `failure`, writes it to standard error and shows it in a message box titled `title`, with what
// the server wrote last (for a StartupError that has it) and where the log is. Returns once the box is closed.
void reportFailure(const QString& title, const std::exception& failure, QWidget* parent = nullptr);

}  // namespace pimlow::shell

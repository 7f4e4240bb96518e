/*
 * Reports a failure in three places: the app log, standard error (flushed at once) and a modal
 * box, whose extra text holds the server's last lines for a StartupError and the log path.
 */
#include "failure_report.h"

#include <spdlog/spdlog.h>
#include <QMessageBox>
#include <cstdio>

#include "logging.h"
#include "startup_error.h"

namespace pimlow::shell {

void reportFailure(const QString& title, const std::exception& failure, QWidget* parent) {
    appLog()->critical("{}", failure.what());
    std::fprintf(stderr, "pimlow: %s\n", failure.what());
    std::fflush(stderr);

    QStringList details;
    // Other exceptions, or a StartupError with no lines, add nothing here.
    if (const auto* startup = dynamic_cast<const StartupError*>(&failure); startup && !startup->serverLines().isEmpty())
        details << QStringLiteral("The server's last lines:\n") + startup->serverLines().join(u'\n');
    const QString log = logFilePath();
    details << (log.isEmpty() ? QStringLiteral("No log file could be written.") : QStringLiteral("The log: ") + log);

    QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(failure.what()), QMessageBox::Ok, parent);
    box.setInformativeText(details.join(QStringLiteral("\n\n")));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

}  // namespace pimlow::shell

// pimlow: the desktop shell of Pimlow.
#include <QApplication>

#include "failure_report.h"
#include "quit_on_signal.h"
#include "shell.h"

int main(int argc, char* argv[]) {
    // The icons and the page script are linked in from a static library: without this they are dropped.
    Q_INIT_RESOURCE(shell);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    pimlow::shell::Shell::identify(app);
    pimlow::shell::Shell shell;
    const QString failedToStart = QStringLiteral("Pimlow could not start");
    try {
        const auto started = shell.start([&failedToStart](const pimlow::shell::StartupError& e) {
            pimlow::shell::reportFailure(failedToStart, e);
            QCoreApplication::exit(1);
        });
        if (started == pimlow::shell::Shell::Started::InTheRunningShell) return 0;
    } catch (const std::exception& e) {
        pimlow::shell::reportFailure(failedToStart, e);
        return 1;
    }
    // The final exit event: the server goes whatever ended the event loop.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&shell] { shell.stopServer(); });
    pimlow::shell::QuitOnSignal quitOnSignal;
    return QApplication::exec();
}

// pimlow: the desktop shell of Pimlow.
#include <spdlog/spdlog.h>
#include <QApplication>
#include <cstdio>

#include "logging.h"
#include "quit_on_signal.h"
#include "shell.h"

namespace {

void reportFailure(const std::exception& e) {
    pimlow::shell::appLog()->critical("{}", e.what());
    std::fprintf(stderr, "pimlow: %s\n", e.what());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    pimlow::shell::Shell::identify(app);
    pimlow::shell::Shell shell;
    try {
        const auto started = shell.start([](const pimlow::shell::StartupError& e) {
            reportFailure(e);
            QCoreApplication::exit(1);
        });
        if (started == pimlow::shell::Shell::Started::InTheRunningShell) return 0;
    } catch (const std::exception& e) {
        reportFailure(e);
        return 1;
    }
    // The final exit event: the server goes whatever ended the event loop.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&shell] { shell.stopServer(); });
    pimlow::shell::QuitOnSignal quitOnSignal;
    return QApplication::exec();
}

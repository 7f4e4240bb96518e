// pimlow: the desktop shell of Pimlow.
#include <spdlog/spdlog.h>
#include <QApplication>
#include <cstdio>

#include "logging.h"
#include "quit_on_signal.h"
#include "shell.h"

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    pimlow::shell::Shell::identify(app);
    pimlow::shell::Shell shell;
    try {
        shell.start();
    } catch (const std::exception& e) {
        pimlow::shell::appLog()->critical("{}", e.what());
        std::fprintf(stderr, "pimlow: %s\n", e.what());
        return 1;
    }
    // The final exit event: the server goes whatever ended the event loop.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&shell] { shell.stopServer(); });
    pimlow::shell::QuitOnSignal quitOnSignal;
    return QApplication::exec();
}

// The owner of everything the running shell holds: the server, the web profile and the window.
#pragma once

#include <QElapsedTimer>
#include <QUrl>
#include <memory>

#include "page_bridge.h"
#include "server_process.h"
#include "supervisor.h"

class QApplication;
class QWebEngineProfile;

namespace pimlow::shell {

class MainWindow;

class Shell {
public:
    // Names, version, icon and desktop entry of the application; before anything asks for a path.
    static void identify(QApplication& app);

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The start-up hook: logging, the server, the window. Throws StartupError.
    void start(const SupervisorOptions& options = SupervisorOptions::forThisProgram(), PageBridge::Opener opener = {});
    // The exit handler; the window's close request does the same.
    void stopServer();

    ServerProcess& server() { return server_; }
    MainWindow* window() const { return window_.get(); }

private:
    QElapsedTimer sinceStart_;
    ServerProcess server_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace pimlow::shell

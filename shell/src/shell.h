// The owner of everything the running shell holds: the server, the web profile and the window.
#pragma once

#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "server_process.h"
#include "startup_error.h"

class QApplication;
class QWebEngineProfile;

namespace pimlow::shell {

class MainWindow;
class MidiBridge;
class SingleInstance;
class Supervisor;

class Shell {
public:
    // Names, version, icon and desktop entry of the application; before anything asks for a path.
    static void identify(QApplication& app);

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    enum class Started { Here, InTheRunningShell };
    // A start-up failure that comes after `start` has returned, on the event loop.
    using Failure = std::function<void(const StartupError&)>;

    // The start-up hook: logging, the data folder and its lock, the server, and the web engine while the
    // server comes up; the window shows once the server answers. Throws StartupError; a later failure goes
    // to `failed`. When another shell runs on the same data folder it is asked to show its window instead.
    Started start(Failure failed);
    // The exit handler; the window's close request does the same.
    void stopServer();

private:
    // The page's request after the server ended unasked; the window tells how it goes.
    void restartServer();
    void startMidi();

    QElapsedTimer sinceStart_;
    ServerProcess server_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MidiBridge> midi_;        // none without a sequencer
    std::unique_ptr<Supervisor> supervisor_;  // last: its wait ends before the window and the server go
};

}  // namespace pimlow::shell

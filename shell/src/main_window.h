// The one window: label "main", title "Pimlow", 1200 × 860, showing the server's interface.
#pragma once

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "page_bridge.h"

class QPrinter;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace pimlow::shell {

class WebPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Built hidden, and asks for the page at once: the request waits on the shell's listening socket until
    // the server takes it. `onCloseRequest` runs on every close request, before the window closes; the
    // close is never refused. `restarter` starts the server again when the page asks.
    MainWindow(QWebEngineProfile* profile, QUrl address, std::function<void()> onCloseRequest,
               PageBridge::Opener opener, PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log);
    ~MainWindow() override;

    // Shows the window.
    void open();
    // In front of the other windows, also when minimised; a window not yet open stays hidden.
    void bringForward();
    // What the page is told about the server.
    void setServerState(ServerState state);
    // The page's side of the bridge, for what else the shell tells it (MIDI keyboards).
    PageBridge* pageBridge() const;

signals:
    // Once: the window is shown and the server's page has finished loading (true) or failed to (false).
    void opened(bool loaded);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void reportOpened();
    void print();
    void saveDownload(QWebEngineDownloadRequest* download);

    QUrl address_;
    std::function<void()> onCloseRequest_;
    std::shared_ptr<spdlog::logger> log_;
    QWebEngineView* view_;
    WebPage* page_;
    std::optional<bool> firstLoad_;
    bool reportedOpen_ = false;
    std::unique_ptr<QPrinter> printer_;  // the one being printed to, until the page is printed
};

}  // namespace pimlow::shell

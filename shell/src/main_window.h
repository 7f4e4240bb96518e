// The one window: label "main", title "Pimlow", 1200 × 860, showing the server's interface.
#pragma once

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

#include "page_bridge.h"

class QWebEngineProfile;
class QWebEngineView;

namespace pimlow::shell {

class WebPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Built hidden, so that the web engine can start before the server listens. `onCloseRequest` runs on
    // every close request, before the window closes; the close is never refused.
    MainWindow(QWebEngineProfile* profile, QUrl address, std::function<void()> onCloseRequest,
               PageBridge::Opener opener, std::shared_ptr<spdlog::logger> log);
    ~MainWindow() override;

    // Loads the server's address and shows the window.
    void open();
    // In front of the other windows, also when minimised; a window not yet open stays hidden.
    void bringForward();

signals:
    // The server's page finished loading, or failed to.
    void loaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void print();

    QUrl address_;
    std::function<void()> onCloseRequest_;
    std::shared_ptr<spdlog::logger> log_;
    QWebEngineView* view_;
    WebPage* page_;
    bool warmUpForgotten_ = false;
};

}  // namespace pimlow::shell

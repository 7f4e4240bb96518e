// The one window: label "main", title "Pimlow", 1200 × 860, showing the server's interface.
#pragma once

#include <QMainWindow>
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
    // `onCloseRequest` runs on every close request, before the window closes; the close is never refused.
    MainWindow(QWebEngineProfile* profile, const QUrl& address, std::function<void()> onCloseRequest,
               PageBridge::Opener opener, std::shared_ptr<spdlog::logger> log);
    ~MainWindow() override;

    QWebEngineView* view() const { return view_; }
    WebPage* page() const { return page_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void print();

    std::function<void()> onCloseRequest_;
    std::shared_ptr<spdlog::logger> log_;
    QWebEngineView* view_;
    WebPage* page_;
};

}  // namespace pimlow::shell

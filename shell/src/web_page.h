// The main window's page: the link-opening script, the page bridge, and no windows of its own.
#pragma once

#include <QWebEnginePage>
#include <memory>

#include "page_bridge.h"

namespace pimlow::shell {

class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, const QString& windowLabel, PageBridge::Opener opener,
            std::shared_ptr<spdlog::logger> log, QObject* parent = nullptr);

protected:
    // A new window never opens in the app: its address goes to the system instead, if allowed.
    QWebEnginePage* createWindow(WebWindowType type) override;
    // A link to another site leaves the window where it is and opens in the system's handler.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    PageBridge* bridge_;
};

}  // namespace pimlow::shell

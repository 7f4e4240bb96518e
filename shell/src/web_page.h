// The main window's page: the page script, the page bridge, no windows of its own, and no address but the
// shell's own server.
#pragma once

#include <QWebEnginePage>
#include <memory>

#include "page_bridge.h"

namespace pimlow::shell {

class WebPage : public QWebEnginePage {
public:
    // `home` is the address of the server the shell started: the page shows nothing from anywhere else.
    WebPage(QWebEngineProfile* profile, QUrl home, const QString& windowLabel, PageBridge::Opener opener,
            PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log, QObject* parent = nullptr);

    PageBridge* bridge() const { return bridge_; }

protected:
    // A new window never opens in the app: its address goes to the system instead, if allowed.
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The window stays on the shell's server: a link elsewhere opens in the system's handler, and any
    // other way of going elsewhere (a script, a form, a redirect) is refused.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    // The microphone for the shell's own pages; nothing else is granted, and nothing is asked.
    void decidePermission(const QUrl& securityOrigin, Feature feature);

    QUrl home_;
    std::shared_ptr<spdlog::logger> log_;
    PageBridge* bridge_;
};

}  // namespace pimlow::shell

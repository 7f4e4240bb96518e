// The main window's page: the page script, the page bridge, no windows of its own, and no address but the
// shell's own server. The system's browser gets an address only for a user's click.
#pragma once

#include <QWebEnginePage>
#include <memory>

#include "page_bridge.h"

class QWebEngineNewWindowRequest;

namespace pimlow::shell {

class WebPage : public QWebEnginePage {
public:
    // `home` is the address of the server the shell started: the page shows nothing from anywhere else.
    WebPage(QWebEngineProfile* profile, QUrl home, const QString& windowLabel, PageBridge::Opener opener,
            PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log, QObject* parent = nullptr);

    PageBridge* bridge() const { return bridge_; }

protected:
    // The window stays on the shell's server: going elsewhere (a link, a script, a form, a redirect) is
    // refused. The page script turns a click on a link elsewhere into a new window, which the user's
    // click lets through.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    // A new window never opens in the app, nor waits hidden: the web engine frees it as soon as this
    // returns. Its address goes to the system's handler when a user's click asked for it and the table
    // allows the address.
    void decideNewWindow(QWebEngineNewWindowRequest& request);
    // The microphone for the shell's own pages; nothing else is granted, and nothing is asked.
    void decidePermission(const QUrl& securityOrigin, Feature feature);

    QUrl home_;
    std::shared_ptr<spdlog::logger> log_;
    PageBridge* bridge_;
};

}  // namespace pimlow::shell

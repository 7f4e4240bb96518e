#include "web_page.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace pimlow::shell {
namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// Catches the first address of a would-be new window and hands it on; it never loads anything.
class NewWindowCatcher : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile* profile, PageBridge* bridge, QObject* parent)
        : QWebEnginePage(profile, parent), bridge_(bridge) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        bridge_->open(url.toString());
        deleteLater();
        return false;
    }

private:
    PageBridge* bridge_;
};

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, const QString& windowLabel, PageBridge::Opener opener,
                 std::shared_ptr<spdlog::logger> log, QObject* parent)
    : QWebEnginePage(profile, parent),
      bridge_(new PageBridge(
          windowLabel, [this] { return url(); }, std::move(opener), std::move(log), this)) {
    // The bridge lives in an isolated world: the interface's own scripts cannot reach it.
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("pimlowShell"), bridge_);
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("pimlow-link-opening"));
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' +
                         resourceText(QStringLiteral(":/pimlow/link_opening.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    return new NewWindowCatcher(profile(), bridge_, this);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && type == NavigationTypeLinkClicked && !sameOrigin(url, this->url())) {
        bridge_->open(url.toString());
        return false;
    }
    return true;
}

}  // namespace pimlow::shell

#include "web_page.h"

#include <spdlog/spdlog.h>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "permissions.h"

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

WebPage::WebPage(QWebEngineProfile* profile, QUrl home, const QString& windowLabel, PageBridge::Opener opener,
                 PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log, QObject* parent)
    : QWebEnginePage(profile, parent),
      home_(std::move(home)),
      log_(log),
      bridge_(new PageBridge(
          windowLabel, [this] { return url(); }, std::move(opener), std::move(restarter), std::move(log), this)) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::decidePermission);
    // The bridge lives in an isolated world: the interface's own scripts cannot reach it.
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("pimlowShell"), bridge_);
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("pimlow-page-script"));
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' +
                         resourceText(QStringLiteral(":/pimlow/page_script.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
}

void WebPage::decidePermission(const QUrl& securityOrigin, Feature feature) {
    PageFeature asked = PageFeature::Other;
    switch (feature) {
        case MediaAudioCapture: asked = PageFeature::AudioCapture; break;
        case MediaVideoCapture: asked = PageFeature::VideoCapture; break;
        case MediaAudioVideoCapture: asked = PageFeature::AudioVideoCapture; break;
        case DesktopVideoCapture: asked = PageFeature::DesktopVideoCapture; break;
        case DesktopAudioVideoCapture: asked = PageFeature::DesktopAudioVideoCapture; break;
        case Geolocation: asked = PageFeature::Geolocation; break;
        case Notifications: asked = PageFeature::Notifications; break;
        case MouseLock: asked = PageFeature::MouseLock; break;
    }
    const bool granted = isFeatureGranted(securityOrigin, home_, asked);
    const std::string origin = securityOrigin.toDisplayString().toStdString();
    if (granted) {
        log_->info("granted the microphone to {}", origin);
    } else {
        log_->warn("refused a page permission ({}) to {}", static_cast<int>(feature), origin);
    }
    setFeaturePermission(securityOrigin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    return new NewWindowCatcher(profile(), bridge_, this);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || sameOrigin(url, home_)) return true;
    if (type == NavigationTypeLinkClicked) bridge_->open(url.toString());
    return false;
}

}  // namespace pimlow::shell

#include "web_page.h"

#include <spdlog/spdlog.h>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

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

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QUrl home, const QString& windowLabel, PageBridge::Opener opener,
                 PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log, QObject* parent)
    : QWebEnginePage(profile, parent),
      home_(std::move(home)),
      log_(log),
      bridge_(new PageBridge(
          windowLabel, [this] { return url(); }, std::move(opener), std::move(restarter), std::move(log), this)) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::decidePermission);
    // No window is created for the page (createWindow stays the base's, which makes none), so every request
    // for one comes here, and the web engine drops the new page unless it is adopted, which it never is.
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::decideNewWindow);
    // The shell alone hands addresses to the system: the web engine launches no handler of its own (for
    // mailto: and other schemes it does not load).
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The bridge lives in an isolated world: the interface's own scripts cannot reach it.
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("pimlowShell"), bridge_);
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("pimlow-page-script"));
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QStringLiteral("\nconst bridgeNames = ") +
                         resourceText(QStringLiteral(":/pimlow/page_bridge_names.json")) + QStringLiteral(";\n") +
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

// The web engine marks a window as the user's only while a click's activation lasts, and spends the
// activation on the first window opened: a loop of windows, or the page script's window on top of the
// page's own, gets one address to the system at most.
void WebPage::decideNewWindow(QWebEngineNewWindowRequest& request) {
    const QString address = request.requestedUrl().toString(QUrl::FullyEncoded);
    if (!request.isUserInitiated()) {
        log_->warn("refused a window the page opened without a click ({})", address.toStdString());
        return;
    }
    bridge_->open(address);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (!isMainFrame || sameOrigin(url, home_)) return true;
    log_->warn("refused to leave the server's pages for {}", url.toString(QUrl::FullyEncoded).toStdString());
    return false;
}

}  // namespace pimlow::shell

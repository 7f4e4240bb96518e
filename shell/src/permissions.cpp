#include "permissions.h"

#include <QRegularExpression>

#include "identity.h"

namespace pimlow::shell {
namespace {

// "http://127.0.0.1:*": the local server on any port.
bool isAllowedOrigin(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

// The shell's own server: `home`'s scheme, host and port.
bool sameOrigin(const QUrl& url, const QUrl& home) {
    return url.isValid() && home.isValid() && url.scheme() == home.scheme() && url.host() == home.host() &&
           url.port() == home.port() && isAllowedOrigin(url);
}

}  // namespace

bool isOpenableAddress(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(address).hasMatch();
}

// Opening an address, starting the server program again and hearing keyboards are all the bridge
// offers.
bool isAllowed(const PermissionRequest& request) {
    if (request.windowLabel != QLatin1String(identity::kWindowLabel) || !isAllowedOrigin(request.pageUrl)) return false;
    if (request.operation == QLatin1String("shell:open")) return isOpenableAddress(request.argument);
    if (request.operation == QLatin1String("shell:spawn"))
        return request.argument == QLatin1String(identity::kServerName);
    if (request.operation == QLatin1String("midi:listen")) return request.argument.isEmpty();
    return false;
}

bool isFeatureGranted(const QUrl& securityOrigin, const QUrl& home, PageFeature feature) {
    return sameOrigin(securityOrigin, home) && feature == PageFeature::AudioCapture;
}

bool isDownloadAllowed(const QUrl& download, const QUrl& home) {
    return sameOrigin(download, home);
}

}  // namespace pimlow::shell

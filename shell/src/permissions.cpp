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

// A message's own fields (RFC 6068). Mail programs take others too, and some of those attach a file of
// the user's to the message (`attach`, `attachment`): a page could mail itself the user's files.
bool isPlainMailto(const QString& address) {
    static const QStringList kMessageFields{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                            QStringLiteral("subject"), QStringLiteral("body")};
    static const QRegularExpression kRecipient(QStringLiteral(R"(^mailto:\w[^?]*(\?|$))"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const auto recipient = kRecipient.match(address);
    if (!recipient.hasMatch()) return false;
    const QString fields = address.mid(recipient.capturedEnd());
    if (fields.isEmpty()) return recipient.captured(1).isEmpty();
    // Only `&` separates fields; a program that also splits at `;` or a second `?` would find more.
    if (fields.contains(u';') || fields.contains(u'?')) return false;
    for (const QString& field : fields.split(u'&')) {
        const QString name = QUrl::fromPercentEncoding(field.section(u'=', 0, 0).toUtf8()).toLower();
        if (!kMessageFields.contains(name)) return false;
    }
    return true;
}

}  // namespace

bool isOpenableAddress(const QString& address) {
    static const QRegularExpression kWeb(QStringLiteral(R"(^https?://\w+.+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return kWeb.match(address).hasMatch() || isPlainMailto(address);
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

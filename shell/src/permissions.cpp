#include "permissions.h"

#include <QRegularExpression>

#include "identity.h"

namespace pimlow::shell {
namespace {

// "http://127.0.0.1:*": the local server on any port.
bool isAllowedOrigin(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

}  // namespace

bool isOpenableAddress(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(address).hasMatch();
}

// Opening an address is the one operation the bridge offers; anything else is refused.
bool isAllowed(const PermissionRequest& request) {
    return request.windowLabel == QLatin1String(identity::kWindowLabel) && isAllowedOrigin(request.pageUrl) &&
           request.operation == QLatin1String("shell:open") && isOpenableAddress(request.argument);
}

}  // namespace pimlow::shell

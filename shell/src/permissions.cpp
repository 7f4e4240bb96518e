#include "permissions.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "identity.h"

namespace pimlow::shell {
namespace {

enum class Argument { Any, OpenableAddress, ServerProgram };

struct Grant {
    const char* operation;  // "group:*" grants the whole group
    Argument argument;
};

// The window shell's default groups, opening an address, and starting the server program.
// Not granted (and so refused): "log:*", "shell:kill", "shell:stdin-write" and everything else.
constexpr std::array kGrants{
    Grant{"app:*", Argument::Any},
    Grant{"event:*", Argument::Any},
    Grant{"image:*", Argument::Any},
    Grant{"menu:*", Argument::Any},
    Grant{"path:*", Argument::Any},
    Grant{"resources:*", Argument::Any},
    Grant{"tray:*", Argument::Any},
    Grant{"webview:*", Argument::Any},
    Grant{"window:*", Argument::Any},
    Grant{"shell:open", Argument::OpenableAddress},
    Grant{"shell:execute", Argument::ServerProgram},
    Grant{"shell:spawn", Argument::ServerProgram},
};

constexpr std::array kWindows{identity::kWindowLabel};

// "http://127.0.0.1:*": the local server on any port.
bool isAllowedOrigin(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

bool matches(const Grant& grant, const QString& operation) {
    const QLatin1String name(grant.operation);
    if (name.endsWith(QLatin1String(":*"))) {
        const auto group = name.chopped(1);  // "app:"
        return operation.startsWith(group) && operation.size() > group.size();
    }
    return operation == name;
}

bool argumentAllowed(Argument rule, const QString& argument) {
    switch (rule) {
        case Argument::Any: return true;
        case Argument::OpenableAddress: return isOpenableAddress(argument);
        case Argument::ServerProgram: return argument == QLatin1String(identity::kServerProgram);
    }
    return false;
}

}  // namespace

bool isOpenableAddress(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(address).hasMatch();
}

bool isAllowed(const PermissionRequest& request) {
    const bool windowKnown = std::any_of(kWindows.begin(), kWindows.end(), [&](const char* label) {
        return request.windowLabel == QLatin1String(label);
    });
    if (!windowKnown || !isAllowedOrigin(request.pageUrl)) return false;
    return std::any_of(kGrants.begin(), kGrants.end(), [&](const Grant& grant) {
        return matches(grant, request.operation) && argumentAllowed(grant.argument, request.argument);
    });
}

}  // namespace pimlow::shell

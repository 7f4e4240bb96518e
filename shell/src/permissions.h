// What a page in a window may ask of the shell through the page bridge.
#pragma once

#include <QString>
#include <QUrl>

namespace pimlow::shell {

struct PermissionRequest {
    QString windowLabel;
    QUrl pageUrl;       // only its origin counts
    QString operation;  // "group:action", e.g. "shell:open"
    QString argument;   // the address for "shell:open", the program for "shell:spawn"
};

// From the main window's local page: opening an allowed address, and (re)starting the server program.
// Anything else is refused.
bool isAllowed(const PermissionRequest& request);

// Addresses the shell hands to the system's default handler.
bool isOpenableAddress(const QString& address);

}  // namespace pimlow::shell

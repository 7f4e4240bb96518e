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

// From the main window's local page: opening an allowed address, (re)starting the server program and
// hearing MIDI keyboards ("midi:listen"). Anything else is refused.
bool isAllowed(const PermissionRequest& request);

// What a page may ask of the web engine itself.
enum class PageFeature {
    AudioCapture,
    VideoCapture,
    AudioVideoCapture,
    DesktopVideoCapture,
    DesktopAudioVideoCapture,
    Geolocation,
    Notifications,
    MouseLock,
    Other
};

// The microphone, to pages of the shell's own server (`home`'s origin: scheme, host and port) only;
// everything else is refused.
bool isFeatureGranted(const QUrl& securityOrigin, const QUrl& home, PageFeature feature);

// Files the window may save: those its own server's pages download from that server (the class
// gradebook), nothing from elsewhere.
bool isDownloadAllowed(const QUrl& download, const QUrl& home);

// Addresses the shell hands to the system's default handler, in their fully encoded form: http and https,
// and mailto with no fields but the recipients, subject and body.
bool isOpenableAddress(const QString& address);

}  // namespace pimlow::shell

/*
 * Runs the shell's permission functions over tables of cases. isAllowed decides a
 * PermissionRequest from a window name, page URL, operation and argument. isOpenableAddress
 * decides which addresses may be passed to the system. isFeatureGranted and isDownloadAllowed
 * compare a page or download URL against the shell's home URL. Each row pairs an input with the
 * expected answer, and a failing check prints the row so that the report names its case.
 */
#include "permissions.h"

#include <gtest/gtest.h>

namespace pimlow::shell {
namespace {

// One row of the isAllowed table. Plain C strings keep the table compact; they are converted to Qt
// types when the request is built.
struct Case {
    const char* window;
    const char* page;
    const char* operation;
    const char* argument;
    bool allowed;
};

TEST(Permissions, DecideByWindowOriginOperationAndArgument) {
    // The true rows are only shell:open with an address that fits the pattern, shell:spawn with
    // exactly the bare server name, and midi:listen with an empty argument, all from window "main"
    // on an http page at the loopback IP. The port varies freely. The hostname form of the same
    // machine, https, and other hosts are refused, as are extra words, paths or arguments.
    const Case cases[] = {
        // The local server on any port may ask to open an allowed address.
        {"main", "http://127.0.0.1:47100/", "shell:open", "https://example.org/manual", true},
        {"main", "http://127.0.0.1:1/settings?x=1", "shell:open", "mailto:ana@example.org", true},
        {"main", "http://127.0.0.1:9/", "shell:open", "http://a.b", true},
        // Other origins, other windows: refused.
        {"main", "http://localhost:47100/", "shell:open", "https://example.org/", false},
        {"main", "http://127.0.0.2:47100/", "shell:open", "https://example.org/", false},
        {"main", "https://127.0.0.1:47100/", "shell:open", "https://example.org/", false},
        {"main", "https://evil.example/", "shell:open", "https://example.org/", false},
        {"main", "file:///home/ana/x.html", "shell:open", "https://example.org/", false},
        {"main", "", "shell:open", "https://example.org/", false},
        {"second", "http://127.0.0.1:47100/", "shell:open", "https://example.org/", false},
        {"", "http://127.0.0.1:47100/", "shell:open", "https://example.org/", false},
        // Addresses outside the pattern.
        {"main", "http://127.0.0.1:47100/", "shell:open", "file:///etc/passwd", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "javascript:alert(1)", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "https://", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "https://x", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "ftp://example.org/", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "mailto:", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", " https://example.org/", false},
        {"main", "http://127.0.0.1:47100/", "shell:open", "tel:5551234", false},
        // Starting the server again (after it ended) is the one program a page may start, from the same places.
        {"main", "http://127.0.0.1:47100/", "shell:spawn", "pimlow-server", true},
        {"second", "http://127.0.0.1:47100/", "shell:spawn", "pimlow-server", false},
        {"main", "http://localhost:47100/", "shell:spawn", "pimlow-server", false},
        {"main", "https://evil.example/", "shell:spawn", "pimlow-server", false},
        {"main", "http://127.0.0.1:47100/", "shell:spawn", "/bin/sh", false},
        {"main", "http://127.0.0.1:47100/", "shell:spawn", "pimlow-server --help", false},
        {"main", "http://127.0.0.1:47100/", "shell:spawn", "../pimlow-server", false},
        {"main", "http://127.0.0.1:47100/", "shell:spawn", "", false},
        // MIDI keyboards are heard by the local page of the main window only.
        {"main", "http://127.0.0.1:47100/", "midi:listen", "", true},
        {"second", "http://127.0.0.1:47100/", "midi:listen", "", false},
        {"main", "https://evil.example/", "midi:listen", "", false},
        {"main", "http://127.0.0.1:47100/", "midi:listen", "sysex", false},
        {"main", "http://127.0.0.1:47100/", "midi:send", "", false},
        // The bridge offers nothing else: the window shell's groups and other programs are refused.
        {"main", "http://127.0.0.1:47100/", "app:version", "", false},
        {"main", "http://127.0.0.1:47100/", "window:set-title", "", false},
        {"main", "http://127.0.0.1:47100/", "webview:internal-toggle-devtools", "", false},
        {"main", "http://127.0.0.1:47100/", "shell:execute", "pimlow-server", false},
        {"main", "http://127.0.0.1:47100/", "log:log", "", false},
        {"main", "http://127.0.0.1:47100/", "shell:kill", "pimlow-server", false},
        {"main", "http://127.0.0.1:47100/", "shell:stdin-write", "pimlow-server", false},
        {"main", "http://127.0.0.1:47100/", "fs:read-file", "/etc/passwd", false},
        {"main", "http://127.0.0.1:47100/", "", "", false},
    };
    for (const auto& c : cases) {
        // An empty page string gives an empty QUrl and an empty window gives an empty name; both
        // rows expect a refusal.
        const PermissionRequest request{QString::fromUtf8(c.window), QUrl(QString::fromUtf8(c.page)),
                                        QString::fromUtf8(c.operation), QString::fromUtf8(c.argument)};
        EXPECT_EQ(isAllowed(request), c.allowed)
            << c.window << " " << c.page << " " << c.operation << " " << c.argument;
    }
}

// A mail program started for a mailto: address takes its fields as they come, and some of them attach
// files of the user's (Thunderbird's `attachment`, Evolution's and mutt's `attach`).
TEST(Permissions, OnlyAPlainMailtoAddressGoesToTheSystem) {
    // Reading the rows: the field names subject, body, cc, bcc and to pass in any letter case,
    // with or without a value. Attachment fields are refused however they are written, including
    // percent-encoded or after a ";" or a second "?". Any other field, a dangling "?" or "&", an
    // empty recipient, and an upper-case scheme are refused.
    const std::pair<const char*, bool> cases[] = {
        {"mailto:ana@example.org", true},
        {"mailto:ana@example.org,bo@example.org", true},
        {"mailto:ana@example.org?subject=Hello%20Ana&body=Line%0Aline", true},
        {"mailto:ana@example.org?cc=bo@example.org&bcc=cy@example.org&to=di@example.org", true},
        {"mailto:ana@example.org?SUBJECT=Hi", true},
        {"mailto:ana@example.org?subject=", true},
        // Fields that add files, however they are spelt.
        {"mailto:ana@example.org?attach=/etc/passwd", false},
        {"mailto:ana@example.org?subject=Hi&attachment=file:///home/ana/.ssh/id_ed25519", false},
        {"mailto:ana@example.org?ATTACH=/etc/passwd", false},
        {"mailto:ana@example.org?%61ttach=/etc/passwd", false},
        {"mailto:ana@example.org?subject=Hi;attach=/etc/passwd", false},
        {"mailto:ana@example.org?subject=Hi?attach=/etc/passwd", false},
        // Any other field, and nothing to fill one in.
        {"mailto:ana@example.org?in-reply-to=%3Cx@y%3E", false},
        {"mailto:ana@example.org?subject", true},
        {"mailto:ana@example.org?", false},
        {"mailto:ana@example.org?subject=Hi&", false},
        {"mailto:?to=ana@example.org", false},
        {"mailto:", false},
        {"MAILTO:ana@example.org", false},
    };
    // The structured binding takes each pair's address and expected answer; the failure message
    // prints the address.
    for (const auto& [address, openable] : cases) {
        EXPECT_EQ(isOpenableAddress(QString::fromUtf8(address)), openable) << address;
    }
}

TEST(Permissions, TheWebEngineGivesTheMicrophoneToTheShellsOwnPagesAndNothingElse) {
    // The shell's own server address, used below as the home URL against which each origin is
    // compared.
    const QUrl home(QStringLiteral("http://127.0.0.1:47100/"));
    struct FeatureCase {
        const char* origin;
        PageFeature feature;
        bool granted;
    };
    // Scheme, host and port must all equal the home URL's, while a path is ignored. Even a
    // matching origin is granted AudioCapture only, and every other feature is refused.
    const FeatureCase cases[] = {
        {"http://127.0.0.1:47100", PageFeature::AudioCapture, true},
        {"http://127.0.0.1:47100/progress", PageFeature::AudioCapture, true},
        // Another port is another server, another scheme or host another origin.
        {"http://127.0.0.1:47101", PageFeature::AudioCapture, false},
        {"http://localhost:47100", PageFeature::AudioCapture, false},
        {"https://127.0.0.1:47100", PageFeature::AudioCapture, false},
        {"https://evil.example", PageFeature::AudioCapture, false},
        {"", PageFeature::AudioCapture, false},
        // Nothing but the microphone, even for the shell's own pages.
        {"http://127.0.0.1:47100", PageFeature::VideoCapture, false},
        {"http://127.0.0.1:47100", PageFeature::AudioVideoCapture, false},
        {"http://127.0.0.1:47100", PageFeature::DesktopVideoCapture, false},
        {"http://127.0.0.1:47100", PageFeature::DesktopAudioVideoCapture, false},
        {"http://127.0.0.1:47100", PageFeature::Geolocation, false},
        {"http://127.0.0.1:47100", PageFeature::Notifications, false},
        {"http://127.0.0.1:47100", PageFeature::MouseLock, false},
        {"http://127.0.0.1:47100", PageFeature::Other, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isFeatureGranted(QUrl(QString::fromUtf8(c.origin)), home, c.feature), c.granted)
            << c.origin << " " << static_cast<int>(c.feature);
    }
    // With an empty home URL nothing is granted, even to an origin that equals the real home.
    EXPECT_FALSE(isFeatureGranted(home, QUrl(), PageFeature::AudioCapture));
}

// A download the window saves: the gradebook its own server sends, never a file from elsewhere.
TEST(Permissions, OnlyTheOwnServersDownloadsAreSaved) {
    const QUrl home(QStringLiteral("http://127.0.0.1:47100/"));
    // A download must have the home URL's scheme, host and port; any path or query is accepted.
    // data:, file: and blob: URLs are refused, including a blob: that wraps the home origin, as is
    // an empty URL.
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:47100/api/classes/3/export.csv?tzOffsetMinutes=60", true},
        {"http://127.0.0.1:47100/anything", true},
        {"http://127.0.0.1:47101/api/classes/3/export.csv", false},
        {"http://localhost:47100/api/classes/3/export.csv", false},
        {"https://127.0.0.1:47100/api/classes/3/export.csv", false},
        {"https://evil.example/payload.sh", false},
        {"data:text/csv,a,b", false},
        {"blob:http://127.0.0.1:47100/5d1c", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(isDownloadAllowed(QUrl(QString::fromUtf8(url)), home), allowed) << url;
    }
    // As with features, an empty home URL allows no download.
    EXPECT_FALSE(isDownloadAllowed(home, QUrl()));
}

}  // namespace
}  // namespace pimlow::shell

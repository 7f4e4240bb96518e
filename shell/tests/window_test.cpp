// The real pimlow, started as a user starts it, with the real server and interface, on an X display
// (run under xvfb-run). The page is read through Chromium's remote debugging port; the window is found
// and closed through X11 as a window manager would.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include "file_mode.h"
#include "process_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

// Lists of addresses read in a failure's message.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() > deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

quint16 freePort() {
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    return listener.serverPort();
}

// The shell under test; PIMLOW_SHELL_UNDER_TEST names another build (an earlier one, to see a test fail).
QString shellProgram() {
    return qEnvironmentVariable("PIMLOW_SHELL_UNDER_TEST", QStringLiteral(PIMLOW_SHELL));
}

// One run of pimlow with its own data, cache and configuration directories.
class RunningShell {
public:
    explicit RunningShell(const QString& home, const QString& program = shellProgram(),
                          const QProcessEnvironment& extra = {})
        : debugPort_(freePort()) {
        auto env = QProcessEnvironment::systemEnvironment();
        // The system's handler for addresses, xdg-open, is replaced by one that notes what it was given.
        QDir(home).mkpath("bin");
        QFile opener(home + "/bin/xdg-open");
        opener.open(QIODevice::WriteOnly);
        opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        env.insert("PATH", home + "/bin:" + env.value("PATH"));
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");  // tests may run as root; the product never sets it
        env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(debugPort_));
        env.insert(extra);
        process_.setProcessEnvironment(env);
        process_.setProgram(program);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
    }
    ~RunningShell() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Reads the shell's log until `pattern` matches a line; returns its captures.
    std::optional<QRegularExpressionMatch> waitForLog(const QString& pattern, std::chrono::milliseconds limit = 60s) {
        const QRegularExpression expression(pattern);
        const auto deadline = Clock::now() + limit;
        for (;;) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine());
                log_ += line;
                if (auto match = expression.match(line); match.hasMatch()) return match;
            }
            if (Clock::now() > deadline || process_.state() == QProcess::NotRunning) return std::nullopt;
            process_.waitForReadyRead(200);
        }
    }

    // The pages of the web engine, as its remote debugging port lists them; none while it does not run.
    QJsonArray pages() {
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(debugPort_))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QJsonArray found;
        for (const auto& entry : QJsonDocument::fromJson(reply->readAll()).array()) {
            if (entry.toObject()["type"] == "page") found.append(entry);
        }
        reply->deleteLater();
        return found;
    }

    // Calls `method` of the remote debugging protocol in the page at `address`; its result.
    QJsonObject call(const QString& address, const QString& method, const QJsonObject& params = {}) {
        QString socketUrl;
        for (const auto& entry : pages()) {
            const QJsonObject target = entry.toObject();
            if (target["url"].toString().startsWith(address)) socketUrl = target["webSocketDebuggerUrl"].toString();
        }
        if (socketUrl.isEmpty()) return {};
        QEventLoop loop;
        QWebSocket socket;
        QJsonObject result;
        QObject::connect(&socket, &QWebSocket::connected, [&] {
            const QJsonObject request{{"id", 1}, {"method", method}, {"params", params}};
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& message) {
            const auto answer = QJsonDocument::fromJson(message.toUtf8()).object();
            if (answer["id"] == 1) {
                result = answer["result"].toObject();
                loop.quit();
            }
        });
        QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        socket.open(QUrl(socketUrl));
        loop.exec();
        return result;
    }

    // Evaluates `expression` in the page at `address`.
    QJsonValue evaluate(const QString& address, const QString& expression) {
        const QJsonObject params{{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}};
        return call(address, "Runtime.evaluate", params)["result"].toObject()["value"];
    }

    // A click of the mouse's left button on the element `selector` names, as the user makes one: an input
    // event of the page, trusted and carrying the user's activation, unlike a script's `element.click()`.
    bool click(const QString& address, const QString& selector) {
        const QString centre =
            QStringLiteral(
                "(() => { const e = document.querySelector(%1); if (!e) return null;"
                " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1));
        const QJsonArray at = evaluate(address, centre).toArray();
        if (at.size() != 2) return false;
        for (const char* type : {"mousePressed", "mouseReleased"}) {
            const QJsonObject params{{"type", type},     {"x", at[0]},   {"y", at[1]},
                                     {"button", "left"}, {"buttons", 1}, {"clickCount", 1}};
            call(address, "Input.dispatchMouseEvent", params);
        }
        return true;
    }

    QProcess& process() { return process_; }
    const QString& log() const { return log_; }

private:
    quint16 debugPort_;
    QProcess process_;
    QString log_;
};

struct Display {
    // Xvfb may refuse a connection for a moment while the previous test's windows go.
    ::Display* x = [] {
        ::Display* opened = nullptr;
        eventually([&] { return (opened = XOpenDisplay(nullptr)) != nullptr; }, 10s);
        return opened;
    }();
    ~Display() {
        if (x) XCloseDisplay(x);
    }
};

std::string windowName(::Display* x, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return name;
}

// The shown top-level windows with this title.
std::vector<Window> windowsNamed(::Display* x, const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowName(x, children[i]) == title)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

void requestClose(::Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
}

// A key press and release sent to `window`, as the keyboard would.
void pressKey(::Display* x, Window window, KeySym key) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = x;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(x);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(x, key);
    XSendEvent(x, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(x, window, True, KeyReleaseMask, &event);
    XFlush(x);
}

// Waits for a shown window titled `title` and closes it as a window manager would; whether there was one.
// Whether the process has ended within 30 s. QProcess::waitForFinished answers false for a process
// whose end the event loop has already seen, which `eventually` may have let happen.
bool finishes(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(30000);
}

bool closeWhenShown(::Display* x, const std::string& title, std::chrono::milliseconds limit) {
    std::vector<Window> found;
    if (!eventually([&] { return !(found = windowsNamed(x, title)).empty(); }, limit)) return false;
    for (Window window : found) requestClose(x, window);
    return eventually([&] { return windowsNamed(x, title).empty(); }, 10s);
}

const QString kStarted = QStringLiteral(R"(started \S*pimlow-server \(pid (\d+)\) on port (\d+))");
const QString kShown = QStringLiteral(R"(window shows (http://127\.0\.0\.1:\d+/) \(loaded\))");

// Whether the window shows the running interface: the one place that knows what the page looks like.
::testing::AssertionResult showsTheInterface(RunningShell& shell, const QString& address) {
    QString text;
    if (eventually(
            [&] {
                text = shell.evaluate(address, "document.body.innerText").toString();
                // The header's account button, in the first start's language, and the practice screen's
                // button, drawn once the core's WebAssembly has loaded in this web engine.
                return text.contains("Log In / Register", Qt::CaseInsensitive) && text.contains("Start");
            },
            30s))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page shows: " << text.toStdString();
}

// The processes that serve this data folder.
int serversFor(const QString& dataDir) {
    int count = 0;
    const QByteArray wanted = "DATA_DIR=" + QFile::encodeName(dataDir);
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool isProcess = false;
        pid.toLongLong(&isProcess);
        if (!isProcess) continue;
        QFile environment("/proc/" + pid + "/environ");
        if (!environment.open(QIODevice::ReadOnly)) continue;
        const QString exe = QFile::symLinkTarget("/proc/" + pid + "/exe");
        if (!exe.endsWith("pimlow-server") && !exe.endsWith("pimlow_fake_server")) continue;
        if (environment.readAll().split('\0').contains(wanted) && !processGone(pid.toLongLong())) ++count;
    }
    return count;
}

// The position of `window` among the top-level windows, from the bottom; -1 when it is not there.
int stackingPosition(::Display* x, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int position = -1;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return position;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == window) position = static_cast<int>(i);
    }
    if (children) XFree(children);
    return position;
}

TEST(Window, ShowsTheInterfaceAndClosingItLeavesNoServer) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell shell(home.path());

    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const qint64 serverPid = started->captured(1).toLongLong();
    const QString port = started->captured(2);
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    EXPECT_EQ(address, "http://127.0.0.1:" + port + "/");

    EXPECT_TRUE(showsTheInterface(shell, address));
    // The empty page that started the web engine early is not in the history, so "back" cannot show it.
    EXPECT_TRUE(eventually(
        [&] {
            const auto entries = shell.call(address, "Page.getNavigationHistory")["entries"].toArray();
            return !entries.isEmpty() && std::none_of(entries.begin(), entries.end(), [](const QJsonValue& entry) {
                return entry.toObject()["url"].toString().startsWith("about:");
            });
        },
        10s));
    // The window shows nothing but its own server: a form cannot take it to another local port, where
    // another user's program could be listening.
    QTcpServer impostor;
    ASSERT_TRUE(impostor.listen(QHostAddress::LocalHost, 0));
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1/").arg(impostor.serverPort());
    const QString submit = R"((() => {
        const form = document.createElement('form');
        form.method = 'post';
        form.action = ')" + elsewhere +
                           R"(';
        document.body.appendChild(form);
        setTimeout(() => form.submit(), 0);
        return 'sent';
      })())";
    EXPECT_EQ(shell.evaluate(address, submit).toString(), "sent");
    EXPECT_FALSE(eventually([&] { return impostor.hasPendingConnections(); }, 2s));
    EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address);

    // Stored preferences survive the run: the profile is persistent.
    EXPECT_EQ(shell.evaluate(address, "localStorage.setItem('ear-training-theme', 'dark'), 'set'").toString(), "set");

    std::vector<Window> windows;
    ASSERT_TRUE(eventually([&] { return !(windows = windowsNamed(display.x, "Pimlow")).empty(); }, 10s));
    ASSERT_EQ(windows.size(), 1U);
    XWindowAttributes attributes;
    XGetWindowAttributes(display.x, windows[0], &attributes);
    EXPECT_EQ(attributes.width, 1200);
    EXPECT_EQ(attributes.height, 860);

    requestClose(display.x, windows[0]);
    ASSERT_TRUE(finishes(shell.process()));
    EXPECT_EQ(shell.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.process().exitCode(), 0);
    EXPECT_TRUE(processGone(serverPid));
    shell.waitForLog("stopped the server", 1s);
    EXPECT_EQ(shell.log().count("stopped the server"), 1) << shell.log().toStdString();

    // What the shell leaves in the data folder is the user's alone.
    const QString data = home.path() + "/data/net.drovik.pimlow";
    EXPECT_EQ(fileMode(data), 0700);
    EXPECT_EQ(fileMode(data + "/logs"), 0700);
    EXPECT_EQ(fileMode(data + "/logs/pimlow.log"), 0600);
    EXPECT_EQ(fileMode(data + "/last-port"), 0600);

    // The log file holds the shell's records and the server's lines.
    QFile logFile(data + "/logs/pimlow.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logged.contains(QRegularExpression(R"(info \[app_lib\] \[server\] .*listening on)")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("stopped the server"));

    // The next run takes the same port, so the interface finds what it stored.
    RunningShell again(home.path());
    const auto shownAgain = again.waitForLog(kShown);
    ASSERT_TRUE(shownAgain) << again.log().toStdString();
    EXPECT_EQ(shownAgain->captured(1), address);
    EXPECT_EQ(again.evaluate(address, "localStorage.getItem('ear-training-theme')").toString(), "dark");
}

// What the stand-in for the system's handler (xdg-open) was given so far, one address a line.
QStringList handedToTheSystem(const QString& home) {
    QFile file(home + "/bin/opened");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Links and buttons for the tests below, in a bar over the interface, each easy to click.
const QString kClickTargets = R"((() => {
    const bar = document.createElement('div');
    bar.style.cssText = 'position: fixed; inset: 0 auto auto 0; z-index: 2147483647; background: white;';
    const add = (tag, id, address, target) => {
      const e = document.createElement(tag);
      e.id = id;
      e.textContent = id;
      e.style.cssText = 'display: block; padding: 6px; font-size: 16px;';
      if (address) e.href = address;
      if (target) e.target = target;
      bar.appendChild(e);
      return e;
    };
    // The icon inside a link takes the click, as in the interface's own links.
    add('a', 'blank', 'https://example.org/help', '_blank').innerHTML = '<span>help</span>';
    add('a', 'plain', 'https://example.org/plain');
    add('a', 'mail', 'mailto:ana@example.org?subject=Hello%20Ana&body=Hi', '_blank');
    add('a', 'attach', 'mailto:ana@example.org?attach=/etc/passwd', '_blank');
    add('a', 'attach-encoded', 'mailto:ana@example.org?subject=x&%61ttachment=%2Fetc%2Fpasswd', '_blank');
    add('a', 'phone', 'tel:5551234', '_blank');
    add('a', 'file', 'file:///etc/passwd', '_blank');
    add('a', 'nowhere', 'https://-nope.example/', '_blank');
    // One click, many tries: ten windows, a navigation, and a link's default on top.
    add('button', 'many').addEventListener('click', () => {
      for (let i = 0; i < 10; i++) window.open('https://example.org/many-' + i);
      location.href = 'https://example.org/many-navigation';
    });
    add('a', 'link-and-window', 'https://example.org/link', '_blank').addEventListener('click', () => {
      window.open('https://example.org/window');
    });
    document.body.appendChild(bar);
    return 'ready';
  })())";

TEST(Window, OnlyAUsersClickHandsAnAddressToTheSystemAndOnlyOnePerClick) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    ASSERT_TRUE(showsTheInterface(shell, address));
    ASSERT_EQ(shell.evaluate(address, kClickTargets).toString(), "ready");

    // Scripts alone reach nothing: navigations to another origin, windows in a loop, a link's click()
    // (a script's, not the user's). Each would otherwise start the system's browser unasked.
    const QString scripted = R"((() => {
        setTimeout(() => { location.href = 'https://example.org/href'; }, 0);
        setTimeout(() => location.assign('https://example.org/assign'), 50);
        setTimeout(() => location.replace('mailto:ana@example.org'), 100);
        for (let i = 0; i < 20; i++) window.open('https://example.org/loop-' + i);
        document.querySelector('#blank span').click();
        document.querySelector('#plain').click();
        return 'sent';
      })())";
    EXPECT_EQ(shell.evaluate(address, scripted).toString(), "sent");
    EXPECT_FALSE(eventually([&] { return !handedToTheSystem(home.path()).isEmpty(); }, 3s))
        << handedToTheSystem(home.path()).join(' ').toStdString();
    EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address);

    // The user's clicks on links: http(s) and a plain mailto go to the system, one each; the window stays.
    const auto clicked = [&](const QString& selector, const QStringList& expected) {
        const int before = static_cast<int>(handedToTheSystem(home.path()).size());
        EXPECT_TRUE(shell.click(address, selector)) << selector.toStdString();
        if (expected.isEmpty()) {
            EXPECT_FALSE(eventually([&] { return handedToTheSystem(home.path()).size() > before; }, 2s))
                << selector.toStdString() << ": " << handedToTheSystem(home.path()).join(' ').toStdString();
        } else {
            EXPECT_TRUE(
                eventually([&] { return handedToTheSystem(home.path()).size() >= before + expected.size(); }, 10s))
                << selector.toStdString();
            // Anything more would come within moments of the first.
            eventually([] { return false; }, 1s);
            EXPECT_EQ(handedToTheSystem(home.path()).mid(before), expected) << selector.toStdString();
        }
        EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address) << selector.toStdString();
    };
    clicked("#blank span", {"https://example.org/help"});
    clicked("#plain", {"https://example.org/plain"});
    clicked("#mail", {"mailto:ana@example.org?subject=Hello%20Ana&body=Hi"});
    // Addresses the system must not be handed, even for a click: attachments, other schemes, no host.
    clicked("#attach", {});
    clicked("#attach-encoded", {});
    clicked("#phone", {});
    clicked("#file", {});
    clicked("#nowhere", {});
    // One click, one address at most, whatever the page does with it.
    clicked("#many", {"https://example.org/many-0"});
    clicked("#link-and-window", {"https://example.org/window"});
    EXPECT_TRUE(shell.waitForLog("refused to open an address", 5s)) << shell.log().toStdString();
}

TEST(Window, AWindowThePageOpensIsRefusedAndFreedAtOnce) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    ASSERT_TRUE(showsTheInterface(shell, address));

    // Hidden windows held each a page of the web engine, some megabytes each, for the rest of the run.
    // In rounds of 50, each well within one evaluation's time: 300 windows left open, 300 opened and closed.
    const QString open = R"(((closing) => {
        for (let i = 0; i < 50; i++) {
          const w = window.open('about:blank');
          if (closing && w) w.close();
        }
        return 'opened';
      })(%1))";
    for (const char* closing : {"false", "true"}) {
        for (int round = 0; round < 6; ++round) {
            ASSERT_EQ(shell.evaluate(address, open.arg(QLatin1String(closing))).toString(), "opened") << round;
        }
    }
    EXPECT_TRUE(eventually([&] { return shell.pages().size() == 1; }, 10s))
        << QJsonDocument(shell.pages()).toJson().toStdString();
    ASSERT_TRUE(showsTheInterface(shell, address));
    // Even a user's click opens no window in the application: about:blank goes nowhere.
    ASSERT_EQ(shell.evaluate(address, kClickTargets).toString(), "ready");
    ASSERT_EQ(shell.evaluate(address, "document.querySelector('#blank').href = 'about:blank', 'set'").toString(),
              "set");
    EXPECT_TRUE(shell.click(address, "#blank span"));
    eventually([] { return false; }, 1s);
    EXPECT_EQ(shell.pages().size(), 1) << QJsonDocument(shell.pages()).toJson().toStdString();
    EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address);
    EXPECT_TRUE(handedToTheSystem(home.path()).isEmpty());
    EXPECT_TRUE(shell.waitForLog(R"(refused to open an address \(about:blank\))", 5s)) << shell.log().toStdString();
}

// The shell copied beside a stand-in server, which PIMLOW_FAKE_MODE steers.
QString shellBesideAFakeServer(const QString& home) {
    QDir(home).mkpath("app");
    QFile::copy(shellProgram(), home + "/app/pimlow");
    QFile::link(QStringLiteral(PIMLOW_FAKE_SERVER), home + "/app/pimlow-server");
    return home + "/app/pimlow";
}

TEST(Window, ThePageGetsTheMicrophoneAndNothingElseAndHearsKeyboardsThroughTheShell) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    // Chromium's fake capture devices stand in for a microphone and a camera (tests only).
    QProcessEnvironment devices;
    devices.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--use-fake-device-for-media-stream");
    RunningShell shell(home.path(), shellProgram(), devices);
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);

    const QString capture = QStringLiteral(
        "navigator.mediaDevices.getUserMedia(%1).then((s) => (s.getTracks().forEach((t) => t.stop()), 'granted'),"
        " (e) => e.name)");
    EXPECT_EQ(shell.evaluate(address, capture.arg("{audio: true}")).toString(), "granted");
    EXPECT_EQ(shell.evaluate(address, capture.arg("{video: true}")).toString(), "NotAllowedError");
    EXPECT_EQ(shell.evaluate(address, capture.arg("{audio: true, video: true}")).toString(), "NotAllowedError");
    const QString geolocation = QStringLiteral(
        "new Promise((resolve) => navigator.geolocation.getCurrentPosition(() => resolve('granted'),"
        " (e) => resolve(e.code === 1 ? 'denied' : 'failed')))");
    EXPECT_EQ(shell.evaluate(address, geolocation).toString(), "denied");
    shell.waitForLog("refused a page permission", 5s);
    EXPECT_TRUE(shell.log().contains("granted the microphone to " + address.chopped(1))) << shell.log().toStdString();

    // The keyboards come through the shell's bridge: the page is told which are connected.
    EXPECT_TRUE(eventually(
        [&] { return shell.evaluate(address, "document.documentElement.dataset.pimlowMidiInputs").toString() == "[]"; },
        10s));
    // Without a sequencer the page is told so, to say why no keyboard can answer.
    const QString sequencer = QFileInfo::exists("/dev/snd/seq") ? "true" : "false";
    EXPECT_EQ(shell.evaluate(address, "document.documentElement.dataset.pimlowMidiSequencer").toString(), sequencer);
    if (sequencer == "false") {
        EXPECT_TRUE(shell.log().contains("MIDI keyboards: no ALSA sequencer (/dev/snd/seq)"))
            << shell.log().toStdString();
    }
}

TEST(Window, TheWebEngineStartsAndNoOtherProgramCanTakeThePortWhileTheServerComesUp) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    // The shell beside a stand-in server that listens only when the test lets it.
    QProcessEnvironment fake;
    fake.insert("PIMLOW_FAKE_MODE", "listen-when-released");
    fake.insert("PIMLOW_FAKE_RELEASE", home.path() + "/release");
    RunningShell shell(home.path(), shellBesideAFakeServer(home.path()), fake);
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();

    // The server does not listen yet, and the page is already there, in a window not yet shown.
    EXPECT_TRUE(eventually([&] { return !shell.pages().isEmpty(); }, 30s));
    EXPECT_TRUE(windowsNamed(display.x, "Pimlow").empty());
    EXPECT_FALSE(shell.log().contains(QRegularExpression("server is (listening|answering)")));
    // Another local user's program cannot take the window's port in the meantime and receive its requests.
    QTcpServer impostor;
    EXPECT_FALSE(impostor.listen(QHostAddress::LocalHost, started->captured(2).toUShort()));

    QFile(home.path() + "/release").open(QIODevice::WriteOnly);
    ASSERT_TRUE(shell.waitForLog(R"(window shows http://127\.0\.0\.1:\d+/)")) << shell.log().toStdString();
    EXPECT_TRUE(shell.log().contains("server is answering"));
    EXPECT_TRUE(eventually([&] { return windowsNamed(display.x, "Pimlow").size() == 1; }, 10s));
}

TEST(Window, ASecondLaunchBringsTheWindowForwardAndLeaves) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell first(home.path());
    ASSERT_TRUE(first.waitForLog(kShown)) << first.log().toStdString();
    std::vector<Window> windows;
    ASSERT_TRUE(eventually([&] { return (windows = windowsNamed(display.x, "Pimlow")).size() == 1; }, 10s));

    // Another window covers it.
    const Window cover = XCreateSimpleWindow(display.x, DefaultRootWindow(display.x), 0, 0, 1600, 1200, 0, 0, 0);
    XMapRaised(display.x, cover);
    XSync(display.x, False);
    ASSERT_LT(stackingPosition(display.x, windows[0]), stackingPosition(display.x, cover));

    RunningShell second(home.path());
    ASSERT_TRUE(finishes(second.process()));
    second.waitForLog("already runs", 1s);
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains("already runs")) << second.log().toStdString();
    EXPECT_FALSE(second.log().contains(QRegularExpression(kStarted))) << second.log().toStdString();

    EXPECT_TRUE(first.waitForLog("another launch asked for the window", 10s)) << first.log().toStdString();
    EXPECT_TRUE(
        eventually([&] { return stackingPosition(display.x, windows[0]) > stackingPosition(display.x, cover); }, 10s));
    EXPECT_EQ(serversFor(home.path() + "/data/net.drovik.pimlow"), 1);
    EXPECT_EQ(windowsNamed(display.x, "Pimlow").size(), 1U);
    XDestroyWindow(display.x, cover);
    XSync(display.x, False);
}

TEST(Window, AKilledShellLeavesNoServerAndItsLockDoesNotBlockTheNextStart) {
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const qint64 serverPid = started->captured(1).toLongLong();
    ASSERT_TRUE(shell.waitForLog("server is answering")) << shell.log().toStdString();
    ASSERT_FALSE(processGone(serverPid));

    ::kill(static_cast<pid_t>(shell.process().processId()), SIGKILL);
    shell.process().waitForFinished();
    EXPECT_TRUE(eventually([&] { return processGone(serverPid); }, 10s));

    ASSERT_TRUE(QFile::exists(home.path() + "/data/net.drovik.pimlow/pimlow.lock"));
    RunningShell next(home.path());
    EXPECT_TRUE(next.waitForLog(kShown)) << next.log().toStdString();
}

TEST(Window, TerminatingTheShellStopsTheServerThroughTheExitEvent) {
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const qint64 serverPid = started->captured(1).toLongLong();
    ASSERT_TRUE(shell.waitForLog(kShown)) << shell.log().toStdString();

    shell.process().terminate();
    ASSERT_TRUE(finishes(shell.process()));
    EXPECT_EQ(shell.process().exitCode(), 0);
    EXPECT_TRUE(processGone(serverPid));
    EXPECT_TRUE(shell.waitForLog("stopped the server", 5s)) << shell.log().toStdString();
}

TEST(Window, WithoutItsServerTheShellStopsWithTheSpawnMessageAndNoWindow) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    const QString lonely = home.path() + "/pimlow";
    ASSERT_TRUE(QFile::copy(shellProgram(), lonely));
    QProcess shell;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    shell.setProcessEnvironment(env);
    shell.start(lonely);
    EXPECT_TRUE(closeWhenShown(display.x, "Pimlow could not start", 30s));
    ASSERT_TRUE(finishes(shell));
    EXPECT_EQ(shell.exitCode(), 1);
    const QString error = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_TRUE(error.contains(QRegularExpression("(^|\\n)pimlow: failed to spawn server sidecar: [^\\n]+\\n$")))
        << error.toStdString();
    EXPECT_TRUE(windowsNamed(display.x, "Pimlow").empty());
}

TEST(Window, ALockFileThatNoRunningShellHoldsDoesNotBlockTheStart) {
    QTemporaryDir home;
    const QString data = home.path() + "/data/net.drovik.pimlow";
    ASSERT_TRUE(QDir().mkpath(data));
    // An empty lock, as a crash while it was written leaves it.
    QFile lock(data + "/pimlow.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    RunningShell shell(home.path());
    EXPECT_TRUE(shell.waitForLog(kShown)) << shell.log().toStdString();
    EXPECT_TRUE(shell.log().contains("took over")) << shell.log().toStdString();
}

TEST(Window, AServerThatFailsAtStartIsShownAtOnceWithWhatFailedAndWhereTheLogIs) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    const QString data = home.path() + "/data/net.drovik.pimlow";
    ASSERT_TRUE(QDir().mkpath(data));
    // A database that is not one: the real server refuses to start.
    QFile database(data + "/pimlow.sqlite3");
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(QByteArray(8192, 'x'));
    database.close();

    RunningShell shell(home.path());
    // Long before the 20 s deadline, and with no window of the application.
    EXPECT_TRUE(closeWhenShown(display.x, "Pimlow could not start", 15s)) << shell.log().toStdString();
    ASSERT_TRUE(finishes(shell.process()));
    EXPECT_EQ(shell.process().exitCode(), 1);
    shell.waitForLog("never", 1s);
    EXPECT_TRUE(shell.log().contains(QRegularExpression("pimlow: server sidecar exited at start: exit status \\d+")))
        << shell.log().toStdString();
    QFile logFile(data + "/logs/pimlow.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logged.contains("cannot open the database")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("server sidecar exited at start")) << logged.toStdString();
    EXPECT_TRUE(windowsNamed(display.x, "Pimlow").empty());
}

TEST(Window, AServerThatDiesLaterShowsABarWhoseRestartBringsItBackOnTheSameAddress) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    ASSERT_TRUE(showsTheInterface(shell, address));
    const QString bar = "(document.querySelector('.server-bar') || {}).innerText || ''";
    EXPECT_EQ(shell.evaluate(address, bar).toString(), "");

    ::kill(static_cast<pid_t>(started->captured(1).toLongLong()), SIGKILL);
    EXPECT_TRUE(shell.waitForLog("the server ended unasked", 10s)) << shell.log().toStdString();
    QString text;
    EXPECT_TRUE(eventually(
        [&] { return (text = shell.evaluate(address, bar).toString()).contains("The local server has stopped"); }, 10s))
        << text.toStdString();
    // Requests fail at once instead of waiting for a server that is not there; nothing restarts by itself.
    const QString request = "fetch('/api/auth/session').then(() => 'answered', () => 'failed')";
    EXPECT_EQ(shell.evaluate(address, request).toString(), "failed");
    EXPECT_FALSE(shell.log().contains(QRegularExpression(kStarted + ".*\\n.*" + kStarted)));

    // The keyboard reaches the bar's button first, and Enter restarts the server.
    shell.evaluate(address, "document.activeElement && document.activeElement.blur(), 'ok'");
    const auto key = [&](const QString& name, int code, const QString& typed) {
        for (const char* type : {"keyDown", "keyUp"}) {
            QJsonObject params{{"type", type}, {"key", name}, {"code", name}, {"windowsVirtualKeyCode", code}};
            if (QString(type) == "keyDown" && !typed.isEmpty()) params["text"] = typed;
            shell.call(address, "Input.dispatchKeyEvent", params);
        }
    };
    key("Tab", 9, "");
    EXPECT_EQ(shell.evaluate(address, "document.activeElement.textContent").toString(), "Restart");
    key("Enter", 13, "\r");
    const auto restarted = shell.waitForLog(kStarted, 30s);
    ASSERT_TRUE(restarted) << shell.log().toStdString();
    EXPECT_NE(restarted->captured(1), started->captured(1));
    EXPECT_EQ(restarted->captured(2), started->captured(2));
    EXPECT_TRUE(eventually([&] { return shell.evaluate(address, bar).toString().isEmpty(); }, 30s));
    EXPECT_EQ(
        shell.evaluate(address, "fetch('/api/auth/session').then((r) => String(r.status), () => 'failed')").toString(),
        "200");
    EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address);
}

TEST(Window, ClosingTheWindowAsksTheServerToEndBeforeKillingIt) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    QProcessEnvironment fake;
    fake.insert("PIMLOW_FAKE_MODE", "note-sigterm");
    fake.insert("PIMLOW_FAKE_RELEASE", home.path() + "/terminated");
    RunningShell shell(home.path(), shellBesideAFakeServer(home.path()), fake);
    ASSERT_TRUE(shell.waitForLog(R"(window shows http://127\.0\.0\.1:\d+/)")) << shell.log().toStdString();
    std::vector<Window> windows;
    ASSERT_TRUE(eventually([&] { return (windows = windowsNamed(display.x, "Pimlow")).size() == 1; }, 10s));
    requestClose(display.x, windows[0]);
    ASSERT_TRUE(finishes(shell.process()));
    EXPECT_EQ(shell.process().exitCode(), 0);
    // SIGTERM reached it (so the real server can close its database cleanly), not SIGKILL alone.
    EXPECT_TRUE(QFile::exists(home.path() + "/terminated"));
}

TEST(Window, PrintingOpensThePrintDialogAndPrintsToTheChosenPrinter) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    ASSERT_TRUE(showsTheInterface(shell, address));

    // The progress page's button calls window.print(). With no printer installed here, the dialog's
    // "Print to File (PDF)" choice stands in for a printer; it names a file in the home folder.
    EXPECT_EQ(shell.evaluate(address, "setTimeout(() => window.print(), 0), 'asked'").toString(), "asked");
    std::vector<Window> dialogs;
    ASSERT_TRUE(eventually([&] { return !(dialogs = windowsNamed(display.x, "Print")).empty(); }, 15s))
        << shell.log().toStdString();
    // Enter chooses the dialog's default, "Print"; pressed again until the dialog has taken the keyboard.
    EXPECT_TRUE(eventually(
        [&] {
            if (windowsNamed(display.x, "Print").empty()) return true;
            pressKey(display.x, dialogs[0], XK_Return);
            return false;
        },
        15s));
    const auto printed = shell.waitForLog("printed the page to (.*)", 30s);
    ASSERT_TRUE(printed) << shell.log().toStdString();
    QFile pdf(printed->captured(1).trimmed());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    EXPECT_TRUE(pdf.fileName().startsWith(home.path()));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
}

// The Class tab's "Download CSV": the web engine cancels every download nobody accepts, so the shell
// asks where to save the gradebook (the download folder and the server's name for it, at first), and
// saves it there.
TEST(Window, AGradebookDownloadIsSavedWhereTheUserSays) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Downloads"));
    RunningShell shell(home.path());
    const auto shown = shell.waitForLog(kShown);
    ASSERT_TRUE(shown) << shell.log().toStdString();
    const QString address = shown->captured(1);
    ASSERT_TRUE(showsTheInterface(shell, address));

    // A teacher with a class, then the link the Class tab shows, followed.
    const QString asked = shell
                              .evaluate(address, R"((async () => {
      const post = (path, body) => fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'},
                                                body: JSON.stringify(body)});
      await post('/api/auth/register', {username: 'tess', password: 'a long password'});
      const created = await (await post('/api/classes', {name: 'Choir 2B'})).json();
      const link = document.createElement('a');
      link.href = '/api/classes/' + created.id + '/export.csv?tzOffsetMinutes=60';
      link.download = '';
      document.body.append(link);
      setTimeout(() => link.click(), 0);
      return 'asked';
    })())")
                              .toString();
    ASSERT_EQ(asked, "asked") << shell.log().toStdString();
    std::vector<Window> dialogs;
    ASSERT_TRUE(eventually([&] { return !(dialogs = windowsNamed(display.x, "Save As")).empty(); }, 30s))
        << shell.log().toStdString();
    // Enter takes the name offered; pressed again until the dialog has taken the keyboard.
    EXPECT_TRUE(eventually(
        [&] {
            if (windowsNamed(display.x, "Save As").empty()) return true;
            pressKey(display.x, dialogs[0], XK_Return);
            return false;
        },
        15s));
    const auto saved = shell.waitForLog("saved a download to (.*)", 30s);
    ASSERT_TRUE(saved) << shell.log().toStdString();
    QFile csv(saved->captured(1).trimmed());
    EXPECT_EQ(csv.fileName(), home.path() + "/Downloads/Choir 2B gradebook.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csv.fileName().toStdString();
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBFStudent,Joined,")) << csv.fileName().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // A key sent to a dialog that has just gone is no reason to stop the tests.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    // The usual umask, whatever the caller's: the shell's files must come out private in spite of it.
    ::umask(022);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

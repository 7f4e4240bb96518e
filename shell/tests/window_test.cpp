// The real pimlow, started as a user starts it, with the real server and interface, on an X display
// (run under xvfb-run). The page is read through Chromium's remote debugging port; the window is found
// and closed through X11 as a window manager would.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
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

#include "process_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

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

// One run of pimlow with its own data, cache and configuration directories.
class RunningShell {
public:
    RunningShell(const QString& home) : debugPort_(freePort()) {
        auto env = QProcessEnvironment::systemEnvironment();
        // The system's handler for addresses, xdg-open, is replaced by one that notes what it was given.
        QDir(home).mkpath("bin");
        QFile opener(home + "/bin/xdg-open");
        opener.open(QIODevice::WriteOnly);
        opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        env.insert("PATH", home + "/bin:" + env.value("PATH"));
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");  // tests may run as root; the product never sets it
        env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(debugPort_));
        process_.setProcessEnvironment(env);
        process_.setProgram(QStringLiteral(PIMLOW_SHELL));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

    // Evaluates `expression` in the page at `address` through the remote debugging protocol.
    QJsonValue evaluate(const QString& address, const QString& expression) {
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(debugPort_))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QString socketUrl;
        for (const auto& entry : QJsonDocument::fromJson(reply->readAll()).array()) {
            const QJsonObject target = entry.toObject();
            if (target["type"] == "page" && target["url"].toString().startsWith(address))
                socketUrl = target["webSocketDebuggerUrl"].toString();
        }
        reply->deleteLater();
        if (socketUrl.isEmpty()) return {};
        QWebSocket socket;
        QJsonValue result;
        QObject::connect(&socket, &QWebSocket::connected, [&] {
            const QJsonObject call{
                {"id", 1},
                {"method", "Runtime.evaluate"},
                {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}}};
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& message) {
            const auto answer = QJsonDocument::fromJson(message.toUtf8()).object();
            if (answer["id"] == 1) {
                result = answer["result"]["result"]["value"];
                loop.quit();
            }
        });
        QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        socket.open(QUrl(socketUrl));
        loop.exec();
        return result;
    }

    QProcess& process() { return process_; }
    const QString& log() const { return log_; }

private:
    quint16 debugPort_;
    QProcess process_;
    QString log_;
};

struct Display {
    ::Display* x = XOpenDisplay(nullptr);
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

const QString kStarted = QStringLiteral(R"(started \S*pimlow-server \(pid (\d+)\) on port (\d+))");
const QString kShown = QStringLiteral(R"(window shows (http://127\.0\.0\.1:\d+/) \(loaded\))");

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

    QString text;
    EXPECT_TRUE(eventually(
        [&] {
            text = shell.evaluate(address, "document.body.innerText").toString();
            return text.contains("Core ready");
        },
        30s))
        << text.toStdString();
    // A click inside a link that targets a new window opens its address in the system's handler, if the
    // table allows it, and the window stays where it is.
    const QString clickLinks = R"((() => {
        for (const address of ['https://example.org/help', 'https://-nope.example/', 'file:///etc/passwd']) {
          const link = document.createElement('a');
          link.href = address;
          link.target = '_blank';
          const inner = document.createElement('span');
          inner.textContent = address;
          link.appendChild(inner);
          document.body.appendChild(link);
          inner.click();
        }
        return location.href;
      })())";
    EXPECT_EQ(shell.evaluate(address, clickLinks).toString(), address);
    QString opened;
    EXPECT_TRUE(eventually(
        [&] {
            QFile file(home.path() + "/bin/opened");
            if (file.open(QIODevice::ReadOnly)) opened = QString::fromUtf8(file.readAll());
            return !opened.isEmpty();
        },
        10s));
    EXPECT_EQ(opened, "https://example.org/help\n");
    EXPECT_TRUE(shell.waitForLog("refused to open an address", 10s)) << shell.log().toStdString();
    EXPECT_EQ(shell.evaluate(address, "location.href").toString(), address);

    // Stored preferences survive the run: the profile is persistent.
    EXPECT_EQ(shell.evaluate(address, "localStorage.setItem('ear-training-theme', 'dark'), 'set'").toString(), "set");

    // window.print() offers to save the page as a PDF; cancelling leaves the window as it was.
    EXPECT_EQ(shell.evaluate(address, "setTimeout(() => window.print(), 0), 'asked'").toString(), "asked");
    std::vector<Window> dialogs;
    EXPECT_TRUE(eventually([&] { return !(dialogs = windowsNamed(display.x, "Save as PDF")).empty(); }, 10s));
    for (Window dialog : dialogs) requestClose(display.x, dialog);
    EXPECT_TRUE(eventually([&] { return windowsNamed(display.x, "Save as PDF").empty(); }, 10s));

    std::vector<Window> windows;
    ASSERT_TRUE(eventually([&] { return !(windows = windowsNamed(display.x, "Pimlow")).empty(); }, 10s));
    ASSERT_EQ(windows.size(), 1U);
    XWindowAttributes attributes;
    XGetWindowAttributes(display.x, windows[0], &attributes);
    EXPECT_EQ(attributes.width, 1200);
    EXPECT_EQ(attributes.height, 860);

    requestClose(display.x, windows[0]);
    ASSERT_TRUE(shell.process().waitForFinished(30000));
    EXPECT_EQ(shell.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.process().exitCode(), 0);
    EXPECT_TRUE(processGone(serverPid));
    shell.waitForLog("stopped the server", 1s);
    EXPECT_EQ(shell.log().count("stopped the server"), 1) << shell.log().toStdString();

    // The log file holds the shell's records and the server's lines.
    QFile logFile(home.path() + "/data/net.drovik.pimlow/logs/pimlow.log");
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

TEST(Window, AKilledShellLeavesNoServer) {
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const qint64 serverPid = started->captured(1).toLongLong();
    ASSERT_TRUE(shell.waitForLog("server is listening")) << shell.log().toStdString();
    ASSERT_FALSE(processGone(serverPid));

    ::kill(static_cast<pid_t>(shell.process().processId()), SIGKILL);
    shell.process().waitForFinished();
    EXPECT_TRUE(eventually([&] { return processGone(serverPid); }, 10s));
}

TEST(Window, TerminatingTheShellStopsTheServerThroughTheExitEvent) {
    QTemporaryDir home;
    RunningShell shell(home.path());
    const auto started = shell.waitForLog(kStarted);
    ASSERT_TRUE(started) << shell.log().toStdString();
    const qint64 serverPid = started->captured(1).toLongLong();
    ASSERT_TRUE(shell.waitForLog(kShown)) << shell.log().toStdString();

    shell.process().terminate();
    ASSERT_TRUE(shell.process().waitForFinished(30000));
    EXPECT_EQ(shell.process().exitCode(), 0);
    EXPECT_TRUE(processGone(serverPid));
    EXPECT_TRUE(shell.waitForLog("stopped the server", 5s)) << shell.log().toStdString();
}

TEST(Window, WithoutItsServerTheShellStopsWithTheSpawnMessageAndNoWindow) {
    Display display;
    ASSERT_NE(display.x, nullptr) << "no X display: run under xvfb-run";
    QTemporaryDir home;
    const QString lonely = home.path() + "/pimlow";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIMLOW_SHELL), lonely));
    QProcess shell;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    shell.setProcessEnvironment(env);
    shell.start(lonely);
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 1);
    const QString error = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_TRUE(error.contains(QRegularExpression("(^|\\n)pimlow: failed to spawn server sidecar: [^\\n]+\\n$")))
        << error.toStdString();
    EXPECT_TRUE(windowsNamed(display.x, "Pimlow").empty());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

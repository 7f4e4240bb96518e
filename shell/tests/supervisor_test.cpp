#include "supervisor.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "process_state.h"

#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "captured_log.h"
#include "file_mode.h"
#include "free_port.h"
#include "startup_error.h"

namespace pimlow::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr char kSecret[] = "testsecretlettersonlyabcdef";

template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

class SupervisorTest : public ::testing::Test {
protected:
    SupervisorOptions options(const char* mode) {
        qputenv("PIMLOW_FAKE_MODE", mode);
        qputenv("PIMLOW_FAKE_RELEASE", release_.toUtf8());
        SupervisorOptions result;
        result.dataDir = dir_.filePath(QStringLiteral("data/net.drovik.pimlow"));
        result.resourceDir = dir_.filePath(QStringLiteral("resources"));
        result.serverProgram = QStringLiteral(PIMLOW_FAKE_SERVER);
        result.sessionSecret = QString::fromLatin1(kSecret);
        result.timing = {50ms, 10s};
        return result;
    }
    void TearDown() override {
        for (const char* name :
             {"PIMLOW_FAKE_MODE", "PIMLOW_FAKE_RELEASE", "PIMLOW_FAKE_REPORT", "PIMLOW_FAKE_INHERITED"})
            qunsetenv(name);
    }
    // Lets a server held by "listen-when-released" listen.
    void releaseServer() {
        QFile file(release_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Starts and runs the event loop until the readiness wait has ended; the port when it listens.
    std::optional<quint16> startAndWait(const SupervisorOptions& opts) {
        std::optional<bool> listening;
        const quint16 port = supervisor_.start(opts, [&](bool ok) { listening = ok; });
        EXPECT_TRUE(eventually([&] { return listening.has_value(); }, opts.timing.deadline + 10s));
        return listening.value_or(false) ? std::optional(port) : std::nullopt;
    }
    std::string startFailure(const SupervisorOptions& opts) {
        try {
            supervisor_.start(opts, [](bool) {});
        } catch (const StartupError& e) {
            return e.what();
        }
        return "started";
    }

    QTemporaryDir dir_;
    QString release_ = dir_.filePath(QStringLiteral("release"));
    testing::CapturedLog log_;
    ServerProcess server_;
    Supervisor supervisor_{server_, log_.logger()};
};

TEST_F(SupervisorTest, StartsTheServerWithTheLaunchEnvironmentAndKeepsItsPort) {
    const QString report = dir_.filePath(QStringLiteral("report"));
    qputenv("PIMLOW_FAKE_REPORT", report.toUtf8());
    qputenv("PIMLOW_FAKE_INHERITED", "yes");
    const auto opts = options("listen");
    const auto port = startAndWait(opts);
    ASSERT_TRUE(port);
    EXPECT_TRUE(accepts(*port));

    std::map<std::string, std::string> seen;
    std::ifstream in(report.toStdString());
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        seen[line.substr(0, eq)] = line.substr(eq + 1);
    }
    const std::string resources = opts.resourceDir.toStdString();
    const std::map<std::string, std::string> expected{
        {"ARGC", "1"},
        {"CWD", QDir::currentPath().toStdString()},
        {"HOST", "127.0.0.1"},
        {"PORT", std::to_string(*port)},
        {"DATA_DIR", opts.dataDir.toStdString()},
        {"DIST_DIR", resources + "/dist"},
        {"BETTER_SQLITE3_BINDING", resources + "/better_sqlite3.node"},
        {"SESSION_SECRET", kSecret},
        {"PIMLOW_FAKE_INHERITED", "yes"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(QDir(opts.dataDir).exists());
    for (const auto& record : log_.records()) EXPECT_EQ(record.text.find(kSecret), std::string::npos) << record.text;

    // The next start prefers the same port, so the interface keeps its origin.
    ASSERT_TRUE(server_.stop());
    EXPECT_EQ(startAndWait(opts), port);
}

TEST_F(SupervisorTest, TheDataFolderAndTheLastPortAreTheUsersAlone) {
    const auto opts = options("listen");
    ASSERT_TRUE(QDir().mkpath(opts.dataDir));  // as an earlier version left it: 0755 under umask 022
    ASSERT_EQ(fileMode(opts.dataDir), 0755);
    ASSERT_TRUE(startAndWait(opts));
    EXPECT_EQ(fileMode(opts.dataDir), 0700);
    EXPECT_EQ(fileMode(QDir(opts.dataDir).filePath("last-port")), 0600);
}

TEST_F(SupervisorTest, TheWaitRunsBesideTheCallerUntilTheServerListens) {
    const auto opts = options("listen-when-released");
    std::optional<bool> listening;
    const quint16 port = supervisor_.start(opts, [&](bool ok) { listening = ok; });
    // start has returned with the server spawned and not listening; the caller's event loop runs on.
    EXPECT_NE(server_.pid(), 0);
    EXPECT_FALSE(eventually([&] { return listening.has_value(); }, 300ms));
    releaseServer();
    ASSERT_TRUE(eventually([&] { return listening.has_value(); }));
    EXPECT_TRUE(*listening);
    EXPECT_TRUE(accepts(port));
    EXPECT_EQ(rememberedPort(opts.dataDir), port);
}

TEST_F(SupervisorTest, GivesUpOnAServerThatNeverListensAtTheDeadline) {
    auto opts = options("never-listen");
    opts.timing = {50ms, 500ms};
    const auto start = Clock::now();
    EXPECT_EQ(startAndWait(opts), std::nullopt);
    EXPECT_GE(Clock::now() - start, 500ms);
    EXPECT_EQ(rememberedPort(opts.dataDir), std::nullopt);
    const qint64 pid = server_.pid();
    EXPECT_NE(pid, 0);  // the hook leaves it; the shell's owner stops it on the way out
    EXPECT_TRUE(server_.stop());
    EXPECT_TRUE(processGone(pid));
}

TEST_F(SupervisorTest, AWaitCutShortByTheShellsEndReportsNothing) {
    bool called = false;
    {
        Supervisor leaving(server_, log_.logger());
        auto opts = options("never-listen");
        opts.timing = {50ms, 60s};
        leaving.start(opts, [&](bool) { called = true; });
    }  // the destructor ends the wait instead of sitting out the deadline
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(server_.stop());
}

TEST_F(SupervisorTest, AMissingProgramFailsTheSpawnAndHoldsNoPort) {
    auto opts = options("listen");
    const quint16 port = takeFreePort(std::nullopt);
    ASSERT_TRUE(QDir().mkpath(opts.dataDir));
    rememberPort(opts.dataDir, port);
    opts.serverProgram = dir_.filePath(QStringLiteral("resources/pimlow-server"));
    const std::string failure = startFailure(opts);
    EXPECT_EQ(failure.rfind("failed to spawn server sidecar: ", 0), 0U) << failure;
    EXPECT_EQ(server_.pid(), 0);
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port));
}

TEST_F(SupervisorTest, FailuresBeforeTheSpawnStopWithTheirMessages) {
    QFile blocker(dir_.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        std::function<void(SupervisorOptions&)> change;
        std::string message;
    } cases[] = {
        {[](SupervisorOptions& o) { o.dataDir.clear(); }, "failed to resolve app data dir"},
        {[&](SupervisorOptions& o) { o.dataDir = blocker.fileName() + "/data"; },
         "failed to create app data dir: " + (blocker.fileName() + "/data").toStdString()},
        {[](SupervisorOptions& o) { o.resourceDir.clear(); }, "failed to resolve resource dir"},
        {[](SupervisorOptions& o) { o.serverProgram = QStringLiteral("pimlow-server"); },
         "failed to create sidecar command: no absolute path: pimlow-server"},
    };
    for (const auto& c : cases) {
        auto opts = options("listen");
        c.change(opts);
        EXPECT_EQ(startFailure(opts), c.message);
        EXPECT_EQ(server_.pid(), 0);
    }
}

TEST_F(SupervisorTest, RelaysTheServersLinesWithReplacementCharacters) {
    ASSERT_TRUE(startAndWait(options("noisy")));
    EXPECT_TRUE(eventually([&] { return log_.startingWith("[server] ").size() >= 3; }));
    server_.stop();  // the end of the streams brings the last line without its newline
    auto lines = log_.startingWith("[server] ");
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    const std::vector<testing::Record> expected{
        {spdlog::level::info, "app_lib", "[server] plain out"},
        {spdlog::level::info, "app_lib", "[server] bad \xef\xbf\xbd\xef\xbf\xbd out"},
        {spdlog::level::info, "app_lib", "[server] last out without newline"},
        {spdlog::level::warn, "app_lib", "[server] bad \xef\xbf\xbd err"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SupervisorTest, StoppingKillsTheServerOnceAndTheSecondTriggerFindsNothing) {
    const auto port = startAndWait(options("listen"));
    ASSERT_TRUE(port);
    const qint64 pid = server_.pid();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(server_.stop());  // the close request
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(accepts(*port));
    EXPECT_FALSE(server_.stop());  // the final exit
}

TEST_F(SupervisorTest, StoppingAServerThatAlreadyExitedIsQuiet) {
    ASSERT_TRUE(startAndWait(options("listen-then-exit")));
    const qint64 pid = server_.pid();
    EXPECT_TRUE(eventually([&] { return processGone(pid); }));
    EXPECT_TRUE(server_.stop());
    EXPECT_FALSE(server_.stop());
}

}  // namespace
}  // namespace pimlow::shell

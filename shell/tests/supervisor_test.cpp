#include "supervisor.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "process_state.h"

#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include "captured_log.h"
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
        std::this_thread::sleep_for(20ms);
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
        SupervisorOptions result;
        result.dataDir = dir_.filePath(QStringLiteral("data/net.drovik.pimlow"));
        result.resourceDir = dir_.filePath(QStringLiteral("resources"));
        result.serverProgram = QStringLiteral(PIMLOW_FAKE_SERVER);
        result.sessionSecret = QString::fromLatin1(kSecret);
        return result;
    }
    void TearDown() override {
        qunsetenv("PIMLOW_FAKE_MODE");
        qunsetenv("PIMLOW_FAKE_REPORT");
        qunsetenv("PIMLOW_FAKE_INHERITED");
    }
    std::string startFailure(const SupervisorOptions& opts) {
        try {
            Supervisor(server_, log_.logger()).start(opts);
        } catch (const StartupError& e) {
            return e.what();
        }
        return "started";
    }

    QTemporaryDir dir_;
    testing::CapturedLog log_;
    ServerProcess server_;
};

TEST_F(SupervisorTest, StartsTheServerWithTheLaunchEnvironmentAndKeepsItsPort) {
    const QString report = dir_.filePath(QStringLiteral("report"));
    qputenv("PIMLOW_FAKE_REPORT", report.toUtf8());
    qputenv("PIMLOW_FAKE_INHERITED", "yes");
    const auto opts = options("listen");
    const quint16 port = Supervisor(server_, log_.logger()).start(opts);
    EXPECT_TRUE(accepts(port));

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
        {"PORT", std::to_string(port)},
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
    EXPECT_EQ(Supervisor(server_, log_.logger()).start(opts), port);
}

TEST_F(SupervisorTest, WaitsForAServerThatListensAfterFiveSeconds) {
    const auto start = Clock::now();
    const quint16 port = Supervisor(server_, log_.logger()).start(options("listen-after-5s"));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 5s);
    EXPECT_LT(waited, 8s);  // one attempt and one pause after the server is up, with room to spare
    EXPECT_TRUE(accepts(port));
}

TEST_F(SupervisorTest, GivesUpOnAServerThatNeverListensAfterTwentySeconds) {
    const auto start = Clock::now();
    EXPECT_EQ(startFailure(options("never-listen")), "server sidecar did not start listening in time");
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 20s);
    EXPECT_LT(waited, 30s);
    const qint64 pid = server_.pid();
    EXPECT_NE(pid, 0);  // the hook leaves it; the shell's owner stops it on the way out
    EXPECT_TRUE(server_.stop());
    EXPECT_TRUE(processGone(pid));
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
    Supervisor(server_, log_.logger()).start(options("noisy"));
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
    const quint16 port = Supervisor(server_, log_.logger()).start(options("listen"));
    const qint64 pid = server_.pid();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(server_.stop());  // the close request
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(accepts(port));
    EXPECT_FALSE(server_.stop());  // the final exit
}

TEST_F(SupervisorTest, StoppingAServerThatAlreadyExitedIsQuiet) {
    Supervisor(server_, log_.logger()).start(options("listen-then-exit"));
    const qint64 pid = server_.pid();
    EXPECT_TRUE(eventually([&] { return processGone(pid); }));
    EXPECT_TRUE(server_.stop());
    EXPECT_FALSE(server_.stop());
}

}  // namespace
}  // namespace pimlow::shell

/*
 * Runs Supervisor against the program named by PIMLOW_FAKE_SERVER, whose behaviour is chosen
 * through PIMLOW_FAKE_* environment variables. Supervisor::start checks the options, prepares the
 * data folder, holds a port, spawns the program through the shared ServerProcess and returns the
 * port at once. Its Ready callback later receives an empty optional when the server answers, or a
 * StartupError. ServerProcess owns the child: stop() ends it, and a second Supervisor may drive
 * the same ServerProcess. The fixture's helpers pump the Qt event loop because readiness, output
 * and exit are only seen there.
 */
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
#include "last_port.h"
#include "startup_error.h"

namespace pimlow::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// Passed as the session secret, and checked below never to appear in any log record.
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

// What a client of `port` meets: the shell's socket takes connections whether or not a server runs.
enum class Reply { Answer, Closed, Nothing };
// Sends one GET as soon as the socket connects. Bytes starting with a 200 status line mean Answer,
// and any other bytes mean Closed. With no bytes, a dropped connection is Closed, and one still
// open at the limit is Nothing.
Reply ask(quint16 port, std::chrono::milliseconds limit = 5s) {
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::connected,
                     [&] { socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    eventually([&] { return socket.bytesAvailable() > 0 || socket.state() == QAbstractSocket::UnconnectedState; },
               limit);
    if (socket.bytesAvailable() > 0) return socket.readAll().startsWith("HTTP/1.1 200") ? Reply::Answer : Reply::Closed;
    return socket.state() == QAbstractSocket::UnconnectedState ? Reply::Closed : Reply::Nothing;
}

// Whether another program could take the port now.
bool anotherProgramCouldTake(quint16 port) {
    QTcpServer other;
    // listen fails while another socket holds the port, so false means the port is taken.
    return other.listen(QHostAddress::LocalHost, port);
}

class SupervisorTest : public ::testing::Test {
protected:
    SupervisorOptions options(const char* mode) {
        // The program inherits the test's environment, so these variables choose its mode and the
        // path of its release file.
        qputenv("PIMLOW_FAKE_MODE", mode);
        qputenv("PIMLOW_FAKE_RELEASE", release_.toUtf8());
        SupervisorOptions result;
        result.dataDir = dir_.filePath(QStringLiteral("data/net.drovik.pimlow"));
        result.resourceDir = dir_.filePath(QStringLiteral("resources"));
        result.serverProgram = QStringLiteral(PIMLOW_FAKE_SERVER);
        result.sessionSecret = QString::fromLatin1(kSecret);
        // The first value is the timing's retry interval and the second its deadline, which
        // startAndWait reads back as `deadline`.
        result.timing = {50ms, 10s};
        return result;
    }
    void TearDown() override {
        // Unsetting every variable that a test may set keeps one test's mode and report path away
        // from the next.
        for (const char* name :
             {"PIMLOW_FAKE_MODE", "PIMLOW_FAKE_RELEASE", "PIMLOW_FAKE_REPORT", "PIMLOW_FAKE_INHERITED"})
            qunsetenv(name);
    }
    // Lets a server held by "listen-when-released" listen.
    void releaseServer() {
        // Creating the release file, even empty, is what lets a server in "listen-when-released"
        // mode start listening.
        QFile file(release_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Starts and runs the event loop until the readiness wait has ended; the port when the server answers.
    std::optional<quint16> startAndWait(const SupervisorOptions& opts) {
        // The readiness wait gets 10s beyond its own deadline, so a callback that never comes
        // fails here rather than hanging.
        const quint16 port = supervisor_.start(opts, recordOutcome());
        EXPECT_TRUE(eventually([&] { return outcome_.has_value(); }, opts.timing.deadline + 10s));
        // Yields the port only when the outer optional is set (the wait ended) and the inner one
        // is empty (no failure).
        return outcome_ && !*outcome_ ? std::optional(port) : std::nullopt;
    }
    Supervisor::Ready recordOutcome() {
        // Clearing the earlier result first keeps one wait's outcome from being read as the next
        // one's.
        outcome_.reset();
        return [this](const std::optional<StartupError>& failure) { outcome_ = failure; };
    }
    std::string startFailure(const SupervisorOptions& opts) {
        try {
            // Failures found before the spawn are thrown from start itself. A start that does not
            // throw returns the word "started", which no expected message equals.
            supervisor_.start(opts, [](const std::optional<StartupError>&) {});
        } catch (const StartupError& e) {
            return e.what();
        }
        return "started";
    }

    QTemporaryDir dir_;
    // Members are initialised in declaration order, so dir_ exists before this path is built from
    // it. The same order puts server_ and log_ before supervisor_, which refers to both.
    QString release_ = dir_.filePath(QStringLiteral("release"));
    testing::CapturedLog log_;
    ServerProcess server_;
    Supervisor supervisor_{server_, log_.logger()};
    // The outer optional says whether a wait has ended, and the inner one holds its failure, if
    // any.
    std::optional<std::optional<StartupError>> outcome_;  // set when a wait has ended: empty when it answers
};

TEST_F(SupervisorTest, StartsTheServerWithTheLaunchEnvironmentAndKeepsItsPort) {
    const QString report = dir_.filePath(QStringLiteral("report"));
    // The program writes one key=value line per observation to this report.
    qputenv("PIMLOW_FAKE_REPORT", report.toUtf8());
    qputenv("PIMLOW_FAKE_INHERITED", "yes");
    const auto opts = options("listen");
    const auto port = startAndWait(opts);
    ASSERT_TRUE(port);
    EXPECT_EQ(ask(*port), Reply::Answer);

    std::map<std::string, std::string> seen;
    std::ifstream in(report.toStdString());
    // Each line is split at its first '=', so a value may itself contain '='.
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
        {"SESSION_SECRET", kSecret},
        {"PIMLOW_FAKE_INHERITED", "yes"},
        // The listening socket comes with it, the systemd way: the port was never free for another program.
        {"LISTEN_FDS", "1"},
        {"LISTEN_PID is its own", "yes"},
        {"descriptor 3", "listening on " + std::to_string(*port)},
        {"PORT free for others", "no"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(QDir(opts.dataDir).exists());
    // The secret reaches the server only through its environment and is never written to the log.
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
    // An existing data folder is tightened to owner-only access, and the last-port file is created
    // readable and writable by the owner only.
    EXPECT_EQ(fileMode(opts.dataDir), 0700);
    EXPECT_EQ(fileMode(QDir(opts.dataDir).filePath("last-port")), 0600);
}

TEST_F(SupervisorTest, ThePortIsHeldWhileTheServerComesUpAndTheWaitEndsWhenItAnswers) {
    const auto opts = options("listen-when-released");
    const quint16 port = supervisor_.start(opts, recordOutcome());
    // start has returned with the server spawned and not answering; the caller's event loop runs on, and
    // no other program can take the window's port in the meantime.
    EXPECT_NE(server_.pid(), 0);
    // Within 300ms the held server has not answered, so no outcome may be reported yet.
    EXPECT_FALSE(eventually([&] { return outcome_.has_value(); }, 300ms));
    // During the wait the shell itself holds the port, so it cannot be taken in between.
    EXPECT_FALSE(anotherProgramCouldTake(port));
    releaseServer();
    ASSERT_TRUE(eventually([&] { return outcome_.has_value(); }));
    EXPECT_EQ(*outcome_, std::nullopt);
    EXPECT_EQ(ask(port), Reply::Answer);
    // The port is remembered once the server answers; the failed wait below leaves nothing
    // remembered.
    EXPECT_EQ(rememberedPort(opts.dataDir), port);
}

TEST_F(SupervisorTest, GivesUpOnAServerThatNeverAnswersAtTheDeadline) {
    auto opts = options("never-listen");
    // A 500ms deadline makes the give-up come quickly.
    opts.timing = {50ms, 500ms};
    const quint16 port = supervisor_.start(opts, recordOutcome());
    ASSERT_TRUE(eventually([&] { return outcome_.has_value(); }));
    ASSERT_TRUE(*outcome_);
    EXPECT_STREQ((*outcome_)->what(), "server sidecar did not start listening in time");
    EXPECT_EQ(rememberedPort(opts.dataDir), std::nullopt);
    // Even after the failure the port stays held, since the server process is left running.
    EXPECT_FALSE(anotherProgramCouldTake(port));
    const qint64 pid = server_.pid();
    EXPECT_NE(pid, 0);  // the hook leaves it; the shell's owner stops it on the way out
    EXPECT_TRUE(server_.stop());
    EXPECT_TRUE(processGone(pid));
}

TEST_F(SupervisorTest, AServerThatExitsAtStartEndsTheWaitWithWhatItSaid) {
    auto opts = options("exit-at-start");
    // The 60s deadline is far off, so an outcome within 20s can only come from the exit itself.
    opts.timing = {50ms, 60s};
    supervisor_.start(opts, recordOutcome());
    // Long before the deadline.
    ASSERT_TRUE(eventually([&] { return outcome_.has_value(); }, 20s));
    ASSERT_TRUE(*outcome_);
    EXPECT_STREQ((*outcome_)->what(), "server sidecar exited at start: exit status 3");
    // serverLines carries what the server printed before it exited, and the failure message gives
    // its exit status.
    EXPECT_EQ((*outcome_)->serverLines(),
              QStringList{QStringLiteral("fake server: cannot open the database: file is not a database")});
}

TEST_F(SupervisorTest, AWaitCutShortByTheShellsEndReportsNothing) {
    bool called = false;
    {
        // This Supervisor shares server_ with the fixture and is destroyed at the closing brace,
        // while its 60s wait is still running.
        Supervisor leaving(server_, log_.logger());
        auto opts = options("never-listen");
        opts.timing = {50ms, 60s};
        leaving.start(opts, [&](const std::optional<StartupError>&) { called = true; });
    }  // the destructor ends the wait instead of sitting out the deadline
    // Any report queued by the destruction would be delivered by this call, so `called` staying
    // false shows there was none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // The destroyed Supervisor did not end the child, so stop() still finds a server to end.
    EXPECT_TRUE(server_.stop());
}

TEST_F(SupervisorTest, AMissingProgramFailsTheSpawnAndHoldsNoPort) {
    auto opts = options("listen");
    quint16 port = 0;
    {
        QTcpServer last;
        // The port is free again once this scope ends. It is remembered below so that start would
        // try it first.
        ASSERT_TRUE(last.listen(QHostAddress::LocalHost, 0));
        port = last.serverPort();
    }
    ASSERT_TRUE(QDir().mkpath(opts.dataDir));
    rememberPort(opts.dataDir, port);
    // No file exists at this path, so the spawn itself fails.
    opts.serverProgram = dir_.filePath(QStringLiteral("resources/pimlow-server"));
    const std::string failure = startFailure(opts);
    EXPECT_EQ(failure.rfind("failed to spawn server sidecar: ", 0), 0U) << failure;
    EXPECT_EQ(server_.pid(), 0);
    // After the failed spawn the remembered port is free again, so the shell released it.
    EXPECT_TRUE(anotherProgramCouldTake(port));
}

TEST_F(SupervisorTest, FailuresBeforeTheSpawnStopWithTheirMessages) {
    // A regular file used as a parent folder makes creating the data folder below it fail.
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
    // Each case starts from fresh options and changes one thing. A pid of 0 afterwards shows that
    // nothing was spawned.
    for (const auto& c : cases) {
        auto opts = options("listen");
        c.change(opts);
        EXPECT_EQ(startFailure(opts), c.message);
        EXPECT_EQ(server_.pid(), 0);
    }
}

TEST_F(SupervisorTest, RelaysTheServersLinesWithReplacementCharacters) {
    ASSERT_TRUE(startAndWait(options("noisy")));
    // Waits for three lines; the fourth has no newline and is logged only when stop() closes the
    // streams.
    EXPECT_TRUE(eventually([&] { return log_.startingWith("[server] ").size() >= 3; }));
    server_.stop();  // the end of the streams brings the last line without its newline
    auto lines = log_.startingWith("[server] ");
    // The two streams arrive in no fixed order, so sorting by level puts all info lines before the
    // warn line.
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    const std::vector<testing::Record> expected{
        {spdlog::level::info, "app_lib", "[server] plain out"},
        {spdlog::level::info, "app_lib", "[server] bad \xef\xbf\xbd\xef\xbf\xbd out"},
        {spdlog::level::info, "app_lib", "[server] last out without newline"},
        {spdlog::level::warn, "app_lib", "[server] bad \xef\xbf\xbd err"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SupervisorTest, StoppingEndsTheServerOnceAndTheSecondTriggerFindsNothing) {
    const auto port = startAndWait(options("listen"));
    ASSERT_TRUE(port);
    const qint64 pid = server_.pid();
    ASSERT_NE(pid, 0);
    // The first stop ends a running server and reports true.
    EXPECT_TRUE(server_.stop());  // the close request
    EXPECT_TRUE(processGone(pid));
    // After the stop the port either refuses connections or takes them without an answer, but
    // never answers.
    EXPECT_NE(ask(*port, 500ms), Reply::Answer);
    // The second stop finds no process and reports false.
    EXPECT_FALSE(server_.stop());  // the final exit
}

TEST_F(SupervisorTest, StoppingAsksTheServerToEndFirstAndKillsItAfterTheGrace) {
    // SIGTERM lets the server close its database cleanly.
    ASSERT_TRUE(startAndWait(options("note-sigterm")));
    qint64 pid = server_.pid();
    EXPECT_TRUE(server_.stop());
    EXPECT_TRUE(QFile::exists(release_));
    EXPECT_TRUE(processGone(pid));
    // An ending the shell asked for is not logged as the server ending.
    EXPECT_TRUE(log_.startingWith("the server ended").empty());

    // One that does not end is killed once the grace period is over.
    auto opts = options("ignore-sigterm");
    // With a 200ms grace, a server that ignores SIGTERM is killed soon after it.
    opts.stopGrace = 200ms;
    // A second Supervisor drives the same ServerProcess, which the fixture's start has already
    // used.
    Supervisor second(server_, log_.logger());
    std::optional<std::optional<StartupError>> outcome;
    second.start(opts, [&](const std::optional<StartupError>& failure) { outcome = failure; });
    ASSERT_TRUE(eventually([&] { return outcome.has_value(); }));
    pid = server_.pid();
    EXPECT_TRUE(server_.stop());
    EXPECT_TRUE(processGone(pid));
}

TEST_F(SupervisorTest, AServerThatEndsUnaskedIsReportedAndStartsAgainOnTheSamePortWhenAsked) {
    std::vector<QString> ended;
    // serverEnded carries a description of the exit, such as its status.
    QObject::connect(&supervisor_, &Supervisor::serverEnded, [&](const QString& why) { ended.push_back(why); });
    const auto port = startAndWait(options("listen-then-exit"));
    ASSERT_TRUE(port);
    const qint64 first = server_.pid();
    ASSERT_TRUE(eventually([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended[0], "exit status 0");
    EXPECT_EQ(log_.startingWith("the server ended unasked: exit status 0").size(), 1U);
    // Nobody else can take the port, and the page's requests fail at once instead of hanging.
    EXPECT_FALSE(anotherProgramCouldTake(*port));
    // The shell holds the port with no server behind it, so a request ends at once as Closed
    // instead of waiting.
    EXPECT_EQ(ask(*port), Reply::Closed);

    ASSERT_TRUE(supervisor_.restart(recordOutcome()));
    // While a restart is under way a second one is refused, and its callback replaces the first in
    // recordOutcome.
    EXPECT_FALSE(supervisor_.restart(recordOutcome()));  // one restart at a time
    ASSERT_TRUE(eventually([&] { return outcome_.has_value(); }));
    EXPECT_EQ(*outcome_, std::nullopt);
    EXPECT_NE(server_.pid(), first);
    // The restart starts a new process with a new pid, and the old one is gone.
    EXPECT_TRUE(processGone(first));
    // It ends again by itself (this stand-in always does): reported again, and restarted again.
    ASSERT_TRUE(eventually([&] { return ended.size() == 2; }));
    // After a second unasked end the server can be restarted again.
    ASSERT_TRUE(supervisor_.restart(recordOutcome()));
    ASSERT_TRUE(eventually([&] { return outcome_.has_value(); }));
    EXPECT_EQ(*outcome_, std::nullopt);
}

TEST_F(SupervisorTest, StoppingAServerThatAlreadyExitedIsQuiet) {
    ASSERT_TRUE(startAndWait(options("listen-then-exit")));
    const qint64 pid = server_.pid();
    // The program has exited on its own, yet stop() still reports true once; only the second call
    // finds nothing.
    EXPECT_TRUE(eventually([&] { return processGone(pid); }));
    EXPECT_TRUE(server_.stop());
    EXPECT_FALSE(server_.stop());
}

TEST_F(SupervisorTest, AStoppedServerIsNotReportedAsEnded) {
    std::vector<QString> ended;
    QObject::connect(&supervisor_, &Supervisor::serverEnded, [&](const QString& why) { ended.push_back(why); });
    ASSERT_TRUE(startAndWait(options("listen")));
    // While the server runs, restart is refused.
    EXPECT_FALSE(supervisor_.restart(recordOutcome()));  // it runs
    EXPECT_TRUE(server_.stop());
    // No serverEnded signal comes within 300ms of a stop the shell asked for.
    EXPECT_FALSE(eventually([&] { return !ended.empty(); }, 300ms));
}

}  // namespace
}  // namespace pimlow::shell

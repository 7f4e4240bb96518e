/*
 * Tests SingleInstance::claim on a data folder. The first claim takes the pimlow.lock file and
 * returns an owner object. A later claim returns nullptr after asking the holder to show itself,
 * which arrives as activationRequested. The lock holds the pid, program name and host, one per
 * line, and the helpers write such files directly to imitate leftovers. Locks whose process is
 * gone, belongs to another program or host, or cannot be read are taken over. A file that is
 * really locked by a holder that does not answer raises StartupError instead.
 */
#include "single_instance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include "captured_log.h"
#include "file_mode.h"
#include "startup_error.h"

namespace pimlow::shell {
namespace {

void writeLockBytes(const QString& dataDir, const QByteArray& content) {
    QFile lock(QDir(dataDir).filePath("pimlow.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
}

void writeLock(const QString& dataDir, qint64 pid, const QString& program,
               const QString& host = QSysInfo::machineHostName()) {
    // Writes the lock format: the pid, the program and the host, each followed by a newline. The
    // host defaults to this machine, so only the pid and the program vary unless a caller passes
    // another host.
    writeLockBytes(dataDir, QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + host.toUtf8() + '\n');
}

TEST(SingleInstance, ALaterClaimAsksTheHolderToShowItselfAndGetsNothing) {
    QTemporaryDir dir;
    testing::CapturedLog log;
    auto first = SingleInstance::claim(dir.path(), log.logger());
    ASSERT_NE(first, nullptr);
    // The lock file is readable and writable by its owner only.
    EXPECT_EQ(fileMode(dir.filePath("pimlow.lock")), 0600);
    int asked = 0;
    QObject::connect(first.get(), &SingleInstance::activationRequested, [&] { ++asked; });

    EXPECT_EQ(SingleInstance::claim(dir.path(), log.logger()), nullptr);
    // The request reaches the holder asynchronously, so events are pumped for up to 100 rounds of
    // 50ms until it lands.
    for (int i = 0; i < 100 && asked == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(asked, 1);

    first.reset();  // the holder ends: the next claim is the running one
    EXPECT_NE(SingleInstance::claim(dir.path(), log.logger()), nullptr);
}

TEST(SingleInstance, ALockLeftByAProcessThatIsGoneOrIsAnotherProgramIsTakenOver) {
    QProcess ended;
    // `true` exits at once, so after waitForFinished its pid names no running process.
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess other;  // a live process of another program, as when the dead shell's pid was reused
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());

    const struct {
        qint64 pid;
        const char* program;
    } cases[] = {
        {endedPid, "pimlow_shell_tests"},
        {other.processId(), "pimlow_shell_tests"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        testing::CapturedLog log;
        // Each case gets a fresh folder and log, so one takeover cannot affect the next.
        writeLock(dir.path(), c.pid, QString::fromLatin1(c.program));
        EXPECT_NE(SingleInstance::claim(dir.path(), log.logger()), nullptr) << c.pid;
    }
    other.kill();
    other.waitForFinished();
}

TEST(SingleInstance, ALockThatNoLiveProcessHoldsIsTakenOverWhateverItSays) {
    // A crash while the lock was written, a full disk, a copy from another machine, a shared home folder.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"garbage", QByteArray("\x00\xff\xfe not a lock\n\n\n", 20)},
        {"a pid alone", "1\n"},
        {"another host's, naming a live pid",
         QByteArray::number(QCoreApplication::applicationPid()) + "\npimlow\nelsewhere.example\n"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        testing::CapturedLog log;
        writeLockBytes(dir.path(), c.content);
        auto claimed = SingleInstance::claim(dir.path(), log.logger());
        EXPECT_NE(claimed, nullptr) << c.name;
        // And it is a real lock again: a later claim finds this one.
        EXPECT_EQ(SingleInstance::claim(dir.path(), log.logger()), nullptr) << c.name;
    }
}

TEST(SingleInstance, ALiveHolderThatDoesNotAnswerIsAFailureNotASilentExit) {
    QTemporaryDir dir;
    testing::CapturedLog log;
    // A bare QLockFile holds the file as a live shell would, but nothing listens for the
    // activation request.
    QLockFile holder(QDir(dir.path()).filePath("pimlow.lock"));  // locked, and no socket to answer on
    // tryLock(0) does not wait, so the assertion fails at once if the lock cannot be taken.
    ASSERT_TRUE(holder.tryLock(0));
    try {
        SingleInstance::claim(dir.path(), log.logger());
        ADD_FAILURE() << "claimed a lock that a live process holds";
    } catch (const StartupError& e) {
        EXPECT_EQ(std::string(e.what()), "another shell holds the data folder and does not answer: " +
                                             QDir(dir.path()).filePath("pimlow.lock").toStdString());
    }
    // A failed claim leaves the holder's lock file where it was.
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("pimlow.lock")));
}

}  // namespace
}  // namespace pimlow::shell

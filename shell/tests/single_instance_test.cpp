#include "single_instance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "captured_log.h"
#include "file_mode.h"

namespace pimlow::shell {
namespace {

void writeLock(const QString& dataDir, qint64 pid, const QString& program) {
    QFile lock(QDir(dataDir).filePath("pimlow.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

TEST(SingleInstance, ALaterClaimAsksTheHolderToShowItselfAndGetsNothing) {
    QTemporaryDir dir;
    testing::CapturedLog log;
    auto first = SingleInstance::claim(dir.path(), log.logger());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fileMode(dir.filePath("pimlow.lock")), 0600);
    int asked = 0;
    QObject::connect(first.get(), &SingleInstance::activationRequested, [&] { ++asked; });

    EXPECT_EQ(SingleInstance::claim(dir.path(), log.logger()), nullptr);
    for (int i = 0; i < 100 && asked == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(asked, 1);

    first.reset();  // the holder ends: the next claim is the running one
    EXPECT_NE(SingleInstance::claim(dir.path(), log.logger()), nullptr);
}

TEST(SingleInstance, ALockLeftByAProcessThatIsGoneOrIsAnotherProgramIsTakenOver) {
    QProcess ended;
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
        writeLock(dir.path(), c.pid, QString::fromLatin1(c.program));
        EXPECT_NE(SingleInstance::claim(dir.path(), log.logger()), nullptr) << c.pid;
    }
    other.kill();
    other.waitForFinished();
}

}  // namespace
}  // namespace pimlow::shell

/*
 * Checks that the shell's logger is named app_lib and logs from info up, and that
 * privateRotatingFile gives the log and its rotated copies mode 0600.
 */
#include "logging.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <QDir>
#include <QTemporaryDir>

#include "file_mode.h"

namespace pimlow::shell {
namespace {

TEST(Logging, TheShellLogsAsAppLibFromInfoUp) {
    EXPECT_EQ(appLog()->name(), "app_lib");
    EXPECT_EQ(appLog()->level(), spdlog::level::info);
}

TEST(Logging, EveryLogFileIsTheUsersAloneRotatedOnesToo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pimlow.log");
    // A 200-byte limit with 2 rotated files kept: 20 lines of about 50 characters each force
    // rotation into pimlow.1.log and pimlow.2.log.
    spdlog::logger log("app_lib", privateRotatingFile(path, 200, 2));
    for (int i = 0; i < 20; ++i) log.info("line {} of a log that rotates after a few lines", i);
    log.flush();
    for (const char* name : {"pimlow.log", "pimlow.1.log", "pimlow.2.log"})
        EXPECT_EQ(fileMode(dir.filePath(name)), 0600) << name;
}

}  // namespace
}  // namespace pimlow::shell

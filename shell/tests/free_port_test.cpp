#include "free_port.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace pimlow::shell {
namespace {

bool canListenOn(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

TEST(FreePort, IsReleasedBeforeItIsReturned) {
    const quint16 port = takeFreePort(std::nullopt);
    EXPECT_NE(port, 0);
    EXPECT_TRUE(canListenOn(port));
}

TEST(FreePort, ThePreferredPortWhenFreeAnotherWhenTaken) {
    const quint16 free = takeFreePort(std::nullopt);
    EXPECT_EQ(takeFreePort(free), free);

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 other = takeFreePort(holder.serverPort());
    EXPECT_NE(other, holder.serverPort());
    EXPECT_NE(other, 0);
}

TEST(FreePort, TheLastPortIsRememberedInTheDataDirectory) {
    QTemporaryDir dir;
    EXPECT_EQ(rememberedPort(dir.path()), std::nullopt);
    rememberPort(dir.path(), 47123);
    EXPECT_EQ(rememberedPort(dir.path()), 47123);

    for (const char* content : {"", "abc", "0", "65536", "-5"}) {
        QFile file(dir.filePath("last-port"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_EQ(rememberedPort(dir.path()), std::nullopt) << content;
    }
}

}  // namespace
}  // namespace pimlow::shell

#include "page_bridge.h"

#include <gtest/gtest.h>

#include "captured_log.h"

namespace pimlow::shell {
namespace {

TEST(PageBridge, OpensOnlyWhatTheTableAllowsForTheCurrentPage) {
    testing::CapturedLog log;
    QUrl page(QStringLiteral("http://127.0.0.1:47100/"));
    std::vector<QUrl> opened;
    PageBridge bridge(
        QStringLiteral("main"), [&] { return page; },
        [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        },
        [] {}, log.logger());

    EXPECT_TRUE(bridge.open(QStringLiteral("https://example.org/help")));
    EXPECT_FALSE(bridge.open(QStringLiteral("file:///etc/passwd")));
    page = QUrl(QStringLiteral("https://elsewhere.example/"));  // the page navigated away
    EXPECT_FALSE(bridge.open(QStringLiteral("https://example.org/help")));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_EQ(log.startingWith("refused to open an address").size(), 2U);

    PageBridge other(
        QStringLiteral("second"), [] { return QUrl(QStringLiteral("http://127.0.0.1:1/")); },
        [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        },
        [] {}, log.logger());
    EXPECT_FALSE(other.open(QStringLiteral("https://example.org/")));
    EXPECT_EQ(opened.size(), 1U);
}

TEST(PageBridge, RestartsTheServerOnlyOnceItHasEndedAndOnlyForTheLocalPage) {
    testing::CapturedLog log;
    QUrl page(QStringLiteral("http://127.0.0.1:47100/"));
    int restarts = 0;
    PageBridge bridge(
        QStringLiteral("main"), [&] { return page; }, [](const QUrl&) { return true; }, [&] { ++restarts; },
        log.logger());
    QStringList told;
    QObject::connect(&bridge, &PageBridge::serverStateChanged, [&] { told << bridge.serverState(); });

    EXPECT_EQ(bridge.serverState(), "running");
    EXPECT_FALSE(bridge.restartServer());  // it runs
    bridge.setServerState(ServerState::Ended);
    page = QUrl(QStringLiteral("https://elsewhere.example/"));
    EXPECT_FALSE(bridge.restartServer());
    page = QUrl(QStringLiteral("http://127.0.0.1:47100/progress"));
    EXPECT_TRUE(bridge.restartServer());
    bridge.setServerState(ServerState::Restarting);
    EXPECT_FALSE(bridge.restartServer());  // already on its way
    bridge.setServerState(ServerState::Restarting);
    bridge.setServerState(ServerState::Running);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(told, (QStringList{"ended", "restarting", "running"}));
}

}  // namespace
}  // namespace pimlow::shell

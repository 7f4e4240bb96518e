/*
 * Exercises PageBridge, the object a page's script talks to. It is built from a window name, a
 * function giving the page's current address, an opener for outside addresses, a restart hook and
 * a logger. open() checks each address against the permission rules using the page address at the
 * moment of the call. restartServer() runs the hook only after setServerState has recorded that
 * the server ended, and only from the local page. The last test ties the bridge's Qt meta-object
 * to the JSON list of names that the page script relies on.
 */
#include "page_bridge.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>

#include "captured_log.h"

namespace pimlow::shell {
namespace {

TEST(PageBridge, OpensOnlyWhatTheTableAllowsForTheCurrentPage) {
    testing::CapturedLog log;
    QUrl page(QStringLiteral("http://127.0.0.1:47100/"));
    std::vector<QUrl> opened;
    // The page function captures `page` by reference, so assigning it later changes what the
    // bridge checks without building a new bridge.
    PageBridge bridge(
        QStringLiteral("main"), [&] { return page; },
        [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        },
        [] {}, log.logger());

    EXPECT_TRUE(bridge.open(QStringLiteral("https://example.org/help")));
    // A file address is refused even from the local page of the main window, and the opener is
    // never called.
    EXPECT_FALSE(bridge.open(QStringLiteral("file:///etc/passwd")));
    page = QUrl(QStringLiteral("https://elsewhere.example/"));  // the page navigated away
    // The same address that passed a moment ago is refused now, because the permission check reads
    // the page address anew on each call.
    EXPECT_FALSE(bridge.open(QStringLiteral("https://example.org/help")));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/help")));
    // One log line per refusal: the file address and the call after navigating away give exactly
    // two.
    EXPECT_EQ(log.startingWith("refused to open an address").size(), 2U);

    // A bridge for a window other than "main" is refused even on the local page, so the opener
    // list stays at one entry.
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
    // The handler records the state name each time the signal fires, which shows which state
    // changes the bridge announces.
    QObject::connect(&bridge, &PageBridge::serverStateChanged, [&] { told << bridge.serverState(); });

    EXPECT_EQ(bridge.serverState(), "running");
    // While the state is running, restartServer refuses and the hook is not called.
    EXPECT_FALSE(bridge.restartServer());  // it runs
    bridge.setServerState(ServerState::Ended);
    page = QUrl(QStringLiteral("https://elsewhere.example/"));
    // The server has ended, but the page is no longer local, so this is refused too.
    EXPECT_FALSE(bridge.restartServer());
    page = QUrl(QStringLiteral("http://127.0.0.1:47100/progress"));
    // A local page with any path qualifies once the server has ended; this is the only call that
    // reaches the hook.
    EXPECT_TRUE(bridge.restartServer());
    bridge.setServerState(ServerState::Restarting);
    EXPECT_FALSE(bridge.restartServer());  // already on its way
    // Setting the state it already has adds no entry to `told`, so only three changes are heard.
    bridge.setServerState(ServerState::Restarting);
    bridge.setServerState(ServerState::Running);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(told, (QStringList{"ended", "restarting", "running"}));
}

// The page script wires each name of the list to the bridge by name alone: a state, message or request
// that the bridge lacks, or one of the bridge's that the list leaves out, fails there without a word.
TEST(PageBridge, ItsListOfNamesIsWhatItOffersThePage) {
    // PIMLOW_BRIDGE_NAMES is a build-time macro holding the path of the JSON file with the groups
    // "states", "messages" and "requests".
    QFile file(QStringLiteral(PIMLOW_BRIDGE_NAMES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << PIMLOW_BRIDGE_NAMES;
    const QJsonObject names = QJsonDocument::fromJson(file.readAll()).object();
    // Sorted and joined, so that a failure reads as names.
    const auto listed = [](QStringList list) {
        list.sort();
        return list.join(QStringLiteral(", ")).toStdString();
    };
    // Takes the keys of one group's object, sorted and joined for comparison.
    const auto keys = [&](const char* group) { return listed(names.value(QLatin1String(group)).toObject().keys()); };

    const QMetaObject& bridge = PageBridge::staticMetaObject;
    QStringList properties, signalNames, slotNames;
    QSet<QString> notifiers;
    // Starting at propertyOffset skips what QObject contributes, so only PageBridge's own
    // properties are compared.
    for (int i = bridge.propertyOffset(); i < bridge.propertyCount(); ++i) {
        const QMetaProperty property = bridge.property(i);
        properties.append(QString::fromLatin1(property.name()));
        EXPECT_TRUE(property.hasNotifySignal()) << property.name() << ": the page would never hear a change";
        // Notify signals are collected here so that the method loop can keep them out of the
        // messages.
        notifiers.insert(QString::fromLatin1(property.notifySignal().name()));
    }
    // methodOffset likewise leaves out QObject's own signals and slots.
    for (int i = bridge.methodOffset(); i < bridge.methodCount(); ++i) {
        const QMetaMethod method = bridge.method(i);
        const QString name = QString::fromLatin1(method.name());
        // A signal that notifies a property belongs to that state, so only the other signals count
        // as messages.
        if (method.methodType() == QMetaMethod::Signal && !notifiers.contains(name)) signalNames.append(name);
        // Only public slots count as requests; slots with other access are left off the list.
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public) {
            slotNames.append(name);
        }
    }
    EXPECT_EQ(keys("states"), listed(properties));
    EXPECT_EQ(keys("messages"), listed(signalNames));
    EXPECT_EQ(keys("requests"), listed(slotNames));
}

}  // namespace
}  // namespace pimlow::shell

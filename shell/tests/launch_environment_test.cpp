/*
 * Tests for launchEnvironment, which builds the server's environment from the shell's inherited
 * one plus a port, data directory, install directory and session secret, and for sessionSecret,
 * which picks that secret. The cases check which inherited variables survive, which are
 * overridden, which are removed, how the port and the dist path are written, and when the
 * compiled-in secret gives way to the shell's own.
 */
#include "launch_environment.h"

#include <gtest/gtest.h>
#include <pimlow/session_secret.h>
#include <QDir>

namespace pimlow::shell {
namespace {

// The separator is '/' on Unix and '\' on Windows, so the expected dist path follows the
// platform's join.
QString sep() {
    return QString(QDir::separator());
}

TEST(LaunchEnvironment, AddsTheServersVariablesToTheInheritedEnvironment) {
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    inherited.insert(QStringLiteral("PORT"), QStringLiteral("8080"));  // the shell's own values give way
    inherited.insert(QStringLiteral("HOST"), QStringLiteral("0.0.0.0"));
    // Sockets handed to the shell itself by its own starter: the server must not take them for its own.
    inherited.insert(QStringLiteral("LISTEN_FDS"), QStringLiteral("1"));
    inherited.insert(QStringLiteral("LISTEN_PID"), QStringLiteral("1234"));
    inherited.insert(QStringLiteral("LISTEN_FDNAMES"), QStringLiteral("x"));
    // The brace list gives, in order, the port 7, the data directory, the install directory and
    // the secret, as the checks below read them back.
    const auto env =
        launchEnvironment(inherited, {7, QStringLiteral("/data/net.drovik.pimlow"), QStringLiteral("/opt/pimlow"),
                                      QStringLiteral("abcdefghijklmnopqrstuvwxyza")});
    EXPECT_EQ(env.value("LANG"), "it_IT.UTF-8");
    EXPECT_EQ(env.value("HOST"), "127.0.0.1");
    EXPECT_EQ(env.value("PORT"), "7");
    EXPECT_EQ(env.value("DATA_DIR"), "/data/net.drovik.pimlow");
    EXPECT_EQ(env.value("DIST_DIR"), "/opt/pimlow" + sep() + "dist");
    EXPECT_EQ(env.value("SESSION_SECRET"), "abcdefghijklmnopqrstuvwxyza");
    // The three LISTEN_ variables must be gone, not just emptied: contains() is true for a
    // variable set to an empty value.
    for (const char* handed : {"LISTEN_FDS", "LISTEN_PID", "LISTEN_FDNAMES"}) EXPECT_FALSE(env.contains(handed));
}

TEST(LaunchEnvironment, PortIsDecimalWithoutLeadingZerosAndJoinsNeedNoDoubleSeparator) {
    for (quint16 port : {quint16(1), quint16(80), quint16(47100), quint16(65535)}) {
        // Each port is written in plain decimal: 1 gives "1" and 65535 gives "65535", with no
        // padding.
        EXPECT_EQ(launchEnvironment({}, {port, {}, QStringLiteral("/"), {}}).value("PORT"), QString::number(port));
    }
    // An install directory that already ends in a separator gets "dist" appended directly: "/"
    // gives "/dist", not "//dist", and "C:\" gives "C:\dist".
    EXPECT_EQ(launchEnvironment({}, {1, {}, QStringLiteral("/"), {}}).value("DIST_DIR"), "/dist");
    EXPECT_EQ(launchEnvironment({}, {1, {}, QStringLiteral("C:\\"), {}}).value("DIST_DIR"), "C:\\dist");
}

TEST(SessionSecret, IsTheCompiledInLettersUnlessTheShellsEnvironmentSetsOne) {
    const QString builtIn = QString::fromLatin1(pimlow::kDefaultSessionSecret);
    // The built-in secret is 27 ASCII letters.
    EXPECT_EQ(builtIn.size(), 27);
    for (QChar c : builtIn) EXPECT_TRUE(c.isLetter() && c.unicode() < 128);

    QProcessEnvironment env;
    EXPECT_EQ(sessionSecret(env), builtIn);
    // An empty PIMLOW_SESSION_SECRET counts as unset and the built-in secret still applies; only a
    // nonempty value replaces it.
    env.insert(QStringLiteral("PIMLOW_SESSION_SECRET"), QString());
    EXPECT_EQ(sessionSecret(env), builtIn);
    env.insert(QStringLiteral("PIMLOW_SESSION_SECRET"), QStringLiteral("my own secret"));
    EXPECT_EQ(sessionSecret(env), "my own secret");
}

}  // namespace
}  // namespace pimlow::shell

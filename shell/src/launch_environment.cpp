/*
 * Builds the server's environment from the inherited one plus the launch settings, and picks the
 * session secret. Both the dist directory and the binding file are placed under the resource
 * directory through join.
 */
#include "launch_environment.h"

#include <pimlow/session_secret.h>
#include <QDir>

#include "identity.h"

namespace pimlow::shell {
namespace {

// A trailing separator of either kind is kept as is: "/opt/app/" + "dist" gives "/opt/app/dist",
// and "/opt/app" gets the native separator added.
QString join(const QString& dir, const QString& name) {
    if (dir.endsWith(u'/') || dir.endsWith(u'\\')) return dir + name;
    return dir + QDir::separator() + name;
}

}  // namespace

QProcessEnvironment launchEnvironment(QProcessEnvironment inherited, const LaunchSettings& settings) {
    // Sockets handed to the shell itself are not the server's; its own are added as it starts.
    for (const char* name : {"LISTEN_FDS", "LISTEN_PID", "LISTEN_FDNAMES"}) inherited.remove(QString::fromLatin1(name));
    inherited.insert(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    inherited.insert(QStringLiteral("PORT"), QString::number(settings.port));
    inherited.insert(QStringLiteral("DATA_DIR"), settings.dataDir);
    inherited.insert(QStringLiteral("DIST_DIR"), join(settings.resourceDir, QStringLiteral("dist")));
    inherited.insert(QStringLiteral("BETTER_SQLITE3_BINDING"),
                     join(settings.resourceDir, QStringLiteral("better_sqlite3.node")));
    inherited.insert(QStringLiteral("SESSION_SECRET"), settings.sessionSecret);
    return inherited;
}

QString sessionSecret(const QProcessEnvironment& shellEnvironment) {
    const QString own = shellEnvironment.value(QString::fromLatin1(identity::kSessionSecretVariable));
    // An empty variable counts as unset, so the compiled-in default is used.
    return own.isEmpty() ? QString::fromLatin1(pimlow::kDefaultSessionSecret) : own;
}

}  // namespace pimlow::shell

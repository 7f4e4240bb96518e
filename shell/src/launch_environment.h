// The variables that the shell adds to the server's environment.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace pimlow::shell {

struct LaunchSettings {
    quint16 port = 0;
    QString dataDir;      // path text
    QString resourceDir;  // path text: the directory of the shell executable
    QString sessionSecret;
};

// `inherited` plus HOST, PORT, DATA_DIR, DIST_DIR, BETTER_SQLITE3_BINDING and SESSION_SECRET, less any
// LISTEN_* variables (ServerHandle adds the server's own).
QProcessEnvironment launchEnvironment(QProcessEnvironment inherited, const LaunchSettings& settings);

// The compiled-in secret, unless the shell's own environment sets PIMLOW_SESSION_SECRET.
QString sessionSecret(const QProcessEnvironment& shellEnvironment);

}  // namespace pimlow::shell

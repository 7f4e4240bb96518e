// One shell per data folder. Two would run two servers on one database and two windows on one web
// profile, and whichever closed last would lose what the other stored.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Takes the lock in `dataDir` and listens for later launches. Returns nothing when another shell
    // holds the lock; that shell has then been asked to bring its window forward. A lock that no live
    // process holds is taken over, whatever it says; a live holder that does not answer throws StartupError.
    static std::unique_ptr<SingleInstance> claim(const QString& dataDir, std::shared_ptr<spdlog::logger> log);

signals:
    // A later launch wants the window.
    void activationRequested();

private:
    explicit SingleInstance(const QString& dataDir);

    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace pimlow::shell

// One running server process, with the thread that reads its pipes.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

class ServerHandle {
public:
    // Starts `program` without arguments, in the current directory, with `environment` and piped
    // standard streams; its output lines go to `log` (see OutputRelay). On Linux the server is killed
    // when the shell dies, however it dies. Throws StartupError("failed to spawn server sidecar: …").
    ServerHandle(const QString& program, const QProcessEnvironment& environment, std::shared_ptr<spdlog::logger> log);
    // Kills the server if it still runs and waits for it.
    ~ServerHandle();
    ServerHandle(const ServerHandle&) = delete;
    ServerHandle& operator=(const ServerHandle&) = delete;

    qint64 pid() const;

private:
    class Runner;
    std::unique_ptr<Runner> runner_;
    qint64 pid_ = 0;
};

}  // namespace pimlow::shell

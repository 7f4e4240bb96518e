#include "server_handle.h"

#include <QProcess>
#include <QThread>
#include <future>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>
#endif

#include "output_relay.h"
#include "startup_error.h"

namespace pimlow::shell {

// The QProcess lives and dies on this thread, so the server's output is read and relayed while the
// event-loop thread is blocked (the readiness wait) or busy.
class ServerHandle::Runner : public QThread {
public:
    Runner(QString program, QProcessEnvironment environment, std::shared_ptr<spdlog::logger> log)
        : program_(std::move(program)), environment_(std::move(environment)), relay_(std::move(log)) {}

    // The process id, or the reason the process did not start.
    std::future<std::pair<qint64, QString>> started() { return started_.get_future(); }

protected:
    void run() override {
        QProcess process;
        process.setProgram(program_);
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
        // The parent-death signal follows the thread that forks: this one, which outlives the server.
        const pid_t shell = ::getpid();
        process.setChildProcessModifier([shell] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != shell) ::_exit(127);  // the shell died before the signal was armed
        });
#endif
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [&] { relay_.feed(OutputStream::Standard, process.readAllStandardOutput()); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [&] { relay_.feed(OutputStream::Error, process.readAllStandardError()); });
        process.start();
        if (!process.waitForStarted(-1)) {
            started_.set_value({0, process.errorString()});
            return;
        }
        started_.set_value({process.processId(), {}});
        exec();  // until the handle is dropped
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        relay_.feed(OutputStream::Standard, process.readAllStandardOutput());
        relay_.feed(OutputStream::Error, process.readAllStandardError());
        relay_.finish();
    }

private:
    QString program_;
    QProcessEnvironment environment_;
    OutputRelay relay_;
    std::promise<std::pair<qint64, QString>> started_;
};

ServerHandle::ServerHandle(const QString& program, const QProcessEnvironment& environment,
                           std::shared_ptr<spdlog::logger> log)
    : runner_(std::make_unique<Runner>(program, environment, std::move(log))) {
    auto started = runner_->started();
    runner_->start();
    auto [pid, error] = started.get();
    if (pid == 0) {
        runner_->wait();
        throw StartupError(QStringLiteral("failed to spawn server sidecar"), error);
    }
    pid_ = pid;
}

ServerHandle::~ServerHandle() {
    runner_->quit();
    runner_->wait();
}

qint64 ServerHandle::pid() const {
    return pid_;
}

}  // namespace pimlow::shell

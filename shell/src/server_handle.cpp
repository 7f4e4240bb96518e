#include "server_handle.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "output_relay.h"
#include "startup_error.h"

namespace pimlow::shell {
namespace {

// The systemd convention (sd_listen_fds): handed-over sockets start at descriptor 3.
constexpr int kListenDescriptor = 3;
constexpr char kListenPid[] = "LISTEN_PID=";

// Async-signal-safe: `out` has room for any pid and ends up terminated.
void writeDecimal(char* out, long value) {
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    out[count] = '\0';
}

QString describe(int exitCode, QProcess::ExitStatus status) {
    return status == QProcess::NormalExit ? QStringLiteral("exit status %1").arg(exitCode)
                                          : QStringLiteral("ended by signal %1").arg(exitCode);
}

}  // namespace

// The QProcess lives and dies on this thread, so the server's output is read and relayed while the
// event-loop thread is busy, and its end is noticed at once.
class ServerHandle::Runner : public QThread {
public:
    Runner(ServerCommand command, std::shared_ptr<spdlog::logger> log, Ended ended)
        : command_(std::move(command)), relay_(std::move(log)), ended_(std::move(ended)) {}

    // The process id, or the reason the process did not start.
    std::future<std::pair<qint64, QString>> started() { return started_.get_future(); }

protected:
    void run() override {
        QProcess process;
        process.setProgram(command_.program);
        process.setProcessEnvironment(command_.environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_UNIX
        // LISTEN_PID must be the server's own pid, which only the child knows: the child fills it in and
        // executes the server itself, with async-signal-safe calls only. Everything it touches is made here.
        std::string program = QFile::encodeName(command_.program).toStdString();
        std::vector<std::string> variables;
        for (const QString& entry : command_.environment.toStringList())
            variables.push_back(QFile::encodeName(entry).toStdString());
        variables.push_back("LISTEN_FDS=1");
        variables.push_back(kListenPid + std::string(24, '\0'));
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{program.data(), nullptr};
        char* pidDigits = variables.back().data() + std::strlen(kListenPid);
        const int socket = command_.listeningSocket;
        const pid_t shell = ::getpid();
        process.setChildProcessModifier([shell, socket, pidDigits, argv = argv.data(), envp = envp.data()] {
#ifdef Q_OS_LINUX
            // The parent-death signal follows the thread that forks: this one, which outlives the server.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != shell) ::_exit(127);  // the shell died before the signal was armed
#endif
            if (socket < 0) return;
            if (socket == kListenDescriptor)
                ::fcntl(socket, F_SETFD, 0);
            else
                ::dup2(socket, kListenDescriptor);  // the copy is inherited: dup2 clears close-on-exec
            writeDecimal(pidDigits, ::getpid());
            ::execve(argv[0], argv, envp);
            // Failed: QProcess then executes the program itself, fails the same way and reports why.
        });
#endif
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [&] { relay_.feed(OutputStream::Standard, process.readAllStandardOutput()); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [&] { relay_.feed(OutputStream::Error, process.readAllStandardError()); });
        bool stopping = false;
        QObject::connect(&process, &QProcess::finished, [&](int exitCode, QProcess::ExitStatus status) {
            if (stopping) return;
            relay_.feed(OutputStream::Standard, process.readAllStandardOutput());
            relay_.feed(OutputStream::Error, process.readAllStandardError());
            relay_.finish();
            if (ended_) ended_({describe(exitCode, status), relay_.lastLines()});
        });
        process.start();
        if (!process.waitForStarted(-1)) {
            started_.set_value({0, process.errorString()});
            return;
        }
        started_.set_value({process.processId(), {}});
        exec();  // until the handle is dropped
        stopping = true;
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(static_cast<int>(command_.stopGrace.count()))) {
                process.kill();
                process.waitForFinished(-1);
            }
        }
        relay_.feed(OutputStream::Standard, process.readAllStandardOutput());
        relay_.feed(OutputStream::Error, process.readAllStandardError());
        relay_.finish();
    }

private:
    ServerCommand command_;
    OutputRelay relay_;
    Ended ended_;
    std::promise<std::pair<qint64, QString>> started_;
};

ServerHandle::ServerHandle(const ServerCommand& command, std::shared_ptr<spdlog::logger> log, Ended ended)
    : runner_(std::make_unique<Runner>(command, std::move(log), std::move(ended))) {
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

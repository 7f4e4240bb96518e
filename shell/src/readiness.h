// Waiting until the server answers.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QTcpSocket;

namespace pimlow::shell {

struct ReadinessTiming {
    std::chrono::milliseconds interval{150};
    std::chrono::milliseconds deadline{20000};
};

// Asks 127.0.0.1:port for "/" until an HTTP answer begins. A connection alone proves nothing: the shell's
// own listening socket takes connections before the server accepts any. An attempt that fails (refused,
// or closed without an answer) is made again every `interval`; the deadline ends the wait.
class ReadinessProbe : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool answering)>;

    // Starts at once, on the calling thread's event loop; `done` runs there once, unless the probe is
    // destroyed first.
    ReadinessProbe(quint16 port, ReadinessTiming timing, Done done);
    ~ReadinessProbe() override;

private:
    void attempt();
    void attemptFailed();
    void finish(bool answering);

    quint16 port_;
    ReadinessTiming timing_;
    Done done_;
    QTcpSocket* socket_ = nullptr;
    QByteArray received_;
    QTimer retry_;
    QTimer deadline_;
};

}  // namespace pimlow::shell

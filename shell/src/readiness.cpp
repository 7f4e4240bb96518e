/*
 * Polls the server's port until it answers HTTP. Each attempt connects and sends a GET, and the
 * server counts as ready once the reply starts with "HTTP/". A failed attempt is retried after the
 * interval, and the deadline ends the wait with false. done runs at most once.
 */
#include "readiness.h"

#include <QTcpSocket>

namespace pimlow::shell {
namespace {

constexpr QByteArrayView kAnswerStart = "HTTP/";

}  // namespace

ReadinessProbe::ReadinessProbe(quint16 port, ReadinessTiming timing, Done done)
    : port_(port), timing_(timing), done_(std::move(done)) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ReadinessProbe::attempt);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(false); });
    deadline_.start(timing_.deadline);
    attempt();
}

ReadinessProbe::~ReadinessProbe() {
    if (socket_) socket_->abort();
}

void ReadinessProbe::attempt() {
    received_.clear();
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        socket_->write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) +
                       "\r\nConnection: close\r\n\r\n");
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        received_ += socket_->readAll();
        // Waits for five bytes, so a reply split across reads is still compared whole.
        if (received_.size() < kAnswerStart.size()) return;
        if (received_.startsWith(kAnswerStart))
            finish(true);
        else
            attemptFailed();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, &ReadinessProbe::attemptFailed);
    socket_->connectToHost(QHostAddress::LocalHost, port_);
}

void ReadinessProbe::attemptFailed() {
    if (!socket_) return;
    // Disconnected first, so the abort's own error does not call this again.
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
    retry_.start(timing_.interval);
}

void ReadinessProbe::finish(bool answering) {
    if (!done_) return;
    retry_.stop();
    deadline_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // done_ is emptied before the call, so later timeouts return early and no member is used after
    // done runs.
    auto done = std::move(done_);
    done_ = nullptr;
    done(answering);
}

}  // namespace pimlow::shell

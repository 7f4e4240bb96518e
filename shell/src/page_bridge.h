// The operations that pages may ask of the shell, each checked against the permission table, and what
// the shell tells them: whether its server runs, the MIDI keyboards.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

enum class ServerState { Running, Ended, Restarting };

class PageBridge : public QObject {
    Q_OBJECT
    // "running", "ended" (it stopped unasked) or "restarting": the page shows a bar while it is not running.
    Q_PROPERTY(QString serverState READ serverState NOTIFY serverStateChanged)
    // The MIDI keyboards connected now, by name.
    Q_PROPERTY(QStringList midiInputs READ midiInputs NOTIFY midiInputsChanged)
    // Whether the system has a MIDI sequencer to hear keyboards through: without one the page says
    // why no keyboard can answer.
    Q_PROPERTY(bool midiSequencer READ midiSequencer NOTIFY midiSequencerChanged)
public:
    using PageUrl = std::function<QUrl()>;
    using Opener = std::function<bool(const QUrl&)>;
    using Restarter = std::function<void()>;

    // `pageUrl` names the page asking at the moment it asks; `opener` hands an address to the system;
    // `restarter` starts the server again.
    PageBridge(QString windowLabel, PageUrl pageUrl, Opener opener, Restarter restarter,
               std::shared_ptr<spdlog::logger> log, QObject* parent = nullptr);

    QString serverState() const;
    void setServerState(ServerState state);

    QStringList midiInputs() const;
    void setMidiInputs(const QStringList& names);
    bool midiSequencer() const;
    void setMidiSequencer(bool present);
    // Hands a keyboard's message to the page, when the table lets the page hear keyboards.
    void passMidiMessage(const QList<int>& message);

    // Opens `address` with the system's default handler when the table allows it; returns whether it did.
    // Not a slot: no script can ask for it; the shell asks, for a window the user's click opened.
    bool open(const QString& address);

public slots:
    // Starts the server again, when the table allows it and the server has ended; returns whether it asked.
    bool restartServer();

signals:
    void serverStateChanged();
    void midiInputsChanged();
    void midiSequencerChanged();
    void midiMessage(const QVariantList& message);

private:
    bool allowed(const QString& operation, const QString& argument, const std::string& what);

    QString windowLabel_;
    PageUrl pageUrl_;
    Opener opener_;
    Restarter restarter_;
    std::shared_ptr<spdlog::logger> log_;
    ServerState serverState_ = ServerState::Running;
    QStringList midiInputs_;
    bool midiSequencer_ = true;
};

}  // namespace pimlow::shell

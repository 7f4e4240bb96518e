/*
 * Polls a MidiSource on a timer, keeping the inputs it managed to open and showing them under
 * shorter names. Each message a source thread delivers is queued onto the bridge's own thread as a
 * message signal. inputsChanged fires only when the shown list differs.
 */
#include "midi_bridge.h"

#include <QRegularExpression>

namespace pimlow::shell {

// With no client part, "Synth 20:0" loses its numbers and, with no colon left, stays "Synth". A
// colon at the very start or the very end leaves the name whole.
QString midiInputName(const QString& sequencerName) {
    static const QRegularExpression numbers(QStringLiteral(R"(\s+\d+:\d+$)"));
    QString name = sequencerName;
    name.remove(numbers);
    const qsizetype colon = name.indexOf(u':');
    if (colon > 0 && colon + 1 < name.size()) name = name.mid(colon + 1);
    return name.trimmed();
}

MidiBridge::MidiBridge(std::unique_ptr<MidiSource> source, std::chrono::milliseconds lookEvery, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
    connect(&timer_, &QTimer::timeout, this, &MidiBridge::lookForInputs);
    timer_.start(lookEvery);
    // The first look happens now, not only after the first interval.
    lookForInputs();
}

MidiBridge::~MidiBridge() {
    for (const QString& input : opened_) source_->close(input);
}

void MidiBridge::lookForInputs() {
    const QStringList now = source_->inputs();
    // Iterates over a copy, since inputs that are gone are removed from opened_ inside the loop.
    for (const QString& input : QStringList(opened_)) {
        if (now.contains(input)) continue;
        source_->close(input);
        opened_.removeAll(input);
    }
    for (const QString& input : now) {
        if (opened_.contains(input)) continue;
        // Runs on the source's thread: the message crosses to this one, and is dropped if the
        // bridge has gone by then.
        const bool listening = source_->open(input, [this](std::vector<unsigned char> message) {
            if (message.empty() || message[0] == 0xF0) return;
            const QList<int> bytes(message.begin(), message.end());
            QMetaObject::invokeMethod(
                this, [this, bytes] { emit this->message(bytes); }, Qt::QueuedConnection);
        });
        // An input that failed to open stays out of opened_ and is tried again on the next look.
        if (listening) opened_ << input;
    }
    QStringList shown;
    for (const QString& input : opened_) shown << midiInputName(input);
    if (shown == shown_) return;
    shown_ = shown;
    emit inputsChanged(shown_);
}

}  // namespace pimlow::shell

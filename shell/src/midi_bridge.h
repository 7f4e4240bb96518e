// Hands the page what the MIDI keyboards send and the names of those connected, from a MidiSource
// that it asks for its inputs again and again, so that a keyboard plugged in later is heard too.
// Which message answers is the core's rule alone (midiNoteOn): the bridge judges none.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>

#include "midi_source.h"

namespace pimlow::shell {

class MidiBridge : public QObject {
    Q_OBJECT
public:
    MidiBridge(std::unique_ptr<MidiSource> source, std::chrono::milliseconds lookEvery, QObject* parent = nullptr);
    ~MidiBridge() override;

    // The connected inputs as a player knows them ("Keystation 49 MIDI 1").
    QStringList inputs() const { return shown_; }
    // Looks for inputs plugged in or out now; the timer does it on its own.
    void lookForInputs();

signals:
    void inputsChanged(const QStringList& names);
    // A message as its bytes; system exclusive ones never cross, as Web MIDI keeps them from a page
    // that was not granted them.
    void message(const QList<int>& bytes);

private:
    std::unique_ptr<MidiSource> source_;
    QStringList opened_;
    QStringList shown_;
    QTimer timer_;
};

// "Keystation 49:Keystation 49 MIDI 1 20:0" → "Keystation 49 MIDI 1": the port's own name,
// without its client's name and the sequencer's numbers.
QString midiInputName(const QString& sequencerName);

}  // namespace pimlow::shell

// Where MIDI keyboards come from: the inputs connected now, each opened to hand over its messages.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

class MidiSource {
public:
    // Called on the source's own thread, once per message.
    using Receiver = std::function<void(std::vector<unsigned char> message)>;

    virtual ~MidiSource() = default;
    // The names of the inputs connected now, which `open` and `close` take.
    virtual QStringList inputs() = 0;
    // Starts handing over the input's messages; false when it could not be opened.
    virtual bool open(const QString& input, Receiver receiver) = 0;
    virtual void close(const QString& input) = 0;
};

// The ALSA sequencer's inputs through RtMidi, less the kernel's loopback ("Midi Through"). None
// where the system has no sequencer (no /dev/snd/seq): the log says so and the shell goes on.
std::unique_ptr<MidiSource> openAlsaMidiSource(spdlog::logger& log);

}  // namespace pimlow::shell

/*
 * Lists ALSA sequencer inputs through a probe RtMidi client, and opens each chosen input on a new
 * RtMidiIn client of its own, kept in a map by name until it is closed. Messages reach the stored
 * receiver through a static callback. openAlsaMidiSource returns null where no sequencer client
 * can be created.
 */
#include "midi_source.h"

#include <rtmidi/RtMidi.h>
#include <spdlog/spdlog.h>

#include <map>

namespace pimlow::shell {
namespace {

constexpr const char* kClientName = "Pimlow";

class AlsaMidiSource : public MidiSource {
public:
    explicit AlsaMidiSource(std::unique_ptr<RtMidiIn> probe) : probe_(std::move(probe)) {}

    ~AlsaMidiSource() override {
        // Each close joins the input's thread: no receiver runs after this.
        opened_.clear();
    }

    QStringList inputs() override {
        QStringList names;
        const unsigned count = probe_->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const QString name = QString::fromStdString(probe_->getPortName(i));
            // Skips the kernel loopback and any port whose name begins with the shell's own client
            // name.
            if (!name.startsWith(QLatin1String("Midi Through")) && !name.startsWith(QLatin1String(kClientName)))
                names << name;
        }
        return names;
    }

    bool open(const QString& input, Receiver receiver) override {
        try {
            auto in = std::make_unique<Opened>();
            in->receiver = std::move(receiver);
            // open takes a name, not an index, so the port is looked up by that name in this new
            // client's own listing.
            in->port = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
            const unsigned count = in->port->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                if (QString::fromStdString(in->port->getPortName(i)) != input) continue;
                // The callback's data pointer is the Opened on the heap. Its address does not
                // change when the unique_ptr moves into the map.
                in->port->setCallback(&AlsaMidiSource::received, in.get());
                in->port->openPort(i, "Pimlow input");
                opened_[input] = std::move(in);
                return true;
            }
        } catch (const RtMidiError&) {}
        // If no port has that name, or RtMidi throws, in is destroyed and nothing is kept.
        return false;
    }

    void close(const QString& input) override { opened_.erase(input); }

private:
    struct Opened {
        Receiver receiver;
        std::unique_ptr<RtMidiIn> port;  // last: closed before the receiver goes
    };

    static void received(double, std::vector<unsigned char>* message, void* opened) {
        if (message) static_cast<Opened*>(opened)->receiver(*message);
    }

    std::unique_ptr<RtMidiIn> probe_;
    std::map<QString, std::unique_ptr<Opened>> opened_;
};

}  // namespace

std::unique_ptr<MidiSource> openAlsaMidiSource(spdlog::logger& log) {
    try {
        auto probe = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
        log.info("MIDI keyboards: listening to the ALSA sequencer");
        return std::make_unique<AlsaMidiSource>(std::move(probe));
    } catch (const RtMidiError& e) {
        log.info("MIDI keyboards: no ALSA sequencer (/dev/snd/seq), so no keyboard can answer: {}", e.getMessage());
        return nullptr;
    }
}

}  // namespace pimlow::shell

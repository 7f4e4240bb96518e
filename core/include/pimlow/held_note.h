// When a stream of pitch frames becomes one sung or played note.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "pimlow/pitch_detector.h"

namespace pimlow {

struct HeldNoteSettings {
    // How long the pitch must be heard.
    double holdSeconds = 0.150;
    // How far the held pitch's centre may lie from the nearest semitone.
    double toleranceCents = 40;
    // How wide the pitch may swing meanwhile: a singer's vibrato of ±50 cents, not a slide from
    // one semitone to the next.
    double rangeCents = 130;
    // How long a note must be gone before its pitch class counts as a new note.
    double releaseSeconds = 0.100;
    // A frame below either is silence or noise.
    double minClarity = 0.80;
    double minLevelDb = -60;
};

struct HeldNote {
    int midi;          // the nearest semitone, in the octave most frames heard
    double frequency;  // the held pitch's centre, hertz
    double cents;      // that centre above (+) or below (-) `midi`
    double clarity;    // mean over the held frames

    bool operator==(const HeldNote&) const = default;
};

// Consecutive pitched frames whose pitch, an octave apart counting alike, stays within the range
// for the hold time, and whose centre (the middle of that range, which is where a vibrato is
// heard) lies within the tolerance of a semitone, are one note. The hold time counts sound, not
// frames: a frame's window reaches 40 ms back, so the oldest frame of the stretch brings the hops
// of its window that sound (within 12 dB of the loudest) and each later frame its newest hop, if
// that sounds. A note is reported once: it is heard again only after its pitch class changed or
// the sound stopped for the release time, so a long note or a brief break in the voice is never
// two answers.
class HeldNoteRule {
public:
    explicit HeldNoteRule(const PitchFraming& framing, const HeldNoteSettings& settings = {});

    // `hopLevelDb` is the level of the newest hop of the frame's window, the one just added.
    std::optional<HeldNote> update(const PitchFrame& frame, double hopLevelDb);
    // Whether a frame counts as a pitched sound at all.
    bool isPitched(const PitchFrame& frame) const;
    void reset();

private:
    struct Heard {
        double pitch;  // fractional MIDI number
        double clarity;
        std::size_t sounding;  // hops of sound in its window, back from the newest
        std::size_t adds;      // of those, the hops no earlier frame of the run heard
    };

    std::size_t soundingHops() const;

    HeldNoteSettings settings_;
    std::size_t holdHops_;
    std::size_t releaseFrames_;
    std::vector<double> hopLevels_;  // of the frame's window, a ring
    std::size_t nextHop_ = 0;
    std::vector<Heard> heard_;  // the newest pitched frames of the run, a ring
    std::size_t nextHeard_ = 0;
    std::size_t run_ = 0;
    std::vector<double> scratch_;
    std::optional<int> heldPitchClass_;
    std::size_t framesWithoutHeld_ = 0;
};

// Fractional MIDI number of a frequency (69 at 440 Hz); the nearest whole one is its semitone.
double frequencyToMidi(double frequency);

}  // namespace pimlow

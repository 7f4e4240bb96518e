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
    // How far the level may move meanwhile: a held note keeps its loudness (a vibrato's swell, a
    // struck string's decay), a spoken syllable swells and fades within the hold time.
    double levelRangeDb = 9;
    // A pitch that moves on faster than this (a held note drifts more slowly), with no swing back
    // of `swingCents` as a vibrato has, is a glide or the scoop of an attack: it is a note only
    // once it has settled, for `settleSeconds` within `settledCents`.
    double glideCentsPerSecond = 200;
    double swingCents = 5;
    double settleSeconds = 0.080;
    double settledCents = 20;
    // How long a note must be gone before its pitch class counts as a new note.
    double releaseSeconds = 0.100;
    // A note held on at a steady level (falling by less than `steadyFallDb` from the first to the
    // last third of twice the hold time, and by less than `steadyFallDbPerSecond` over the newest
    // hold time) is reported again each hold time, as still held.
    double steadyFallDb = 2;
    double steadyFallDbPerSecond = 8;
    // A frame below either is silence or noise.
    double minClarity = 0.80;
    double minLevelDb = -60;
};

struct HeldNote {
    int midi;          // the nearest semitone, in the octave most frames heard
    double frequency;  // the held pitch's centre, hertz
    double cents;      // that centre above (+) or below (-) `midi`
    double clarity;    // mean over the held frames
    // False when the note is first held; true when a note already reported goes on, held at a
    // steady level (not a fading echo), for another hold time.
    bool stillHeld = false;

    bool operator==(const HeldNote&) const = default;
};

// Consecutive pitched frames whose pitch, an octave apart counting alike, stays within the range,
// and whose level stays within the level range, for the hold time are one note when their centre
// (the middle of the pitch range, which is where a vibrato is heard) lies within the tolerance of
// a semitone and at least half of the sound lies within half a semitone of it. The hold time
// counts sound, not frames: a frame's window reaches 40 ms back, so the oldest frame of the
// stretch brings the hops of its window that sound (within 12 dB of the loudest) and each later
// frame its newest hop, if that sounds. A pitch moving one way (a glide, speech, the scoop of an
// attack) is no note until it has settled, and the scoop does not name it: a scoop into C is C.
// A note is reported once as held: it is heard again only after its pitch class changed or the
// sound stopped for the release time, so a long note or a brief break in the voice is never two
// answers; while it goes on at a steady level it is reported again, as still held, each hold time,
// for a listener that could not take it when it began (the application's own sound was playing).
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
        double levelDb;        // of its newest hop
        std::size_t sounding;  // hops of sound in its window, back from the newest
        std::size_t adds;      // of those, the hops no earlier frame of the run heard
    };
    struct Taken {
        double offset;  // semitones from the newest frame's pitch, an octave apart counting alike
        double pitch;
        std::size_t hops;
    };

    std::size_t soundingHops() const;
    const Heard& heardBack(std::size_t back) const;
    std::optional<HeldNote> firstHeld(double pitch);
    std::optional<HeldNote> stillHeld(double pitch);
    HeldNote noteAt(double centre, double clarity, std::size_t count, bool still);
    double centsPerSecond(std::size_t frames, double pitch) const;
    bool movesOn(double pitch) const;

    HeldNoteSettings settings_;
    std::size_t holdHops_;
    double hopSeconds_;
    std::size_t settleHops_;
    std::size_t releaseFrames_;
    std::vector<double> hopLevels_;  // of the frame's window, a ring
    std::size_t nextHop_ = 0;
    std::vector<Heard> heard_;  // the newest pitched frames of the run, a ring
    std::size_t nextHeard_ = 0;
    std::size_t run_ = 0;
    std::vector<Taken> taken_;
    std::optional<int> heldPitchClass_;
    std::size_t framesWithoutHeld_ = 0;
    std::size_t framesSinceReport_ = 0;
};

// Fractional MIDI number of a frequency (69 at 440 Hz); the nearest whole one is its semitone.
double frequencyToMidi(double frequency);

}  // namespace pimlow

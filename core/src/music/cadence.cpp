#include "pimlow/cadence.h"

#include <cstddef>

namespace pimlow {
namespace {

// Semitones above "Do" of each voice, bass first. The upper voices move by common tones and steps
// (I→IV keeps Do, Mi→Fa, Sol→La; IV→V7 Do→Si, Fa stays, La→Sol; V7→I Si→Do, Fa→Mi, Sol stays),
// the bass by its roots: up a fourth, up a step, down a fifth.
using Voicing = std::array<int, kCadenceVoiceCount>;
constexpr std::array<Voicing, 3> kMajorFamily{{{-12, 0, 4, 7}, {-7, 0, 5, 9}, {-5, -1, 5, 7}}};
// Harmonic minor: iv with the minor sixth, V7 with the raised seventh that leads to Do.
constexpr std::array<Voicing, 3> kMinorFamily{{{-12, 0, 3, 7}, {-7, 0, 5, 8}, {-5, -1, 5, 7}}};

// The mode's reference chord with its root in the bass and its three highest tones above.
Voicing ownChord(Mode mode) {
    const auto tones = chordVoicing(mode);
    Voicing voicing{-12, 0, 0, 0};
    for (std::size_t i = 1; i < voicing.size(); ++i) voicing[i] = tones[i + tones.size() - voicing.size()];
    return voicing;
}

}  // namespace

ModeFamily modeFamily(Mode mode) {
    return degreeSemitones(Degree::Mi, mode) == 4 ? ModeFamily::Major : ModeFamily::Minor;
}

std::array<CadenceChord, kCadenceChordCount> cadenceChords(Key key, Mode mode, OctaveReference reference) {
    const auto& family = modeFamily(mode) == ModeFamily::Major ? kMajorFamily : kMinorFamily;
    const std::array<Voicing, kCadenceChordCount> voicings{ownChord(mode), family[1], family[2], family[0]};
    const int tonic = tonicMidi(key, reference);
    std::array<CadenceChord, kCadenceChordCount> chords{};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        for (std::size_t v = 0; v < chords[c].size(); ++v) chords[c][v] = tonic + voicings[c][v];
    }
    return chords;
}

std::vector<TonePlan> planCadence(Key key, Mode mode, Instrument instrument, double volume, OctaveReference reference,
                                  double t0) {
    constexpr double kTotalWeight = kChordRootWeight + kChordUpperWeight * (kCadenceVoiceCount - 1);
    constexpr double kDuration = kCadenceChordMs / 1000.0;
    std::vector<TonePlan> tones;
    const auto chords = cadenceChords(key, mode, reference);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double start = t0 + static_cast<double>(c) * kCadenceStepMs / 1000.0;
        for (std::size_t v = 0; v < chords[c].size(); ++v) {
            const double weight = v == 0 ? kChordRootWeight : kChordUpperWeight;
            tones.push_back(
                planTone(instrument, chords[c][v], kDuration, kChordGain * volume * weight / kTotalWeight, start));
        }
    }
    return tones;
}

}  // namespace pimlow

// The cadence that sets the key before a note: I–IV–V7–I of the lesson's mode family, voiced for
// four parts near the octave reference, as chords and as the synthesiser's tone plans.
#pragma once

#include <array>
#include <vector>

#include "pimlow/pitch.h"
#include "pimlow/tone_plan.h"

namespace pimlow {

// The major or minor key a chord type lives in, told by its third: "major", "dominant7" and
// "augmented" are major, "minor" and "diminished" minor.
enum class ModeFamily { Major, Minor };
ModeFamily modeFamily(Mode mode);

inline constexpr int kCadenceChordCount = 4;
inline constexpr int kCadenceVoiceCount = 4;
// Onsets 600 ms apart, each chord 550 ms long so that they do not blur; the target note follows
// 900 ms after the last chord's onset.
inline constexpr int kCadenceStepMs = 600;
inline constexpr int kCadenceChordMs = 550;
inline constexpr int kCadenceTargetAfterLastChordMs = 900;
inline constexpr int kCadenceLeadInMs = (kCadenceChordCount - 1) * kCadenceStepMs + kCadenceTargetAfterLastChordMs;

// MIDI numbers of one chord, lowest first: the bass (the chord's root, an octave below the
// tonic's octave) and three upper voices in close position around the tonic.
using CadenceChord = std::array<int, kCadenceVoiceCount>;

// The four chords: the mode's own chord on I (the family's I for "major" and "minor"), then IV, V7
// and I of its family. V7 leaves out its fifth, as four voices do.
std::array<CadenceChord, kCadenceChordCount> cadenceChords(Key key, Mode mode,
                                                           OctaveReference reference = OctaveReference::C3);

// Every tone of the cadence; the i-th chord starts at t0 + i × 0.6 s and lasts 0.55 s, its voices
// sharing a total peak gain of 0.5 × volume as the reference chord's do (the bass weighs 1, each
// upper voice 0.7).
std::vector<TonePlan> planCadence(Key key, Mode mode, Instrument instrument, double volume = 1,
                                  OctaveReference reference = OctaveReference::C3, double t0 = 0);

}  // namespace pimlow

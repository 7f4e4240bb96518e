#include "pimlow/cadence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace pimlow {
namespace {

int pitchClass(int semitones) {
    return ((semitones % 12) + 12) % 12;
}

// The pitch classes of a chord, above the tonic.
std::set<int> classesAboveTonic(const CadenceChord& chord, int tonic) {
    std::set<int> out;
    for (int midi : chord) out.insert(pitchClass(midi - tonic));
    return out;
}

TEST(ModeFamily, FollowsTheThird) {
    EXPECT_EQ(modeFamily(Mode::Major), ModeFamily::Major);
    EXPECT_EQ(modeFamily(Mode::Dominant7), ModeFamily::Major);
    EXPECT_EQ(modeFamily(Mode::Augmented), ModeFamily::Major);
    EXPECT_EQ(modeFamily(Mode::Minor), ModeFamily::Minor);
    EXPECT_EQ(modeFamily(Mode::Diminished), ModeFamily::Minor);
}

// Every mode, key and octave reference: the harmony is right, the voicing close and near the
// reference, and the voices move smoothly.
TEST(CadenceChords, HarmonyVoicingAndVoiceLeadingInEveryKey) {
    for (Mode mode : kAllModes) {
        const bool major = modeFamily(mode) == ModeFamily::Major;
        // Pitch classes above the tonic: the mode's own chord, IV (iv), V7 without its fifth, I (i).
        std::set<int> own;
        for (int t : chordVoicing(mode)) own.insert(t);
        const std::set<int> expected[] = {
            own,
            major ? std::set<int>{5, 9, 0} : std::set<int>{5, 8, 0},
            {7, 11, 5},
            major ? std::set<int>{0, 4, 7} : std::set<int>{0, 3, 7},
        };
        const int roots[] = {0, 5, 7, 0};
        for (Key key : kAllKeys) {
            for (OctaveReference reference : kAllOctaveReferences) {
                SCOPED_TRACE(std::string(modeName(mode)) + " in " + std::string(keyName(key)) + ", " +
                             std::string(octaveReferenceName(reference)));
                const int tonic = tonicMidi(key, reference);
                const auto chords = cadenceChords(key, mode, reference);
                for (std::size_t c = 0; c < chords.size(); ++c) {
                    SCOPED_TRACE("chord " + std::to_string(c + 1));
                    const CadenceChord& chord = chords[c];
                    EXPECT_TRUE(std::is_sorted(chord.begin(), chord.end()));
                    EXPECT_EQ(pitchClass(chord[0] - tonic), roots[c]) << "the bass is the chord's root";
                    EXPECT_EQ(classesAboveTonic(chord, tonic), expected[c]);
                    // Within an octave of the tonic either way, the upper voices inside one octave.
                    EXPECT_GE(chord.front(), tonic - 12);
                    EXPECT_LE(chord.back(), tonic + 12);
                    EXPECT_LT(chord.back() - chord[1], 12);
                    for (std::size_t v = 2; v < chord.size(); ++v) EXPECT_GT(chord[v], chord[v - 1]);
                    if (c == 0) continue;
                    for (std::size_t v = 0; v < chord.size(); ++v) {
                        EXPECT_LE(std::abs(chord[v] - chords[c - 1][v]), 7) << "voice " << v << " leaps";
                    }
                    // The upper voices move by common tones and steps.
                    for (std::size_t v = 1; v < chord.size(); ++v) {
                        EXPECT_LE(std::abs(chord[v] - chords[c - 1][v]), 4) << "voice " << v;
                    }
                }
            }
        }
    }
}

TEST(CadenceChords, CMajorAndAMinorAsWritten) {
    using Chords = std::array<CadenceChord, kCadenceChordCount>;
    EXPECT_EQ(cadenceChords(Key::C, Mode::Major),
              (Chords{{{36, 48, 52, 55}, {41, 48, 53, 57}, {43, 47, 53, 55}, {36, 48, 52, 55}}}));
    // A minor at C4: i, iv, V7 with G sharp, i.
    EXPECT_EQ(cadenceChords(Key::A, Mode::Minor, OctaveReference::C4),
              (Chords{{{57, 69, 72, 76}, {62, 69, 74, 77}, {64, 68, 74, 76}, {57, 69, 72, 76}}}));
    // The dominant seventh chord on Do opens, and resolves to IV as V7 of IV would.
    EXPECT_EQ(cadenceChords(Key::C, Mode::Dominant7)[0], (CadenceChord{36, 52, 55, 58}));
    EXPECT_EQ(cadenceChords(Key::C, Mode::Diminished)[0], (CadenceChord{36, 48, 51, 54}));
    EXPECT_EQ(cadenceChords(Key::C, Mode::Augmented)[0], (CadenceChord{36, 48, 52, 56}));
}

TEST(PlanCadence, FourChordsOnTheirBeatsSharingTheChordGain) {
    const double t0 = 2.5;
    const double volume = 1.5;
    const auto tones = planCadence(Key::D, Mode::Minor, Instrument::Organ, volume, OctaveReference::C3, t0);
    const auto chords = cadenceChords(Key::D, Mode::Minor, OctaveReference::C3);
    ASSERT_EQ(tones.size(), 16u);
    for (std::size_t c = 0; c < 4; ++c) {
        double peaks = 0;
        for (std::size_t v = 0; v < 4; ++v) {
            const TonePlan& tone = tones[c * 4 + v];
            SCOPED_TRACE("chord " + std::to_string(c) + ", voice " + std::to_string(v));
            const PartialPlan& fundamental = tone.partials.at(0);
            EXPECT_NEAR(fundamental.frequency, midiToFrequency(chords[c][v]), 1e-9);
            EXPECT_NEAR(fundamental.start, t0 + 0.6 * static_cast<double>(c), 1e-9);
            // 0.55 s long, stopped after the margin every tone has.
            EXPECT_NEAR(fundamental.gain.back().time, fundamental.start + 0.55, 1e-9);
            EXPECT_NEAR(fundamental.stop, fundamental.start + 0.6, 1e-9);
            peaks += fundamental.gain.at(1).value;
        }
        EXPECT_NEAR(peaks, 0.5 * volume, 1e-9);
        EXPECT_NEAR(tones[c * 4].partials[0].gain[1].value, 0.5 * volume / 3.1, 1e-9) << "the bass weighs 1";
    }
    EXPECT_TRUE(planCadence(Key::D, Mode::Minor, Instrument::Organ, 0).at(0).partials.empty());
}

}  // namespace
}  // namespace pimlow

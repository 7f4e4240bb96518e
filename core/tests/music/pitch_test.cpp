/*
 * Checks the pitch layer. That covers the MIDI numbers of degrees by key, mode and octave
 * reference, equal-tempered frequencies, and which degree a mode leaves out. It also covers the
 * scale and resolution walks, and draws from a uniform number in [0, 1) of a key, an octave offset
 * and a target degree. Other tests cover the offsets that keep an exercise between MIDI 28 and 96,
 * and the labels and text identifiers of degrees, keys and nomenclatures. Each draw function takes
 * its uniform number as an argument, so the tests probe bucket edges and midpoints directly, with
 * no generator.
 */
#include "pimlow/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pimlow {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Trace text naming the degree, the key and the mode, joined with " in ".
std::string describe(Degree degree, Key key, Mode mode) {
    return std::string(degreeName(degree)) + " in " + std::string(keyName(key)) + " " + std::string(modeName(mode));
}

// --- MIDI numbers and frequencies -------------------------------------------------------------

TEST(DegreeMidi, KnownNotes) {
    struct Case {
        Degree degree;
        Key key;
        Mode mode;
        OctaveReference reference;
        int midi;
    };
    // Worked values: the C3 and C4 anchors are 48 and 60. Mi of C minor is 48 + 3 = 51, Re of A
    // augmented is 57 + 3 = 60, and Si of D dominant 7 is 50 + 10 = 60. Mi of E flat diminished
    // from C4 is 63 + 3 = 66.
    const Case cases[] = {
        {Degree::Mi, Key::C, Mode::Minor, OctaveReference::C3, 51},
        {Degree::HighDo, Key::B, Mode::Minor, OctaveReference::C4, 83},
        {Degree::Re, Key::A, Mode::Augmented, OctaveReference::C3, 60},
        {Degree::Do, Key::A, Mode::Major, OctaveReference::C4, 69},
        {Degree::Do, Key::B, Mode::Major, OctaveReference::C3, 59},
        {Degree::HighDo, Key::B, Mode::Major, OctaveReference::C3, 71},
        {Degree::Si, Key::D, Mode::Dominant7, OctaveReference::C3, 60},
        {Degree::Mi, Key::Eb, Mode::Diminished, OctaveReference::C4, 66},
        {Degree::La, Key::Fs, Mode::Augmented, OctaveReference::C3, 62},
        {Degree::Sol, Key::C, Mode::Major, OctaveReference::C3, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.degree, c.key, c.mode) + " " + std::string(octaveReferenceName(c.reference)));
        EXPECT_EQ(degreeMidi(c.degree, c.key, c.mode, c.reference), c.midi);
    }
}

// Without a mode or reference, C's tonic is 48 and Mi is a major third above it: 48 + 4 = 52.
TEST(DegreeMidi, DefaultsAreMajorAndC3) {
    EXPECT_EQ(tonicMidi(Key::C), 48);
    EXPECT_EQ(degreeMidi(Degree::Mi, Key::C), 52);
}

TEST(DegreeMidi, TonicLiesInTheAnchorOctave) {
    // The anchors are the MIDI numbers of C3 and C4.
    for (auto [reference, anchor] : {std::pair{OctaveReference::C3, 48}, std::pair{OctaveReference::C4, 60}}) {
        for (Key key : kAllKeys) {
            SCOPED_TRACE(std::string(keyName(key)) + " " + std::string(octaveReferenceName(reference)));
            const int tonic = tonicMidi(key, reference);
            // keyPitchClass counts semitones above C, so the tonic never wraps into the next
            // octave: B from C3 is 48 + 11 = 59.
            EXPECT_EQ(tonic, anchor + keyPitchClass(key));
            EXPECT_GE(tonic, anchor);
            EXPECT_LE(tonic, anchor + 11);
            for (Mode mode : kAllModes) {
                // Do and HighDo do not depend on the mode, and HighDo is always exactly 12
                // semitones above Do.
                EXPECT_EQ(degreeMidi(Degree::Do, key, mode, reference), tonic);
                EXPECT_EQ(degreeMidi(Degree::HighDo, key, mode, reference), tonic + 12);
            }
        }
    }
}

TEST(DegreeMidi, SemitonesAboveTheTonicPerMode) {
    struct Row {
        Mode mode;
        // Index i lines up with kAllDegrees[i]. The augmented row still fills Fa's slot, but the
        // loop skips it.
        std::array<int, 8> semitones;  // Do … HighDo
    };
    const Row rows[] = {
        {Mode::Major, {0, 2, 4, 5, 7, 9, 11, 12}},     {Mode::Minor, {0, 2, 3, 5, 7, 8, 10, 12}},
        {Mode::Dominant7, {0, 2, 4, 5, 7, 9, 10, 12}}, {Mode::Diminished, {0, 2, 3, 5, 7, 9, 11, 12}},
        {Mode::Augmented, {0, 3, 4, 5, 7, 8, 11, 12}},
    };
    for (const Row& row : rows) {
        // This relies on kAllDegrees listing the eight degrees from Do to HighDo, in the table's
        // order.
        for (std::size_t i = 0; i < kAllDegrees.size(); ++i) {
            const Degree degree = kAllDegrees[i];
            // Fa is left out of augmented and has no pitch of its own there.
            if (row.mode == Mode::Augmented && degree == Degree::Fa) continue;
            SCOPED_TRACE(describe(degree, Key::E, row.mode));
            // Subtracting E's tonic from C4 (64) leaves only the mode's interval above the tonic.
            EXPECT_EQ(
                degreeMidi(degree, Key::E, row.mode, OctaveReference::C4) - tonicMidi(Key::E, OctaveReference::C4),
                row.semitones[i]);
        }
    }
}

TEST(MidiToFrequency, EqualTemperamentFromA440) {
    // MIDI 69 is defined as 440 Hz, so exact equality holds there. The others follow 440 * 2^((m -
    // 69) / 12), so 60 gives 440 * 2^(-9/12), about 261.6256.
    EXPECT_EQ(midiToFrequency(69), 440.0);
    EXPECT_NEAR(midiToFrequency(48), 130.8128, 1e-4);
    EXPECT_NEAR(midiToFrequency(60), 261.6256, 1e-4);
    EXPECT_NEAR(midiToFrequency(12), 16.3516, 1e-4);
    EXPECT_NEAR(midiToFrequency(119), 7902.1328, 1e-3);
    EXPECT_NEAR(midiToFrequency(70) / midiToFrequency(69), std::pow(2.0, 1.0 / 12.0), 1e-12);
    // The loop stops at 107 so that midi + 12 reaches 119, the highest note tested above.
    for (int midi = 12; midi <= 107; ++midi) EXPECT_NEAR(midiToFrequency(midi + 12), 2 * midiToFrequency(midi), 1e-9);
}

// --- Note sets ----------------------------------------------------------------------------------

TEST(IsDegreeExcluded, OnlyFaOfAugmented) {
    for (Mode mode : kAllModes) {
        for (Degree degree : kAllDegrees) {
            SCOPED_TRACE(describe(degree, Key::C, mode));
            // Across every mode and degree, the one excluded pair is Fa of augmented.
            EXPECT_EQ(isDegreeExcluded(degree, mode), mode == Mode::Augmented && degree == Degree::Fa);
        }
    }
}

TEST(ScaleUpTo, RunsFromDoAndSkipsExcludedDegrees) {
    using D = Degree;
    struct Case {
        Mode mode;
        Degree degree;
        std::vector<Degree> scale;
    };
    // The scale runs from Do up to the given degree, and augmented drops Fa from it, as in Do, Re,
    // Mi, Sol for Sol.
    const Case cases[] = {
        {Mode::Major, D::Do, {D::Do}},
        {Mode::Major, D::Sol, {D::Do, D::Re, D::Mi, D::Fa, D::Sol}},
        {Mode::Minor, D::HighDo, {D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo}},
        {Mode::Augmented, D::HighDo, {D::Do, D::Re, D::Mi, D::Sol, D::La, D::Si, D::HighDo}},
        {Mode::Augmented, D::Sol, {D::Do, D::Re, D::Mi, D::Sol}},
        {Mode::Augmented, D::Mi, {D::Do, D::Re, D::Mi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.degree, Key::C, c.mode));
        // ElementsAreArray compares both the order and the length.
        EXPECT_THAT(scaleUpTo(c.mode, c.degree), ElementsAreArray(c.scale));
    }
}

// Each degree walks by the mode's own steps to the nearer tonic; Fa of "augmented" is stepped over.
TEST(ResolutionToDo, EveryDegreeInEveryMode) {
    using D = Degree;
    struct Case {
        Degree degree;
        std::vector<Degree> path;  // where no mode leaves a degree out
    };
    // Do to Fa walk down to Do, and Sol to Si walk up to HighDo. Sol is three steps from HighDo
    // and four from Do.
    const Case cases[] = {
        {D::Do, {D::Do}},
        {D::Re, {D::Re, D::Do}},
        {D::Mi, {D::Mi, D::Re, D::Do}},
        {D::Fa, {D::Fa, D::Mi, D::Re, D::Do}},
        {D::Sol, {D::Sol, D::La, D::Si, D::HighDo}},
        {D::La, {D::La, D::Si, D::HighDo}},
        {D::Si, {D::Si, D::HighDo}},
        {D::HighDo, {D::HighDo}},
    };
    for (Mode mode : kAllModes) {
        for (const Case& c : cases) {
            // An excluded degree is skipped here because its path differs; it is checked on its
            // own below.
            if (isDegreeExcluded(c.degree, mode)) continue;
            SCOPED_TRACE(describe(c.degree, Key::C, mode));
            EXPECT_THAT(resolutionToDo(mode, c.degree), ElementsAreArray(c.path));
        }
    }
    // From the excluded Fa, the walk starts at Mi and never lists Fa itself.
    EXPECT_THAT(resolutionToDo(Mode::Augmented, D::Fa), ElementsAre(D::Mi, D::Re, D::Do));
}

TEST(PickKey, NeverThePreviousKeyAndEveryOtherReachable) {
    // Twelve equal buckets without a previous key, eleven with one.
    for (std::size_t i = 0; i < kAllKeys.size(); ++i) {
        // With no previous key, midpoint (i + 0.5) / 12 of bucket i picks the i-th key of
        // kAllKeys.
        EXPECT_EQ(pickKey(std::nullopt, (static_cast<double>(i) + 0.5) / 12), kAllKeys[i]);
    }
    for (Key previous : kAllKeys) {
        SCOPED_TRACE(keyName(previous));
        std::vector<Key> drawn;
        // With a previous key, 11 buckets cover the other keys in kAllKeys order. The previous key
        // is removed, not replaced by a neighbour.
        for (int i = 0; i < 11; ++i) drawn.push_back(pickKey(previous, (i + 0.5) / 11));
        std::vector<Key> others;
        for (Key key : kAllKeys) {
            if (key != previous) others.push_back(key);
        }
        EXPECT_EQ(drawn, others);
        EXPECT_NE(pickKey(previous, 0.0), previous);
        // The smallest and largest draws below 1 still never return the previous key.
        EXPECT_NE(pickKey(previous, std::nextafter(1.0, 0.0)), previous);
    }
}

TEST(RandomOctaveOffset, EachBucketGivesItsOffset) {
    struct Case {
        OctaveSpread spread;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {OctaveSpread::One, {0}},
        {OctaveSpread::Three, {-1, 0, 1}},
        {OctaveSpread::Five, {-2, -1, 0, 1, 2}},
        {OctaveSpread::All, {-3, -2, -1, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("octaves ") + std::string(octaveSpreadText(c.spread)));
        // Offsets run in ascending order and centre on 0, with one per octave of the spread.
        EXPECT_THAT(octaveOffsets(c.spread), ElementsAreArray(c.offsets));
        const double n = static_cast<double>(c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            SCOPED_TRACE("bucket " + std::to_string(i));
            const double low = static_cast<double>(i) / n;
            const double high = static_cast<double>(i + 1) / n;
            // Each of the n equal buckets is probed just inside both edges and at its midpoint.
            // For example, with Three, [0, 1/3) gives -1.
            EXPECT_EQ(randomOctaveOffset(c.spread, low + 1e-9), c.offsets[i]);
            EXPECT_EQ(randomOctaveOffset(c.spread, (low + high) / 2), c.offsets[i]);
            EXPECT_EQ(randomOctaveOffset(c.spread, high - 1e-9), c.offsets[i]);
        }
        // The extremes 0 and the largest double below 1 fall in the first and last buckets.
        EXPECT_EQ(randomOctaveOffset(c.spread, 0.0), c.offsets.front());
        EXPECT_EQ(randomOctaveOffset(c.spread, std::nextafter(1.0, 0.0)), c.offsets.back());
    }
}

// Every note an exercise plays, from the tonic below its target to the target or the upper tonic a
// walk rises to, stays between E1 and C7: the offsets that would leave that range are never drawn.
TEST(PlayableOctaveOffsets, KeepEveryNoteOfTheExerciseBetweenE1AndC7) {
    using D = Degree;
    struct Case {
        const char* what;
        OctaveSpread spread;
        D target;
        Key key;
        Mode mode;
        OctaveReference reference;
        std::vector<int> offsets;
    };
    // Worked case "Mi of C, C3": at offset -2 the tonic is 24, below 28. At +3 the walk's highest
    // note is Mi at 88, which fits, so -1 to 3 remain. For "Sol of D flat", the walk rises to
    // HighDo at 61 + 36 = 97 at +3, above 96.
    const Case cases[] = {
        {"Mi of C, C3: E0 and the tonic C1 are out",
         OctaveSpread::All,
         D::Mi,
         Key::C,
         Mode::Major,
         OctaveReference::C3,
         {-1, 0, 1, 2, 3}},
        {"the upper tonic of C, C3: C7 is the highest",
         OctaveSpread::All,
         D::HighDo,
         Key::C,
         Mode::Major,
         OctaveReference::C3,
         {-1, 0, 1, 2, 3}},
        {"Sol of D flat walks to D flat 7, above C7",
         OctaveSpread::All,
         D::Sol,
         Key::Db,
         Mode::Major,
         OctaveReference::C3,
         {-1, 0, 1, 2}},
        {"Do of E, C3: E1 itself",
         OctaveSpread::All,
         D::Do,
         Key::E,
         Mode::Major,
         OctaveReference::C3,
         {-2, -1, 0, 1, 2, 3}},
        {"Si of B minor, C4", OctaveSpread::All, D::Si, Key::B, Mode::Minor, OctaveReference::C4, {-3, -2, -1, 0, 1}},
        {"Do of C, C4", OctaveSpread::All, D::Do, Key::C, Mode::Major, OctaveReference::C4, {-2, -1, 0, 1, 2, 3}},
        {"three octaves", OctaveSpread::Three, D::Re, Key::C, Mode::Major, OctaveReference::C3, {-1, 0, 1}},
        {"one octave", OctaveSpread::One, D::La, Key::B, Mode::Augmented, OctaveReference::C4, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(playableOctaveOffsets(c.spread, c.target, c.key, c.mode, c.reference), c.offsets);
        const auto n = static_cast<int>(c.offsets.size());
        for (int i = 0; i < n; ++i) {
            // Midpoint (i + 0.5) / n of bucket i picks the i-th playable offset, so the playable
            // list is split into equal buckets.
            EXPECT_EQ(randomPlayableOctaveOffset(c.spread, c.target, c.key, c.mode, c.reference, (i + 0.5) / n),
                      c.offsets[static_cast<std::size_t>(i)]);
        }
    }
    // A brute-force cross-check of every reference, key, mode and target. The drawn offsets must
    // be exactly those that keep every played note between 28 and 96.
    for (OctaveReference reference : kAllOctaveReferences) {
        for (Key key : kAllKeys) {
            for (Mode mode : kAllModes) {
                for (D target : kAllDegrees) {
                    if (isDegreeExcluded(target, mode)) continue;  // never a target
                    const auto offsets = playableOctaveOffsets(OctaveSpread::All, target, key, mode, reference);
                    // Under the full spread, every allowed target has at least one playable
                    // offset.
                    ASSERT_FALSE(offsets.empty());
                    // The notes played are the scale up to the target, then the resolution walk
                    // from it.
                    std::vector<D> played = scaleUpTo(mode, target);
                    for (D walked : resolutionToDo(mode, target)) played.push_back(walked);
                    for (int offset : octaveOffsets(OctaveSpread::All)) {
                        bool inRange = true;
                        for (D d : played) {
                            // An offset shifts every played note by 12 semitones per step.
                            const int midi = degreeMidi(d, key, mode, reference) + 12 * offset;
                            inRange = inRange && midi >= 28 && midi <= 96;
                        }
                        // The comparison runs both ways: an in-range offset that is missing fails,
                        // and so does an out-of-range offset that is drawn.
                        const bool drawn = std::find(offsets.begin(), offsets.end(), offset) != offsets.end();
                        EXPECT_EQ(drawn, inRange)
                            << degreeName(target) << " of " << keyName(key) << ' ' << modeName(mode) << ' '
                            << octaveReferenceName(reference) << " at offset " << offset;
                    }
                }
            }
        }
    }
}

// --- Target choice ------------------------------------------------------------------------------

TEST(PickTargetDegree, IndexesTheCandidatesInNoteSetOrder) {
    using D = Degree;
    const std::vector<Degree> triad{D::Do, D::Mi, D::Sol, D::HighDo};
    // The pick looks consistent with floor(u * n) over the candidates in note-set order: 0.5 * 4 =
    // 2 gives Sol, and 0.99 gives index 3, HighDo.
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, std::nullopt, 0.0), D::Do);
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, std::nullopt, 0.5), D::Sol);
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, std::nullopt, 0.99), D::HighDo);
    // Without Mi the three candidates are Do, Sol, HighDo.
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, D::Mi, 0.0), D::Do);
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, D::Mi, 0.5), D::Sol);
    EXPECT_EQ(pickTargetDegree(triad, Mode::Major, D::Mi, 0.7), D::HighDo);
    // Fa is dropped first in augmented, so Do and Sol share the range.
    const std::vector<Degree> withFa{D::Do, D::Fa, D::Sol};
    // With Fa dropped, two candidates split the range at 0.5.
    EXPECT_EQ(pickTargetDegree(withFa, Mode::Augmented, std::nullopt, 0.49), D::Do);
    EXPECT_EQ(pickTargetDegree(withFa, Mode::Augmented, std::nullopt, 0.51), D::Sol);
}

TEST(PickTargetDegree, NeverRepeatsThePreviousWhenAnotherCandidateExists) {
    using D = Degree;
    const std::vector<Degree> full{D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo};
    for (Mode mode : {Mode::Major, Mode::Augmented}) {
        for (Degree previous : full) {
            SCOPED_TRACE(describe(previous, Key::C, mode));
            std::vector<bool> seen(full.size(), false);
            for (int i = 0; i < 1000; ++i) {
                // The 1000 evenly spaced draws reach every bucket of at most seven candidates.
                const auto picked = pickTargetDegree(full, mode, previous, i / 1000.0);
                ASSERT_TRUE(picked.has_value());
                EXPECT_NE(*picked, previous);
                EXPECT_FALSE(isDegreeExcluded(*picked, mode));
                // Indexes by the degree's enumerator value; the bounds hold as long as Degree's
                // values fit the eight slots of full.
                seen[static_cast<std::size_t>(*picked)] = true;
            }
            // Every other allowed degree stays reachable.
            for (Degree degree : full) {
                if (degree != previous && !isDegreeExcluded(degree, mode)) {
                    EXPECT_TRUE(seen[static_cast<std::size_t>(degree)]) << degreeName(degree);
                }
            }
        }
    }
}

TEST(PickTargetDegree, SmallAndEmptyNoteSets) {
    using D = Degree;
    const std::vector<Degree> onlySol{D::Sol};
    const std::vector<Degree> onlyFa{D::Fa};
    const std::vector<Degree> faAndSol{D::Fa, D::Sol};
    const std::vector<Degree> none;
    for (double u : {0.0, 0.5, 0.999}) {
        SCOPED_TRACE(u);
        // The previous degree is excluded only while another candidate remains, so a lone Sol
        // repeats.
        EXPECT_EQ(pickTargetDegree(onlySol, Mode::Major, D::Sol, u), D::Sol);
        // Once Fa is gone Sol is the only candidate, so it may repeat.
        EXPECT_EQ(pickTargetDegree(faAndSol, Mode::Augmented, D::Sol, u), D::Sol);
        // A set holding only excluded degrees has no candidate, with or without a previous one.
        EXPECT_EQ(pickTargetDegree(onlyFa, Mode::Augmented, std::nullopt, u), std::nullopt);
        EXPECT_EQ(pickTargetDegree(onlyFa, Mode::Augmented, D::Fa, u), std::nullopt);
        // An empty note set yields no target.
        EXPECT_EQ(pickTargetDegree(none, Mode::Major, std::nullopt, u), std::nullopt);
        EXPECT_EQ(pickTargetDegree(none, Mode::Major, D::Do, u), std::nullopt);
    }
}

// --- Labels -------------------------------------------------------------------------------------

TEST(DegreeLabel, InEachNomenclature) {
    using D = Degree;
    using N = Nomenclature;
    struct Case {
        Degree degree;
        Nomenclature nomenclature;
        Key key;
        Mode mode;
        std::string_view label;
    };
    // Latin adds U+266D flat and U+266F sharp signs, LatinMono uses one-syllable names, and Anglo
    // writes ASCII "#" and "b". In augmented, Re of F sharp becomes G double sharp, G##.
    const Case cases[] = {
        // latin: the identifier with a sign per altered semitone
        {D::Sol, N::Latin, Key::C, Mode::Major, "Sol"},
        {D::Mi, N::Latin, Key::C, Mode::Minor, "Mi\u266D"},
        {D::Si, N::Latin, Key::G, Mode::Dominant7, "Si\u266D"},
        {D::Re, N::Latin, Key::A, Mode::Augmented, "Re\u266F"},
        {D::La, N::Latin, Key::A, Mode::Augmented, "La\u266D"},
        {D::Fa, N::Latin, Key::Bb, Mode::Minor, "Fa"},
        // latinMono: one-syllable names for the altered degrees
        {D::Mi, N::LatinMono, Key::C, Mode::Minor, "Ri"},
        {D::La, N::LatinMono, Key::C, Mode::Minor, "Sa"},
        {D::Si, N::LatinMono, Key::C, Mode::Minor, "Li"},
        {D::Si, N::LatinMono, Key::D, Mode::Dominant7, "Li"},
        {D::Mi, N::LatinMono, Key::E, Mode::Diminished, "Ri"},
        {D::Re, N::LatinMono, Key::F, Mode::Augmented, "Ri"},
        {D::La, N::LatinMono, Key::F, Mode::Augmented, "Sa"},
        {D::Re, N::LatinMono, Key::F, Mode::Minor, "Re"},
        // anglo: the key's spelled scale plus the mode's alteration, in ASCII
        {D::Do, N::Anglo, Key::Db, Mode::Major, "Db"},
        {D::Fa, N::Anglo, Key::Db, Mode::Major, "Gb"},
        {D::Si, N::Anglo, Key::Fs, Mode::Major, "E#"},
        {D::La, N::Anglo, Key::Db, Mode::Minor, "Bbb"},
        {D::Mi, N::Anglo, Key::Db, Mode::Minor, "Fb"},
        {D::Si, N::Anglo, Key::Db, Mode::Minor, "Cb"},
        {D::Re, N::Anglo, Key::Fs, Mode::Augmented, "G##"},
        {D::Re, N::Anglo, Key::A, Mode::Augmented, "B#"},
        {D::Si, N::Anglo, Key::D, Mode::Dominant7, "C"},
        {D::Mi, N::Anglo, Key::E, Mode::Minor, "G"},
        {D::Mi, N::Anglo, Key::C, Mode::Diminished, "Eb"},
        {D::La, N::Anglo, Key::B, Mode::Augmented, "G"},
        {D::Sol, N::Anglo, Key::B, Mode::Major, "F#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.degree, c.key, c.mode) + " as " + std::string(nomenclatureName(c.nomenclature)));
        // The key and the mode together decide the alteration, so the same degree can read
        // differently by key and mode, such as Mi of C minor against Mi of E minor.
        EXPECT_EQ(degreeLabel(c.degree, c.nomenclature, c.key, c.mode), c.label);
    }
}

TEST(DegreeLabel, HighDoShowsLikeDoInEveryMode) {
    for (Key key : kAllKeys) {
        for (Mode mode : kAllModes) {
            for (Nomenclature nomenclature : kAllNomenclatures) {
                SCOPED_TRACE(describe(Degree::HighDo, key, mode) + " as " +
                             std::string(nomenclatureName(nomenclature)));
                // HighDo shares Do's label in every nomenclature, so it is never shown under its
                // own identifier.
                EXPECT_EQ(degreeLabel(Degree::HighDo, nomenclature, key, mode),
                          degreeLabel(Degree::Do, nomenclature, key, mode));
            }
            // In Latin, HighDo reads "Do", not "HighDo".
            EXPECT_EQ(degreeLabel(Degree::HighDo, Nomenclature::Latin, key, mode), "Do");
        }
    }
}

// Each anglo label must name the degree's own letter and sound the degree's pitch.
TEST(DegreeLabel, AngloLabelsSpellTheSoundedPitch) {
    constexpr std::string_view kLetters = "CDEFGAB";
    // The natural pitch class of each letter, in the order of kLetters, starting from C.
    constexpr std::array<int, 7> kLetterPitchClass{0, 2, 4, 5, 7, 9, 11};
    for (Key key : kAllKeys) {
        // The tonic's letter is the first character of keyName, such as "F#" to F.
        const std::size_t tonicLetter = kLetters.find(keyName(key).front());
        for (Mode mode : kAllModes) {
            for (std::size_t i = 0; i < 7; ++i) {
                const Degree degree = kAllDegrees[i];
                SCOPED_TRACE(describe(degree, key, mode));
                const std::string label = degreeLabel(degree, Nomenclature::Anglo, key, mode);
                ASSERT_FALSE(label.empty());
                // Degree i sits i letters above the tonic, wrapping around: Si of F sharp is (3 +
                // 6) % 7 = 2, the letter E.
                const std::size_t letter = (tonicLetter + i) % 7;
                EXPECT_EQ(label.front(), kLetters[letter]);
                int alter = 0;
                for (char sign : label.substr(1)) {
                    // Every character after the letter must be a sign; each "#" adds 1 and each
                    // "b" takes 1 away.
                    ASSERT_TRUE(sign == '#' || sign == 'b') << label;
                    alter += sign == '#' ? 1 : -1;
                }
                EXPECT_LE(std::abs(alter), 2);
                const int sounded = degreeMidi(degree, key, mode) % 12;
                // The letter's pitch class plus the alter must match the sounded degree. For E
                // sharp as Si of F sharp, 4 + 1 = 5, and 54 + 11 = 65, which is 5 modulo 12.
                EXPECT_EQ(((kLetterPitchClass[letter] + alter) % 12 + 12) % 12, sounded) << label;

                // degreeSpelling carries the same letter and alter as the Anglo label.
                const Spelling spelling = degreeSpelling(degree, key, mode);
                EXPECT_EQ(spelling.letter, label.front());
                EXPECT_EQ(spelling.alter, alter);
            }
        }
    }
}

TEST(KeyLabel, EachNomenclatureColumn) {
    struct Row {
        Key key;
        std::string_view anglo;
        std::string_view latin;
        std::string_view latinMono;
    };
    // Key labels use Unicode signs in Anglo and Latin. LatinMono gives each black key its own
    // syllable, such as "De" for D flat.
    const Row rows[] = {
        {Key::C, "C", "Do", "Do"},
        {Key::Db, "D\u266D", "Re\u266D", "De"},
        {Key::D, "D", "Re", "Re"},
        {Key::Eb, "E\u266D", "Mi\u266D", "Ri"},
        {Key::E, "E", "Mi", "Mi"},
        {Key::F, "F", "Fa", "Fa"},
        {Key::Fs, "F\u266F", "Fa\u266F", "Fo"},
        {Key::G, "G", "Sol", "Sol"},
        {Key::Ab, "A\u266D", "La\u266D", "Sa"},
        {Key::A, "A", "La", "La"},
        {Key::Bb, "B\u266D", "Si\u266D", "Li"},
        {Key::B, "B", "Si", "Si"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(keyName(row.key));
        EXPECT_EQ(keyLabel(row.key, Nomenclature::Anglo), row.anglo);
        EXPECT_EQ(keyLabel(row.key, Nomenclature::Latin), row.latin);
        EXPECT_EQ(keyLabel(row.key, Nomenclature::LatinMono), row.latinMono);
    }
    // The key sign is Unicode; the same note as a degree label is ASCII.
    EXPECT_EQ(degreeLabel(Degree::Do, Nomenclature::Anglo, Key::Db), "Db");
}

// A text that names no nomenclature shows degrees and keys alike, in solfège: never letters for the
// one and syllables for the other.
TEST(Nomenclature, TextThatNamesNoneReadsAsLatin) {
    // Parsing is exact and case-sensitive, with no trimming: "Anglo", "latin " with its trailing
    // space, and "LATINMONO" are all rejected.
    for (std::string_view text : {"", "klingon", "Anglo", "latin ", "LATINMONO"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parseNomenclature(text), std::nullopt);
        // The fallback applies to degree labels and key labels alike, so both read as Latin.
        const Nomenclature read = nomenclatureOrLatin(text);
        EXPECT_EQ(read, Nomenclature::Latin);
        EXPECT_EQ(degreeLabel(Degree::La, read, Key::Db, Mode::Minor), "La\u266D");
        EXPECT_EQ(keyLabel(Key::Db, read), "Re\u266D");
    }
    for (Nomenclature n : kAllNomenclatures) {
        // Every name parses back to its own nomenclature.
        EXPECT_EQ(parseNomenclature(nomenclatureName(n)), n);
        EXPECT_EQ(nomenclatureOrLatin(nomenclatureName(n)), n);
    }
    EXPECT_EQ(nomenclatureName(Nomenclature::LatinMono), "latinMono");
}

TEST(IntervalNameKey, FollowsTheSemitoneCount) {
    using D = Degree;
    struct Case {
        Degree degree;
        Mode mode;
        std::string_view key;
    };
    // The name follows the semitones above Do in the mode, not the degree number. Re of augmented
    // is three semitones, so it names a minor third.
    const Case cases[] = {
        {D::Do, Mode::Major, "intervalUnison"},          {D::Re, Mode::Major, "intervalMajor2nd"},
        {D::Re, Mode::Augmented, "intervalMinor3rd"},    {D::Mi, Mode::Minor, "intervalMinor3rd"},
        {D::Mi, Mode::Major, "intervalMajor3rd"},        {D::Fa, Mode::Diminished, "intervalPerfect4th"},
        {D::Sol, Mode::Augmented, "intervalPerfect5th"}, {D::La, Mode::Minor, "intervalMinor6th"},
        {D::La, Mode::Dominant7, "intervalMajor6th"},    {D::Si, Mode::Dominant7, "intervalMinor7th"},
        {D::Si, Mode::Augmented, "intervalMajor7th"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.degree, Key::C, c.mode));
        EXPECT_EQ(intervalNameKey(c.degree, c.mode), c.key);
    }
    // HighDo names the octave in every mode.
    for (Mode mode : kAllModes) EXPECT_EQ(intervalNameKey(D::HighDo, mode), "intervalOctave") << modeName(mode);
}

TEST(Identifiers, RoundTripThroughTheirTexts) {
    // Every identifier's name parses back to itself.
    for (Key key : kAllKeys) EXPECT_EQ(parseKey(keyName(key)), key);
    for (Mode mode : kAllModes) EXPECT_EQ(parseMode(modeName(mode)), mode);
    for (Degree degree : kAllDegrees) EXPECT_EQ(parseDegree(degreeName(degree)), degree);
    EXPECT_EQ(keyName(Key::Fs), "F#");
    EXPECT_EQ(modeName(Mode::Dominant7), "dominant7");
    EXPECT_EQ(degreeName(Degree::HighDo), "HighDo");
    // Each key has one accepted text: "F#" is accepted, "Gb" is not, and lowercase is rejected.
    EXPECT_EQ(parseKey("Gb"), std::nullopt);
    EXPECT_EQ(parseKey("c"), std::nullopt);
    EXPECT_EQ(parseMode("Major"), std::nullopt);
    EXPECT_EQ(parseOctaveReference("C5"), std::nullopt);
    // The spread accepts 5 but not 2.
    EXPECT_EQ(octaveSpreadFromNumber(2), std::nullopt);
    EXPECT_EQ(octaveSpreadFromNumber(5), OctaveSpread::Five);
}

}  // namespace
}  // namespace pimlow

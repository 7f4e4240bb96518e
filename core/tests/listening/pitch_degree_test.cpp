/*
 * Tests that turn a MIDI number into a scale degree of a key and mode, filter that degree by a
 * lesson's notes, label every pitch class in two nomenclatures, and read a note number out of raw
 * MIDI bytes. Each table case goes straight through one core function and is compared by name, so
 * an optional degree and a missing one both become readable strings. The exhaustive test builds
 * its MIDI numbers with degreeMidi and expects degreeOfPitch to give the same degree back in any
 * octave. Nothing is shared between tests, and the order of calls does not matter.
 */
#include "pimlow/pitch_degree.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pimlow/curriculum.h"

namespace pimlow {
namespace {

// Builds the trace text for the exhaustive loop out of the MIDI number and the key and mode names,
// so a failure among thousands of checks names its pitch.
std::string describe(int midi, Key key, Mode mode) {
    return "MIDI " + std::to_string(midi) + " in " + std::string(keyName(key)) + " " + std::string(modeName(mode));
}

// Maps an absent degree to "none" and a present one to its name. EXPECT_EQ then compares plain
// strings and prints names on failure, and an expected std::nullopt matches a returned one.
std::string nameOf(std::optional<Degree> degree) {
    return degree ? std::string(degreeName(*degree)) : "none";
}

// Covers octave independence (60, 72 and 36 are all Do in C), chromatic notes outside the mode,
// keys whose spelled notes sound as another letter, and the edges 0, 127 and -1.
TEST(DegreeOfPitch, NamedNotes) {
    struct Case {
        const char* name;
        int midi;
        Key key;
        Mode mode;
        std::optional<Degree> expected;
    };
    // Take the last case: -1 lies one semitone below MIDI 0, so its pitch class is 11, B. In B
    // major that is the tonic, so the answer is Do, which needs a modulo that stays non-negative.
    const Case cases[] = {
        {"middle C is Do in C", 60, Key::C, Mode::Major, Degree::Do},
        {"the C an octave up is still Do, never HighDo", 72, Key::C, Mode::Major, Degree::Do},
        {"a low bass C", 36, Key::C, Mode::Major, Degree::Do},
        {"E flat is lowered Mi in C minor", 63, Key::C, Mode::Minor, Degree::Mi},
        {"E natural is no degree of C minor", 64, Key::C, Mode::Minor, std::nullopt},
        {"E flat is no degree of C major", 63, Key::C, Mode::Major, std::nullopt},
        {"B flat is lowered Si in C dominant 7", 58, Key::C, Mode::Dominant7, Degree::Si},
        {"B natural is no degree of C dominant 7", 59, Key::C, Mode::Dominant7, std::nullopt},
        {"A natural is La in C diminished", 69, Key::C, Mode::Diminished, Degree::La},
        {"A flat is no degree of C diminished", 68, Key::C, Mode::Diminished, std::nullopt},
        {"raised Re of A augmented is C", 60, Key::A, Mode::Augmented, Degree::Re},
        {"D is the excluded Fa of A augmented", 62, Key::A, Mode::Augmented, std::nullopt},
        {"lowered La of A augmented is F", 65, Key::A, Mode::Augmented, Degree::La},
        {"the double-flat La of D flat minor sounds as A", 69, Key::Db, Mode::Minor, Degree::La},
        {"F flat, lowered Mi of D flat minor, sounds as E", 52, Key::Db, Mode::Minor, Degree::Mi},
        {"E sharp, Si of F sharp major, sounds as F", 77, Key::Fs, Mode::Major, Degree::Si},
        {"G double sharp, raised Re of F sharp augmented, sounds as A", 45, Key::Fs, Mode::Augmented, Degree::Re},
        {"B below the octave reference is Si", 47, Key::C, Mode::Major, Degree::Si},
        {"the lowest MIDI note", 0, Key::C, Mode::Major, Degree::Do},
        {"the highest MIDI note", 127, Key::G, Mode::Major, Degree::Do},
        {"below MIDI 0 still counts by pitch class", -1, Key::B, Mode::Major, Degree::Do},
    };
    // SCOPED_TRACE attaches the case name to any expectation that fails inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(degreeOfPitch(c.midi, c.key, c.mode)), nameOf(c.expected));
    }
}

// The pitch model's own MIDI numbers, in seven octaves around the octave reference, name their
// degree back; the pitch classes between them name none.
TEST(DegreeOfPitch, EveryDegreeOfEveryKeyAndModeInEveryOctave) {
    // Every key, mode and degree. An excluded degree must name nothing, and HighDo must come back
    // as Do because it shares Do's pitch class.
    for (Key key : kAllKeys) {
        for (Mode mode : kAllModes) {
            for (Degree degree : kAllDegrees) {
                const std::string expected =
                    isDegreeExcluded(degree, mode) ? "none" : nameOf(degree == Degree::HighDo ? Degree::Do : degree);
                // Seven octave shifts times two octave references give 14 MIDI numbers per degree,
                // and all of them must name the same degree.
                for (int octave = -3; octave <= 3; ++octave) {
                    for (OctaveReference reference : {OctaveReference::C3, OctaveReference::C4}) {
                        const int midi = degreeMidi(degree, key, mode, reference) + 12 * octave;
                        SCOPED_TRACE(describe(midi, key, mode));
                        EXPECT_EQ(nameOf(degreeOfPitch(midi, key, mode)), expected);
                    }
                }
            }
            // Counts the pitch classes in the octave above the tonic that name no degree.
            int unnamed = 0;
            // Twelve semitones less the named classes: 12 − 7 = 5 in most modes, and 12 − 6 = 6 in
            // augmented.
            for (int semitone = 0; semitone < 12; ++semitone) {
                if (!degreeOfPitch(tonicMidi(key) + semitone, key, mode)) ++unnamed;
            }
            SCOPED_TRACE(std::string(keyName(key)) + " " + std::string(modeName(mode)));
            // Seven degrees with Do and HighDo sharing one pitch class; "augmented" leaves out Fa.
            EXPECT_EQ(unnamed, mode == Mode::Augmented ? 6 : 5);
        }
    }
}

// A pitch answers only when it is a degree of the mode and the lesson lists that degree. The two
// tonic cases show that Do and HighDo stand in for each other here: a lesson that lists only one
// of them still accepts the tonic as Do.
TEST(AnswerForPitch, OnlyTheLessonsDegreesAnswer) {
    const std::vector<Degree> triad = lessonById(1).playableNotes;  // Do, Mi, Sol, HighDo
    const std::vector<Degree> wholeScale = lessonById(4).playableNotes;
    const std::vector<Degree> upperTonicOnly{Degree::HighDo};
    const std::vector<Degree> lowerTonicOnly{Degree::Do};
    const std::vector<Degree> miAndLa{Degree::Mi, Degree::La};
    const std::vector<Degree> empty;
    struct Case {
        const char* name;
        int midi;
        Key key;
        Mode mode;
        // A reference into the vectors declared above. They live in the same scope and outlive the
        // cases array, so the bindings stay valid through the loop.
        const std::vector<Degree>& lesson;
        std::optional<Degree> expected;
    };
    // In the case "the tonic answers Do where only the upper tonic is asked", 43 is a G, the tonic
    // of G minor. It still answers Do although the pool holds only HighDo.
    const Case cases[] = {
        {"Sol of the triad", 67, Key::C, Mode::Major, triad, Degree::Sol},
        {"Re is in the scale but not in the triad", 62, Key::C, Mode::Major, triad, std::nullopt},
        {"a chromatic note is in no lesson", 61, Key::C, Mode::Major, wholeScale, std::nullopt},
        {"the tonic answers Do", 55, Key::G, Mode::Major, triad, Degree::Do},
        {"the tonic answers Do where only the upper tonic is asked", 43, Key::G, Mode::Minor, upperTonicOnly,
         Degree::Do},
        {"the tonic answers Do where only the lower tonic is asked", 79, Key::G, Mode::Minor, lowerTonicOnly,
         Degree::Do},
        {"lowered Mi of a practice pool in minor", 63, Key::C, Mode::Minor, miAndLa, Degree::Mi},
        {"major Mi is no degree of minor, even with Mi in the pool", 64, Key::C, Mode::Minor, miAndLa, std::nullopt},
        {"Do is not in the pool", 60, Key::C, Mode::Minor, miAndLa, std::nullopt},
        {"Fa of augmented answers nothing though the scale lists it", 65, Key::C, Mode::Augmented, wholeScale,
         std::nullopt},
        {"raised Re of augmented", 63, Key::C, Mode::Augmented, wholeScale, Degree::Re},
        {"an empty lesson answers nothing", 60, Key::C, Mode::Major, empty, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(answerForPitch(c.midi, c.key, c.mode, c.lesson)), nameOf(c.expected));
    }
}

// Each label is fixed by the pitch class relative to the key, with sharps and flats chosen per key
// and mode. The line is built from MIDI 60 to 71, and the same label must come back three octaves
// lower and two higher.
TEST(PitchLabel, EveryPitchClassIsNamedAsTheNoteButtonsNameDegrees) {
    struct Case {
        const char* name;
        Key key;
        Mode mode;
        Nomenclature nomenclature;
        const char* classes;  // the twelve pitch classes from C up, joined by spaces
    };
    // Take the A major row: MIDI 60 is C, three semitones above the tonic A, so it is labelled as
    // lowered Mi, Mi♭, and the line begins there.
    const Case cases[] = {
        {"C major", Key::C, Mode::Major, Nomenclature::Latin, "Do Re♭ Re Mi♭ Mi Fa Fa♯ Sol La♭ La Si♭ Si"},
        {"C minor names its own lowered degrees alike", Key::C, Mode::Minor, Nomenclature::Latin,
         "Do Re♭ Re Mi♭ Mi Fa Fa♯ Sol La♭ La Si♭ Si"},
        {"movable: the tonic of A is Do", Key::A, Mode::Major, Nomenclature::Latin,
         "Mi♭ Mi Fa Fa♯ Sol La♭ La Si♭ Si Do Re♭ Re"},
        {"augmented: its raised Re, not a lowered Mi", Key::C, Mode::Augmented, Nomenclature::Latin,
         "Do Re♭ Re Re♯ Mi Fa Fa♯ Sol La♭ La Si♭ Si"},
        {"letters in C", Key::C, Mode::Major, Nomenclature::Anglo, "C Db D Eb E F F# G Ab A Bb B"},
        {"letters in F#: its own E#, but C for a raised B", Key::Fs, Mode::Major, Nomenclature::Anglo,
         "C C# D D# E E# F# G G# A A# B"},
        {"letters in Db: no double flats", Key::Db, Mode::Major, Nomenclature::Anglo, "C Db D Eb E F Gb G Ab A Bb B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        for (int midi = 60; midi < 72; ++midi) {
            const std::string label = pitchLabel(midi, c.key, c.mode, c.nomenclature);
            // Separates the labels with single spaces and puts none before the first, to match the
            // strings in the cases.
            line += (line.empty() ? "" : " ") + label;
            EXPECT_EQ(pitchLabel(midi - 36, c.key, c.mode, c.nomenclature), label);
            EXPECT_EQ(pitchLabel(midi + 24, c.key, c.mode, c.nomenclature), label);
        }
        EXPECT_EQ(line, c.classes);
    }
}

// Whatever a keyboard sends reaches the core as it is; only a note-on with a velocity is a note.
TEST(MidiNoteOn, OnlyANoteOnWithAVelocityIsANote) {
    // A note is read only from a note-on status (0x90 to 0x9F on any channel) that is followed by
    // a note byte and a velocity byte, each in 0 to 127, with a velocity above 0. Bytes after
    // those three are ignored.
    struct Case {
        const char* what;
        std::vector<int> message;
        std::optional<int> note;
    };
    // For example {0x9F, 127, 1} is a note-on on channel 16 with the highest note number and the
    // softest velocity, so it gives 127. {0x90, 60, 0} gives nothing, because velocity 0 counts as
    // a note-off.
    const Case cases[] = {
        {"note-on, channel 1", {0x90, 60, 100}, 60},
        {"note-on, channel 16, softest", {0x9F, 127, 1}, 127},
        {"running bytes after the note are ignored", {0x90, 64, 90, 0}, 64},
        {"note-on of velocity 0: a note-off", {0x90, 60, 0}, std::nullopt},
        {"note-off", {0x80, 60, 64}, std::nullopt},
        {"polyphonic pressure", {0xA0, 60, 64}, std::nullopt},
        {"controller", {0xB0, 64, 127}, std::nullopt},
        {"pitch bend", {0xE0, 0, 64}, std::nullopt},
        {"clock", {0xF8}, std::nullopt},
        {"active sensing", {0xFE}, std::nullopt},
        {"cut short", {0x90, 60}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"a note number out of range", {0x90, 128, 100}, std::nullopt},
        {"a velocity out of range", {0x90, 60, 128}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(midiNoteOn(c.message), c.note);
    }
}

}  // namespace
}  // namespace pimlow

/*
 * Checks the MusicXML that buildIntervalScore and buildMelodyScore write, and the spellings
 * midiToStaffPitch chooses. Local helpers read the generated XML by plain string search. element
 * cuts out a tag's text. notePitches turns each note into a StaffPitch and checks its exact
 * layout. soundedMidi maps a written pitch back to a MIDI number, so each test can confirm the
 * staff sounds what was asked. The tests compare a whole document, a table of hand-worked
 * spellings, and sweeps over every key, mode, degree and octave reference.
 */
#include "pimlow/interval_score.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pimlow/pitch_degree.h"

namespace pimlow {
namespace {

// Reverses a spelling: the MIDI number a written pitch sounds, with C4 at 60. For example, E flat
// 3 gives 12 * (3 + 1) + 4 - 1 = 51.
int soundedMidi(const StaffPitch& pitch) {
    // A letter's pitch class never wraps into the next octave, so C flat 4 sounds 12 * 5 + 0 - 1 =
    // 59 and B sharp 3 sounds 12 * 4 + 11 + 1 = 60.
    constexpr std::array<int, 7> kLetterPitchClass{9, 11, 0, 2, 4, 5, 7};  // A … G
    // The index is step - 'A', so step must be an uppercase letter from A to G.
    return 12 * (pitch.octave + 1) + kLetterPitchClass[static_cast<std::size_t>(pitch.step - 'A')] + pitch.alter;
}

// Readable form of a pitch for failure messages, such as "E alter -1 octave 3".
std::string describe(const StaffPitch& pitch) {
    return std::string(1, pitch.step) + " alter " + std::to_string(pitch.alter) + " octave " +
           std::to_string(pitch.octave);
}

// Counts matches that do not overlap: each search resumes after the end of the last match, so
// "aaa" holds "aa" once.
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Text between <tag> and </tag>, starting the search at `from`; none if the tag is absent.
std::optional<std::string> element(std::string_view xml, std::string_view tag, std::size_t from = 0) {
    // Appended, not `"<" + std::string(tag)`: GCC 12 takes that for an overlapping copy at -O3 (a false
    // -Wrestrict, its bug 105651).
    const std::string open = std::string("<").append(tag).append(">");
    const std::string close = std::string("</").append(tag).append(">");
    // Takes the first opening tag at or after `from`, and the first closing tag after it ends the
    // text.
    const auto begin = xml.find(open, from);
    // A missing opening or closing tag yields nothing; notePitches reports that as a malformed
    // note.
    if (begin == std::string_view::npos) return std::nullopt;
    const auto end = xml.find(close, begin);
    if (end == std::string_view::npos) return std::nullopt;
    // Returns only the text between the tags, with its indentation and newlines kept.
    return std::string(xml.substr(begin + open.size(), end - begin - open.size()));
}

// The pitches of the <note> elements, in document order. Each note must hold exactly a pitch of
// step, optional alter and octave, then duration 4 and type quarter.
std::vector<StaffPitch> notePitches(std::string_view xml) {
    std::vector<StaffPitch> pitches;
    // Each search restarts one character past the last "<note>", so the notes are visited in
    // document order.
    for (std::size_t at = xml.find("<note>"); at != std::string_view::npos; at = xml.find("<note>", at + 1)) {
        // Searching from `at` makes this the content of the current note, not of the first one.
        const auto note = element(xml, "note", at);
        // The optionals chain: a missing note or pitch leaves step and octave empty, and that
        // falls into the malformed branch.
        const auto pitch = note ? element(*note, "pitch") : std::nullopt;
        const auto step = pitch ? element(*pitch, "step") : std::nullopt;
        const auto octave = pitch ? element(*pitch, "octave") : std::nullopt;
        // The step must be one character, because it becomes StaffPitch::step.
        if (!step || !octave || step->size() != 1) {
            // ADD_FAILURE records the failure and lets the test go on. Returning the pitches found
            // so far also makes the caller's size assertion fail.
            ADD_FAILURE() << "malformed note: " << xml.substr(at, 200);
            return pitches;
        }
        // The alter is optional; when it is absent the note is a natural, alter 0.
        const auto alter = element(*pitch, "alter");
        // Rebuilds the only accepted order of the pitch's children, so any extra, missing or
        // reordered element shows up as a mismatch.
        std::string expected = "<step>" + *step + "</step>";
        if (alter) expected += "<alter>" + *alter + "</alter>";
        expected += "<octave>" + *octave + "</octave>";
        // Dropping spaces and newlines lets the comparison ignore the document's indentation.
        std::string compact;
        for (char c : *note) {
            if (c != ' ' && c != '\n') compact += c;
        }
        // The note may hold nothing else: a pitch, duration 4 and type quarter.
        EXPECT_EQ(compact, "<pitch>" + expected + "</pitch><duration>4</duration><type>quarter</type>");
        // std::stoi reads signed values, so "<alter>-1</alter>" gives -1.
        pitches.push_back({step->front(), alter ? std::stoi(*alter) : 0, std::stoi(*octave)});
    }
    return pitches;
}

// The whole expected text for C3 then G3. It has one division per quarter, 4/4 time, fifths 0, the
// treble clef an octave down, two quarter notes and a light-heavy final barline.
TEST(BuildIntervalScore, WholeDocumentForCAndG) {
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"3.1\">\n"
        "  <part-list>\n"
        "    <score-part id=\"P1\">\n"
        "      <part-name>Interval</part-name>\n"
        "    </score-part>\n"
        "  </part-list>\n"
        "  <part id=\"P1\">\n"
        "    <measure number=\"1\">\n"
        "      <attributes>\n"
        "        <divisions>1</divisions>\n"
        "        <key>\n"
        "          <fifths>0</fifths>\n"
        "        </key>\n"
        "        <time>\n"
        "          <beats>4</beats>\n"
        "          <beat-type>4</beat-type>\n"
        "        </time>\n"
        "        <clef>\n"
        "          <sign>G</sign>\n"
        "          <line>2</line>\n"
        "          <clef-octave-change>-1</clef-octave-change>\n"
        "        </clef>\n"
        "      </attributes>\n"
        "      <note>\n"
        "        <pitch>\n"
        "          <step>C</step>\n"
        "          <octave>3</octave>\n"
        "        </pitch>\n"
        "        <duration>4</duration>\n"
        "        <type>quarter</type>\n"
        "      </note>\n"
        "      <note>\n"
        "        <pitch>\n"
        "          <step>G</step>\n"
        "          <octave>3</octave>\n"
        "        </pitch>\n"
        "        <duration>4</duration>\n"
        "        <type>quarter</type>\n"
        "      </note>\n"
        "      <barline location=\"right\">\n"
        "        <bar-style>light-heavy</bar-style>\n"
        "      </barline>\n"
        "    </measure>\n"
        "  </part>\n"
        "</score-partwise>\n";
    // Degrees worked out in C major must give the same text as the bare numbers 48 and 55 below,
    // which use the defaults for the remaining arguments.
    EXPECT_EQ(buildIntervalScore(degreeMidi(Degree::Do, Key::C), degreeMidi(Degree::Sol, Key::C), Key::C, Mode::Major),
              expected);
    EXPECT_EQ(buildIntervalScore(48, 55), expected);
}

// Hand-worked spellings, each with the expected reference pitch and target pitch.
TEST(BuildIntervalScore, NotesOfTheInterval) {
    struct Case {
        const char* what;
        int ref;
        int target;
        std::optional<Key> key;
        std::optional<Mode> mode;
        StaffPitch refPitch;
        StaffPitch targetPitch;
    };
    // For example, "Db minor, La": 57 sounds an A, but La of D flat sits on B, so it is B double
    // flat: 12 * 4 + 11 - 2 = 57. With no mode, 49 falls back to the default C sharp, not D flat.
    const Case cases[] = {
        {"C, HighDo, C4", 60, 72, Key::C, Mode::Major, {'C', 0, 4}, {'C', 0, 5}},
        {"B, HighDo, C3", 59, 71, Key::B, Mode::Major, {'B', 0, 3}, {'B', 0, 4}},
        {"C minor, Mi", 48, 51, Key::C, Mode::Minor, {'C', 0, 3}, {'E', -1, 3}},
        {"F#, Sol, C3", 54, 61, Key::Fs, Mode::Major, {'F', 1, 3}, {'C', 1, 4}},
        {"F#, Si: E sharp, not F", 66, 77, Key::Fs, Mode::Major, {'F', 1, 4}, {'E', 1, 5}},
        {"Db, Fa: G flat, not F sharp", 49, 54, Key::Db, Mode::Major, {'D', -1, 3}, {'G', -1, 3}},
        {"E, Si: D sharp, not E flat", 52, 63, Key::E, Mode::Major, {'E', 0, 3}, {'D', 1, 4}},
        {"Eb minor, Mi", 51, 54, Key::Eb, Mode::Minor, {'E', -1, 3}, {'G', -1, 3}},
        {"Ab augmented, Re", 56, 59, Key::Ab, Mode::Augmented, {'A', -1, 3}, {'B', 0, 3}},
        {"Bb minor, Si, C4", 70, 80, Key::Bb, Mode::Minor, {'B', -1, 4}, {'A', -1, 5}},
        {"Db minor, Mi: F flat, a minor third", 49, 52, Key::Db, Mode::Minor, {'D', -1, 3}, {'F', -1, 3}},
        {"Db minor, La: B double flat", 49, 57, Key::Db, Mode::Minor, {'D', -1, 3}, {'B', -2, 3}},
        {"Db minor, Si: C flat of the octave above", 49, 59, Key::Db, Mode::Minor, {'D', -1, 3}, {'C', -1, 4}},
        {"F# augmented, Re: G double sharp", 54, 57, Key::Fs, Mode::Augmented, {'F', 1, 3}, {'G', 2, 3}},
        {"B dominant 7, Si: A natural", 59, 69, Key::B, Mode::Dominant7, {'B', 0, 3}, {'A', 0, 4}},
        {"D, a pitch outside the scale", 50, 51, Key::D, Mode::Major, {'D', 0, 3}, {'E', -1, 3}},
        {"no key", 54, 63, std::nullopt, std::nullopt, {'F', 1, 3}, {'E', -1, 4}},
        {"key without mode", 49, 54, Key::Db, std::nullopt, {'C', 1, 3}, {'F', 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The score is read back through notePitches, so the layout of every note is checked as
        // well.
        const auto pitches = notePitches(buildIntervalScore(c.ref, c.target, c.key, c.mode));
        // ASSERT_EQ returns from the whole test, so no later case runs after a wrong note count;
        // the indexing below needs two notes.
        ASSERT_EQ(pitches.size(), 2u);
        EXPECT_EQ(pitches[0], c.refPitch) << describe(pitches[0]);
        EXPECT_EQ(pitches[1], c.targetPitch) << describe(pitches[1]);
        // midiToStaffPitch with the same key and mode must spell the target exactly as the score
        // writes it.
        EXPECT_EQ(midiToStaffPitch(c.target, c.key, c.mode), c.targetPitch);
    }
}

// Whatever the key and mode, the staff shows no key signature and each note sounds its MIDI number.
TEST(BuildIntervalScore, EveryDegreeInEveryKeyAndMode) {
    for (Key key : kAllKeys) {
        for (Mode mode : kAllModes) {
            for (OctaveReference reference : {OctaveReference::C3, OctaveReference::C4}) {
                // The tonic and the target share one reference, so the interval stays within the
                // octave the degree defines.
                const int tonic = degreeMidi(Degree::Do, key, mode, reference);
                for (Degree degree : kAllDegrees) {
                    // An excluded degree has no pitch of its own to place on the staff.
                    if (isDegreeExcluded(degree, mode)) continue;
                    const int target = degreeMidi(degree, key, mode, reference);
                    SCOPED_TRACE(std::string(degreeName(degree)) + " in " + std::string(keyName(key)) + " " +
                                 std::string(modeName(mode)) + " " + std::string(octaveReferenceName(reference)));
                    const std::string xml = buildIntervalScore(tonic, target, key, mode);
                    // Exactly one fifths element, and it is 0, so no key signature is written.
                    EXPECT_EQ(count(xml, "<fifths>"), 1u);
                    EXPECT_EQ(count(xml, "<fifths>0</fifths>"), 1u);
                    // Below middle C the treble clef is written an octave down, so the notes sit on the staff.
                    EXPECT_EQ(count(xml, "<clef-octave-change>-1</clef-octave-change>"),
                              reference == OctaveReference::C3 ? 1u : 0u);
                    const auto pitches = notePitches(xml);
                    ASSERT_EQ(pitches.size(), 2u);
                    // soundedMidi reverses the written spelling, so a wrong letter with a
                    // compensating alter still passes here; the checks below catch it.
                    EXPECT_EQ(soundedMidi(pitches[0]), tonic) << describe(pitches[0]);
                    EXPECT_EQ(soundedMidi(pitches[1]), target) << describe(pitches[1]);
                    // Both notes stand on the letters of their degrees, as their anglo names do, so the
                    // staff draws the interval that is named.
                    const Spelling tonicSpelling = degreeSpelling(Degree::Do, key, mode);
                    const Spelling spelling = degreeSpelling(degree, key, mode);
                    EXPECT_EQ(pitches[0].step, tonicSpelling.letter);
                    EXPECT_EQ(pitches[0].alter, tonicSpelling.alter);
                    EXPECT_EQ(pitches[1].step, spelling.letter);
                    EXPECT_EQ(pitches[1].alter, spelling.alter);
                    // Counts letter steps from the tonic modulo 7, adding 7 for negative
                    // differences. For example, F to C gives (-3 % 7 + 7) % 7 = 4, the letter of
                    // Sol.
                    const int letterSteps = ((spelling.letter - tonicSpelling.letter) % 7 + 7) % 7;
                    // HighDo lands on the tonic's letter. Every other degree must be as many
                    // letters up as its enumerator's value, which counts from Do at 0.
                    EXPECT_EQ(letterSteps, degree == Degree::HighDo ? 0 : static_cast<int>(degree));
                }
            }
        }
    }
}

// A melody after its tonic, in order, each note on the letter of its degree in the key: Do, Mi, Sol,
// La of D flat minor are D flat, F flat, A flat, B double flat. The clef goes an octave down when any
// note lies below middle C, the tonic or a note under it.
TEST(BuildMelodyScore, TheTonicThenTheMelodySpelledInTheKey) {
    // The sounding pitches E3, A flat 3, A3, E3 are Mi, Sol, La, Mi of D flat minor over the tonic
    // D flat 4 (61).
    const std::vector<int> melody{52, 56, 57, 52};
    const std::string xml = buildMelodyScore(61, melody, Key::Db, Mode::Minor);
    const auto pitches = notePitches(xml);
    // The tonic comes first, then the four melody notes, five in all.
    ASSERT_EQ(pitches.size(), 5u);
    const StaffPitch expected[] = {{'D', -1, 4}, {'F', -1, 3}, {'A', -1, 3}, {'B', -2, 3}, {'F', -1, 3}};
    for (std::size_t i = 0; i < pitches.size(); ++i) EXPECT_EQ(pitches[i], expected[i]) << describe(pitches[i]);
    EXPECT_EQ(count(xml, "<part-name>Melody</part-name>"), 1u);
    // The melody notes lie below 60 even though the tonic does not, and one such note is enough to
    // lower the clef.
    EXPECT_EQ(count(xml, "<clef-octave-change>-1</clef-octave-change>"), 1u);
    const std::vector<int> high{64, 67, 72};
    // Every note is at or above middle C, so no clef-octave-change element is written at all.
    EXPECT_EQ(count(buildMelodyScore(60, high, Key::C, Mode::Major), "<clef-octave-change>"), 0u);
}

// Without a key, each pitch class takes one fixed spelling: C sharp, E flat, F sharp, A flat and B
// flat for the black keys.
TEST(MidiToStaffPitch, NaturalsAndTheDefaultAccidentals) {
    const std::array<StaffPitch, 12> octave4{{{'C', 0, 4},
                                              {'C', 1, 4},
                                              {'D', 0, 4},
                                              {'E', -1, 4},
                                              {'E', 0, 4},
                                              {'F', 0, 4},
                                              {'F', 1, 4},
                                              {'G', 0, 4},
                                              {'A', -1, 4},
                                              {'A', 0, 4},
                                              {'B', -1, 4},
                                              {'B', 0, 4}}};
    for (int pc = 0; pc < 12; ++pc) {
        SCOPED_TRACE(60 + pc);
        EXPECT_EQ(midiToStaffPitch(60 + pc), octave4[static_cast<std::size_t>(pc)]);
    }
    // Over the whole MIDI range, every spelling must sound its own number, in every key and mode
    // as well.
    for (int midi = 0; midi <= 127; ++midi) {
        SCOPED_TRACE(midi);
        const StaffPitch pitch = midiToStaffPitch(midi);
        EXPECT_EQ(soundedMidi(pitch), midi) << describe(pitch);
        // In a key, a degree of the mode is spelled as the degree; any other pitch as without a key.
        for (Key key : kAllKeys) {
            for (Mode mode : kAllModes) {
                const StaffPitch spelled = midiToStaffPitch(midi, key, mode);
                EXPECT_EQ(soundedMidi(spelled), midi) << describe(spelled);
                // Squaring the alter bounds it to a double flat or double sharp in either
                // direction.
                EXPECT_LE(spelled.alter * spelled.alter, 4) << describe(spelled);
                // A pitch that is not a degree of the mode takes the spelling it has with no key.
                if (!degreeOfPitch(midi, key, mode)) {
                    EXPECT_EQ(spelled, pitch) << describe(spelled);
                }
            }
        }
    }
    // Octave numbering at the edges: 48 is C3, 12 is C0 and 119 is B8.
    EXPECT_EQ(midiToStaffPitch(48), (StaffPitch{'C', 0, 3}));
    EXPECT_EQ(midiToStaffPitch(12), (StaffPitch{'C', 0, 0}));
    EXPECT_EQ(midiToStaffPitch(119), (StaffPitch{'B', 0, 8}));
}

}  // namespace
}  // namespace pimlow

/*
 * Maps MIDI pitches onto scale degrees of a key and mode, decides whether such a degree answers a
 * lesson, names any pitch in a chosen nomenclature, and reads a note-on from a raw MIDI message.
 * degreeOfPitch is the shared first step: answerForPitch filters its result, and pitchLabel falls
 * back to chromatic names when it finds no degree.
 */
#include "pimlow/pitch_degree.h"

#include <algorithm>
#include <array>

namespace pimlow {

std::optional<Degree> degreeOfPitch(int midi, Key key, Mode mode) {
    // Pitch class above the tonic, kept in 0..11 even when the difference is negative, since the
    // added 12 undoes the sign of C++'s remainder.
    const int aboveTonic = (((midi - keyPitchClass(key)) % 12) + 12) % 12;
    for (Degree degree : kAllDegrees) {
        // The scan stops at HighDo, so neither it nor any degree listed after it is ever returned.
        if (degree == Degree::HighDo) break;
        if (degreeSemitones(degree, mode) % 12 == aboveTonic) {
            return isDegreeExcluded(degree, mode) ? std::nullopt : std::optional(degree);
        }
    }
    return std::nullopt;
}

std::optional<Degree> answerForPitch(int midi, Key key, Mode mode, std::span<const Degree> lessonDegrees) {
    const auto degree = degreeOfPitch(midi, key, mode);
    if (!degree) return std::nullopt;
    auto inLesson = [&](Degree d) {
        return std::find(lessonDegrees.begin(), lessonDegrees.end(), d) != lessonDegrees.end();
    };
    // A pitch in Do's class also answers a lesson that asks only for HighDo, because degreeOfPitch
    // never yields HighDo.
    const bool asked = inLesson(*degree) || (*degree == Degree::Do && inLesson(Degree::HighDo));
    return asked ? degree : std::nullopt;
}

namespace {

// A chromatic step in letters: the altered degree's spelling, unless that needs a double
// accidental or a white key's other name (F flat, B sharp …), which no player would read.
std::string chromaticLetters(int midi, Degree degree, int alteration, Key key) {
    Spelling spelling = degreeSpelling(degree, key);
    spelling.alter += alteration;
    const bool whiteKeyRenamed = (spelling.alter == -1 && (spelling.letter == 'C' || spelling.letter == 'F')) ||
                                 (spelling.alter == 1 && (spelling.letter == 'E' || spelling.letter == 'B'));
    if (spelling.alter < -1 || spelling.alter > 1 || whiteKeyRenamed) {
        static constexpr std::array<const char*, 12> kSharps{"C",  "C#", "D",  "D#", "E",  "F",
                                                             "F#", "G",  "G#", "A",  "A#", "B"};
        static constexpr std::array<const char*, 12> kFlats{"C",  "Db", "D",  "Eb", "E",  "F",
                                                            "Gb", "G",  "Ab", "A",  "Bb", "B"};
        const auto pitchClass = static_cast<std::size_t>(((midi % 12) + 12) % 12);
        return alteration > 0 ? kSharps[pitchClass] : kFlats[pitchClass];
    }
    return alteredDegreeLabel(degree, alteration, Nomenclature::Anglo, key);
}

}  // namespace

std::string pitchLabel(int midi, Key key, Mode mode, Nomenclature nomenclature) {
    if (const auto degree = degreeOfPitch(midi, key, mode)) return degreeLabel(*degree, nomenclature, key, mode);
    const int aboveTonic = (((midi - keyPitchClass(key)) % 12) + 12) % 12;
    auto label = [&](Degree degree, int alteration) {
        return nomenclature == Nomenclature::Anglo ? chromaticLetters(midi, degree, alteration, key)
                                                   : alteredDegreeLabel(degree, alteration, nomenclature, key);
    };
    // Six semitones above the tonic is named as raised Fa before the loop could name it as some
    // lowered degree.
    if (aboveTonic == 6) return label(Degree::Fa, +1);
    for (Degree degree : kAllDegrees) {
        const int semitones = degreeSemitones(degree);
        if (semitones == aboveTonic) return label(degree, 0);
        // A pitch matching no degree takes the first degree lying one semitone above it, lowered.
        if (semitones == aboveTonic + 1) return label(degree, -1);
    }
    return label(Degree::Do, 0);  // not reached: every class is named above
}

std::optional<int> midiNoteOn(std::span<const int> message) {
    // Needs at least three entries and a note-on status on any channel; a velocity of zero, which
    // MIDI treats as note-off, is rejected along with out-of-range data bytes.
    if (message.size() < 3 || (message[0] & 0xF0) != 0x90) return std::nullopt;
    if (message[1] < 0 || message[1] > 127 || message[2] <= 0 || message[2] > 127) return std::nullopt;
    return message[1];
}

}  // namespace pimlow

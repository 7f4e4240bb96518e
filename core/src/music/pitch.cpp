/*
 * Holds the pitch theory and naming the program uses. It provides names and parsers for keys,
 * modes, degrees, octave settings and nomenclatures. A degree's semitones above the tonic are its
 * major-scale value plus a per-mode alteration, and MIDI numbers add the key's pitch class to 48
 * or 60. Random choices of degrees, keys and octave offsets map a caller's uniform number to a
 * list position through uniformIndex. Labels come in Latin, LatinMono and Anglo forms. Tables are
 * read by enum value through index(), so their order must follow the enums.
 */
#include "pimlow/pitch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "records/json_reader.h"
#include "records/names.h"

namespace pimlow {
namespace {

// A key's position here is its pitch class above C, which keyPitchClass reads straight from the
// enum value.
constexpr std::array<std::string_view, 12> kKeyNames{"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
// The rows of kAlterations and the entries of kModeTextKeys follow this same mode order.
constexpr std::array<std::string_view, 5> kModeNames{"major", "minor", "dominant7", "diminished", "augmented"};
constexpr std::array<std::string_view, 8> kDegreeNames{"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
constexpr std::array<std::string_view, 2> kOctaveReferenceNames{"C3", "C4"};
constexpr std::array<std::string_view, 4> kOctaveSpreadTexts{"1", "3", "5", "all"};
constexpr std::array<std::string_view, 3> kNomenclatureNames{"latin", "latinMono", "anglo"};
constexpr std::array<std::string_view, 5> kModeTextKeys{"chordModeMajor", "chordModeMinor", "chordModeDominant7",
                                                        "chordModeDiminished", "chordModeAugmented"};

// Holds a key's display name in each nomenclature, plus the spelling of its major scale from the
// tonic. Each spelling is a letter, optionally followed by '#' or 'b', which degreeSpelling reads
// as accidentals.
struct KeyInfo {
    std::string_view anglo;
    std::string_view latin;
    std::string_view latinMono;
    std::array<std::string_view, 7> spelledScale;
};

// Indexed by Key, so the rows run chromatically from C. The latinMono names of the black-key
// tonics match the entries of kMonoSyllables.
constexpr std::array<KeyInfo, 12> kKeys{{
    {"C", "Do", "Do", {"C", "D", "E", "F", "G", "A", "B"}},
    {"D\u266D", "Re\u266D", "De", {"Db", "Eb", "F", "Gb", "Ab", "Bb", "C"}},
    {"D", "Re", "Re", {"D", "E", "F#", "G", "A", "B", "C#"}},
    {"E\u266D", "Mi\u266D", "Ri", {"Eb", "F", "G", "Ab", "Bb", "C", "D"}},
    {"E", "Mi", "Mi", {"E", "F#", "G#", "A", "B", "C#", "D#"}},
    {"F", "Fa", "Fa", {"F", "G", "A", "Bb", "C", "D", "E"}},
    {"F\u266F", "Fa\u266F", "Fo", {"F#", "G#", "A#", "B", "C#", "D#", "E#"}},
    {"G", "Sol", "Sol", {"G", "A", "B", "C", "D", "E", "F#"}},
    {"A\u266D", "La\u266D", "Sa", {"Ab", "Bb", "C", "Db", "Eb", "F", "G"}},
    {"A", "La", "La", {"A", "B", "C#", "D", "E", "F#", "G#"}},
    {"B\u266D", "Si\u266D", "Li", {"Bb", "C", "D", "Eb", "F", "G", "A"}},
    {"B", "Si", "Si", {"B", "C#", "D#", "E", "F#", "G#", "A#"}},
}};

// Major-scale semitones above "Do", by degree.
constexpr std::array<int, 8> kMajorSemitones{0, 2, 4, 5, 7, 9, 11, 12};

// Alterations by mode, then degree (Do … HighDo).
constexpr std::array<std::array<int, 8>, 5> kAlterations{{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, -1, -1, 0},
    {0, 0, 0, 0, 0, 0, -1, 0},
    {0, 0, -1, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, -1, 0, 0},
}};

// Chord tones in semitones above the root, one table per mode as chordVoicing chooses.
constexpr std::array<int, 3> kMajorChord{0, 4, 7};
constexpr std::array<int, 3> kMinorChord{0, 3, 7};
constexpr std::array<int, 4> kDominant7Chord{0, 4, 7, 10};
constexpr std::array<int, 3> kDiminishedChord{0, 3, 6};
constexpr std::array<int, 3> kAugmentedChord{0, 4, 8};

// The octave offsets each OctaveSpread allows, centred on 0.
constexpr std::array<int, 1> kSpreadOne{0};
constexpr std::array<int, 3> kSpreadThree{-1, 0, 1};
constexpr std::array<int, 5> kSpreadFive{-2, -1, 0, 1, 2};
constexpr std::array<int, 7> kSpreadAll{-3, -2, -1, 0, 1, 2, 3};

// Indexed by semitones above the tonic, 0 through 12, as intervalNameKey does.
constexpr std::array<std::string_view, 13> kIntervalKeys{
    "intervalUnison",     "intervalMinor2nd", "intervalMajor2nd",   "intervalMinor3rd", "intervalMajor3rd",
    "intervalPerfect4th", "intervalTritone",  "intervalPerfect5th", "intervalMinor6th", "intervalMajor6th",
    "intervalMinor7th",   "intervalMajor7th", "intervalOctave"};

// One-syllable names of the chromatic pitch classes above the tonic; empty where there is none.
constexpr std::array<std::string_view, 12> kMonoSyllables{"", "De", "", "Ri", "", "", "Fo", "", "Sa", "", "Li", ""};

// Latin labels append one of these signs per unit of alteration.
constexpr std::string_view kSharpSign = "\u266F";
constexpr std::string_view kFlatSign = "\u266D";

// Turns an enum into a table position. This relies on enum values running from 0 in table order.
std::size_t index(auto value) {
    return static_cast<std::size_t>(value);
}

// Draws one member of a list of `count` from a uniform number in [0, 1); a value outside the
// range is clamped so that a careless caller never indexes past the end.
std::size_t uniformIndex(double uniform, std::size_t count) {
    // Zero, negatives and NaN all select the first entry.
    if (!(uniform > 0.0)) return 0;
    auto i = static_cast<std::size_t>(std::floor(uniform * static_cast<double>(count)));
    // Caps values of 1.0 or more at the last entry: with count 5, 1.0 gives 5, which is cut to 4.
    // Likewise 0.5 with count 3 gives floor(1.5) = 1.
    return std::min(i, count - 1);
}

}  // namespace

std::string_view keyName(Key key) {
    return detail::nameOf(kKeyNames, key);
}
std::string_view modeName(Mode mode) {
    return detail::nameOf(kModeNames, mode);
}
std::string_view degreeName(Degree degree) {
    return detail::nameOf(kDegreeNames, degree);
}
std::string_view octaveReferenceName(OctaveReference reference) {
    return detail::nameOf(kOctaveReferenceNames, reference);
}
std::string_view octaveSpreadText(OctaveSpread spread) {
    return detail::nameOf(kOctaveSpreadTexts, spread);
}
std::string_view nomenclatureName(Nomenclature nomenclature) {
    return detail::nameOf(kNomenclatureNames, nomenclature);
}

std::optional<Key> parseKey(std::string_view text) {
    return detail::parseName<Key>(kKeyNames, text);
}
std::optional<Mode> parseMode(std::string_view text) {
    return detail::parseName<Mode>(kModeNames, text);
}
std::optional<Degree> parseDegree(std::string_view text) {
    return detail::parseName<Degree>(kDegreeNames, text);
}
std::optional<OctaveReference> parseOctaveReference(std::string_view text) {
    return detail::parseName<OctaveReference>(kOctaveReferenceNames, text);
}
// Only 1, 3 and 5 have numbers; All is reached only through the text "all".
std::optional<OctaveSpread> octaveSpreadFromNumber(int number) {
    switch (number) {
        case 1: return OctaveSpread::One;
        case 3: return OctaveSpread::Three;
        case 5: return OctaveSpread::Five;
        default: return std::nullopt;
    }
}
std::optional<Nomenclature> parseNomenclature(std::string_view text) {
    return detail::parseName<Nomenclature>(kNomenclatureNames, text);
}
// Missing or unknown text falls back to Latin.
Nomenclature nomenclatureOrLatin(std::string_view text) {
    return parseNomenclature(text).value_or(Nomenclature::Latin);
}
std::optional<OctaveSpread> octaveSpreadFromJson(const nlohmann::json& value) {
    // The only text accepted is exactly "all", so a number sent as text, such as "3", is rejected.
    if (value.is_string()) {
        return value.get_ref<const std::string&>() == "all" ? std::optional(OctaveSpread::All) : std::nullopt;
    }
    auto number = detail::integerValue(value);
    // The range check still lets 2 and 4 through, and octaveSpreadFromNumber then rejects them.
    if (!number || *number < 1 || *number > 5) return std::nullopt;
    return octaveSpreadFromNumber(static_cast<int>(*number));
}

void to_json(WireJson& j, Key key) {
    j = keyName(key);
}
void to_json(WireJson& j, Mode mode) {
    j = modeName(mode);
}
void to_json(WireJson& j, Degree degree) {
    j = degreeName(degree);
}
void to_json(WireJson& j, OctaveReference reference) {
    j = octaveReferenceName(reference);
}
void to_json(WireJson& j, Nomenclature nomenclature) {
    j = nomenclatureName(nomenclature);
}
// Counts go out as numbers and All as "all", the same forms octaveSpreadFromJson accepts.
void to_json(WireJson& j, OctaveSpread spread) {
    switch (spread) {
        case OctaveSpread::One: j = 1; break;
        case OctaveSpread::Three: j = 3; break;
        case OctaveSpread::Five: j = 5; break;
        case OctaveSpread::All: j = "all"; break;
    }
}

int keyPitchClass(Key key) {
    return static_cast<int>(key);
}

int modeAlteration(Degree degree, Mode mode) {
    return kAlterations[index(mode)][index(degree)];
}

// Examples: Mi in minor is 4 − 1 = 3, Si in dominant7 is 11 − 1 = 10, and La in augmented is 9 − 1
// = 8. HighDo is 12 in every mode.
int degreeSemitones(Degree degree, Mode mode) {
    return kMajorSemitones[index(degree)] + modeAlteration(degree, mode);
}

std::span<const int> chordVoicing(Mode mode) {
    switch (mode) {
        case Mode::Minor: return kMinorChord;
        case Mode::Dominant7: return kDominant7Chord;
        case Mode::Diminished: return kDiminishedChord;
        case Mode::Augmented: return kAugmentedChord;
        case Mode::Major: break;
    }
    return kMajorChord;
}

int tonicMidi(Key key, OctaveReference reference) {
    // C4 puts C at MIDI 60 and C3 at 48; key A with C4 gives 69.
    return (reference == OctaveReference::C4 ? 60 : 48) + keyPitchClass(key);
}

int degreeMidi(Degree degree, Key key, Mode mode, OctaveReference reference) {
    return tonicMidi(key, reference) + degreeSemitones(degree, mode);
}

double midiToFrequency(int midi) {
    // Equal temperament with MIDI 69 at 440 Hz: 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool isDegreeExcluded(Degree degree, Mode mode) {
    // Only Fa in Augmented mode is excluded. Scales, resolutions, candidate lists, note pools and
    // pitch lookups skip it.
    return mode == Mode::Augmented && degree == Degree::Fa;
}

// Lists degrees from Do up to and including degree, skipping excluded ones. An excluded degree
// still ends the walk without being listed, so Augmented up to Sol gives Do, Re, Mi, Sol.
std::vector<Degree> scaleUpTo(Mode mode, Degree degree) {
    std::vector<Degree> scale;
    for (Degree d : kAllDegrees) {
        if (!isDegreeExcluded(d, mode)) scale.push_back(d);
        if (d == degree) break;
    }
    return scale;
}

// Walks from degree to the nearer tonic, with both ends included and excluded degrees skipped. La
// gives La, Si, HighDo; Fa in major gives Fa, Mi, Re, Do; Fa in augmented gives Mi, Re, Do. Do and
// HighDo give only themselves, so the path is never empty.
std::vector<Degree> resolutionToDo(Mode mode, Degree degree) {
    std::vector<Degree> path;
    const auto at = static_cast<int>(degree);
    // "Sol" (index 4) and above lean up to the upper tonic, the rest down to the tonic.
    const int step =
        degree == Degree::Do || degree == Degree::HighDo ? 0 : (at >= static_cast<int>(Degree::Sol) ? 1 : -1);
    for (int i = at;; i += step) {
        const Degree d = kAllDegrees[index(i)];
        if (!isDegreeExcluded(d, mode)) path.push_back(d);
        // A step of 0 ends the loop after the first degree. The tonic checks stop the walk before
        // the index can leave the table.
        if (step == 0 || d == Degree::Do || d == Degree::HighDo) break;
    }
    return path;
}

std::span<const int> octaveOffsets(OctaveSpread spread) {
    switch (spread) {
        case OctaveSpread::Three: return kSpreadThree;
        case OctaveSpread::Five: return kSpreadFive;
        case OctaveSpread::All: return kSpreadAll;
        case OctaveSpread::One: break;
    }
    return kSpreadOne;
}

int randomOctaveOffset(OctaveSpread spread, double uniform) {
    auto offsets = octaveOffsets(spread);
    return offsets[uniformIndex(uniform, offsets.size())];
}

// Keeps only the octave offsets at which the whole exercise fits the played range once shifted.
// That span runs from the tonic Do, the lowest note a downward resolution reaches, up to the
// higher of the target and the resolution's last note. If no offset fits, 0 is returned alone, so
// the list is never empty and randomPlayableOctaveOffset can always index it.
std::vector<int> playableOctaveOffsets(OctaveSpread spread, Degree target, Key key, Mode mode,
                                       OctaveReference reference) {
    const std::vector<Degree> walk = resolutionToDo(mode, target);
    const int lowest = degreeMidi(Degree::Do, key, mode, reference);
    const int highest =
        std::max(degreeMidi(target, key, mode, reference), degreeMidi(walk.back(), key, mode, reference));
    std::vector<int> playable;
    for (int offset : octaveOffsets(spread)) {
        if (lowest + 12 * offset >= kLowestPlayedMidi && highest + 12 * offset <= kHighestPlayedMidi)
            playable.push_back(offset);
    }
    if (playable.empty()) playable.push_back(0);
    return playable;
}

int randomPlayableOctaveOffset(OctaveSpread spread, Degree target, Key key, Mode mode, OctaveReference reference,
                               double uniform) {
    const std::vector<int> offsets = playableOctaveOffsets(spread, target, key, mode, reference);
    return offsets[uniformIndex(uniform, offsets.size())];
}

// Drops excluded degrees, then drops the previous degree when there is a choice, so the same
// degree is not drawn twice in a row. If every candidate equals previous, as with notes {Do, Do},
// all of them are kept.
std::vector<Degree> targetCandidates(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous) {
    std::vector<Degree> candidates;
    for (Degree d : notes) {
        if (!isDegreeExcluded(d, mode)) candidates.push_back(d);
    }
    if (previous && candidates.size() > 1) {
        std::vector<Degree> others;
        for (Degree d : candidates) {
            if (d != *previous) others.push_back(d);
        }
        if (!others.empty()) candidates = std::move(others);
    }
    return candidates;
}

std::optional<Degree> pickTargetDegree(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous,
                                       double uniform) {
    const std::vector<Degree> candidates = targetCandidates(notes, mode, previous);
    // Returns nullopt when notes is empty or holds only excluded degrees.
    if (candidates.empty()) return std::nullopt;
    return candidates[uniformIndex(uniform, candidates.size())];
}

Key pickKey(std::optional<Key> previous, double uniform) {
    std::vector<Key> candidates;
    for (Key key : kAllKeys) {
        // An empty optional never equals a key, so with no previous key all 12 are candidates;
        // otherwise there are 11.
        if (key != previous) candidates.push_back(key);
    }
    return candidates[uniformIndex(uniform, candidates.size())];
}

Spelling degreeSpelling(Degree degree, Key key, Mode mode) {
    // HighDo shares Do's letter.
    std::size_t letterIndex = degree == Degree::HighDo ? 0 : index(degree);
    std::string_view spelled = kKeys[index(key)].spelledScale[letterIndex];
    int alter = modeAlteration(degree, mode);
    // Accidentals after the letter add to the mode alteration. In key D, Mi in minor reads "F#",
    // which gives letter F and −1 + 1 = 0.
    for (char c : spelled.substr(1)) alter += c == '#' ? 1 : (c == 'b' ? -1 : 0);
    return {spelled.front(), alter};
}

std::string degreeLabel(Degree degree, Nomenclature nomenclature, Key key, Mode mode) {
    // HighDo takes Do's alteration here, and alteredDegreeLabel then shows it as Do.
    return alteredDegreeLabel(degree, modeAlteration(degree == Degree::HighDo ? Degree::Do : degree, mode),
                              nomenclature, key);
}

// Latin appends one sharp or flat sign per unit of alteration. LatinMono uses the one-syllable
// name of the altered pitch class where one exists, and the plain name otherwise. Anglo writes the
// key's scale letter, then the alteration as '#' or 'b' characters.
std::string alteredDegreeLabel(Degree degree, int alteration, Nomenclature nomenclature, Key key) {
    // The upper tonic shows exactly like the tonic in every mode.
    if (degree == Degree::HighDo) degree = Degree::Do;
    std::string name(degreeName(degree));
    switch (nomenclature) {
        case Nomenclature::Latin:
            for (int i = 0; i < alteration; ++i) name += kSharpSign;
            for (int i = 0; i > alteration; --i) name += kFlatSign;
            return name;
        case Nomenclature::LatinMono: {
            if (alteration == 0) return name;
            // Wraps negative results into 0–11. Mi lowered gives 3, "Ri"; Do lowered gives −1,
            // which wraps to 11 and has no syllable.
            int pitchClass = ((kMajorSemitones[index(degree)] + alteration) % 12 + 12) % 12;
            std::string_view mono = kMonoSyllables[static_cast<std::size_t>(pitchClass)];
            return mono.empty() ? name : std::string(mono);
        }
        case Nomenclature::Anglo: break;
    }
    if (alteration == 0) {
        return std::string(kKeys[index(key)].spelledScale[index(degree)]);
    }
    // Starts from the letter and accidentals that this key's spelling gives the degree, then adds
    // the requested alteration on top.
    Spelling spelling = degreeSpelling(degree, key);
    spelling.alter += alteration;
    std::string label(1, spelling.letter);
    label.append(static_cast<std::size_t>(std::max(spelling.alter, 0)), '#');
    label.append(static_cast<std::size_t>(std::max(-spelling.alter, 0)), 'b');
    return label;
}

std::string_view keyLabel(Key key, Nomenclature nomenclature) {
    const KeyInfo& info = kKeys[index(key)];
    switch (nomenclature) {
        case Nomenclature::Anglo: return info.anglo;
        case Nomenclature::LatinMono: return info.latinMono;
        case Nomenclature::Latin: break;
    }
    return info.latin;
}

std::string_view intervalNameKey(Degree degree, Mode mode) {
    // Indexes by semitones above the tonic: Mi in minor gives 3, intervalMinor3rd, and HighDo
    // gives 12, intervalOctave.
    return kIntervalKeys[static_cast<std::size_t>(degreeSemitones(degree, mode))];
}

std::string_view modeTextKey(Mode mode) {
    return detail::nameOf(kModeTextKeys, mode);
}

}  // namespace pimlow

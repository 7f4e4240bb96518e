// Keys, modes, scale degrees and everything the application knows about notes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pimlow {

// The wire form of everything that crosses into JavaScript (and of the stored records): JSON
// whose members keep the order in which they are written.
using WireJson = nlohmann::ordered_json;

enum class Key { C, Db, D, Eb, E, F, Fs, G, Ab, A, Bb, B };
enum class Mode { Major, Minor, Dominant7, Diminished, Augmented };
enum class Degree { Do, Re, Mi, Fa, Sol, La, Si, HighDo };
enum class OctaveReference { C3, C4 };
// The octave spread of a lesson: 1, 3, 5 or "all" octave positions.
enum class OctaveSpread { One, Three, Five, All };
// How degrees and keys are named on screen: solfège, solfège with one-syllable chromatic names, letters.
enum class Nomenclature { Latin, LatinMono, Anglo };

inline constexpr std::array<Key, 12> kAllKeys{Key::C,  Key::Db, Key::D,  Key::Eb, Key::E,  Key::F,
                                              Key::Fs, Key::G,  Key::Ab, Key::A,  Key::Bb, Key::B};
inline constexpr std::array<Mode, 5> kAllModes{Mode::Major, Mode::Minor, Mode::Dominant7, Mode::Diminished,
                                               Mode::Augmented};
inline constexpr std::array<Degree, 8> kAllDegrees{Degree::Do,  Degree::Re, Degree::Mi, Degree::Fa,
                                                   Degree::Sol, Degree::La, Degree::Si, Degree::HighDo};
inline constexpr std::array<OctaveReference, 2> kAllOctaveReferences{OctaveReference::C3, OctaveReference::C4};
inline constexpr std::array<OctaveSpread, 4> kAllOctaveSpreads{OctaveSpread::One, OctaveSpread::Three,
                                                               OctaveSpread::Five, OctaveSpread::All};
inline constexpr std::array<Nomenclature, 3> kAllNomenclatures{Nomenclature::Latin, Nomenclature::LatinMono,
                                                               Nomenclature::Anglo};

std::string_view keyName(Key key);
std::string_view modeName(Mode mode);
std::string_view degreeName(Degree degree);
std::string_view octaveReferenceName(OctaveReference reference);
// "1", "3", "5" or "all": the text form used in exercise results.
std::string_view octaveSpreadText(OctaveSpread spread);
// "latin", "latinMono", "anglo".
std::string_view nomenclatureName(Nomenclature nomenclature);

std::optional<Key> parseKey(std::string_view text);
std::optional<Mode> parseMode(std::string_view text);
std::optional<Degree> parseDegree(std::string_view text);
std::optional<OctaveReference> parseOctaveReference(std::string_view text);
// Accepts the numbers 1, 3 and 5; "all" is the only text form.
std::optional<OctaveSpread> octaveSpreadFromNumber(int number);
// The form of records and of the interface: the number 1, 3 or 5, or the text "all".
std::optional<OctaveSpread> octaveSpreadFromJson(const nlohmann::json& value);
std::optional<Nomenclature> parseNomenclature(std::string_view text);
// Where a nomenclature is given as text that may name none (an argument from the interface), any
// other text reads as "latin", the names shown wherever no nomenclature is known.
Nomenclature nomenclatureOrLatin(std::string_view text);

void to_json(WireJson& j, Key key);
void to_json(WireJson& j, Mode mode);
void to_json(WireJson& j, Degree degree);
void to_json(WireJson& j, OctaveReference reference);
void to_json(WireJson& j, OctaveSpread spread);  // 1, 3, 5 or "all"
void to_json(WireJson& j, Nomenclature nomenclature);

int keyPitchClass(Key key);
// Semitones above "Do" of the degree in the mode, alteration included ("HighDo" is 12).
int degreeSemitones(Degree degree, Mode mode = Mode::Major);
// Whole semitones by which the mode raises (+) or lowers (-) the degree.
int modeAlteration(Degree degree, Mode mode);
// Semitones above the tonic of the mode's reference chord, root first.
std::span<const int> chordVoicing(Mode mode);

int tonicMidi(Key key, OctaveReference reference = OctaveReference::C3);
int degreeMidi(Degree degree, Key key, Mode mode = Mode::Major, OctaveReference reference = OctaveReference::C3);
double midiToFrequency(int midi);
bool isDegreeExcluded(Degree degree, Mode mode);
std::vector<Degree> scaleUpTo(Mode mode, Degree degree);
// The stepwise path from the degree to the nearest tonic in the mode's scale, the degree first:
// "Re", "Mi" and "Fa" walk down to "Do", "Sol", "La" and "Si" up to "HighDo"; a tonic stays alone.
std::vector<Degree> resolutionToDo(Mode mode, Degree degree);
std::span<const int> octaveOffsets(OctaveSpread spread);

// `uniform` is one draw in [0, 1).
int randomOctaveOffset(OctaveSpread spread, double uniform);

// The notes an exercise plays stay between E1 (41 Hz, the lowest string of a bass) and C7: below and
// above them a loudspeaker or an ear gives little that can be named.
inline constexpr int kLowestPlayedMidi = 28;
inline constexpr int kHighestPlayedMidi = 96;
// The offsets of the spread at which every note an exercise on `target` may play lies within that
// range: from the tonic below the target (where the scale run and the interval start, and walks
// down end) to the target, or to the upper tonic a walk from "Sol", "La" or "Si" rises to. Never
// empty: 0 keeps every degree of every key and octave reference in range.
std::vector<int> playableOctaveOffsets(OctaveSpread spread, Degree target, Key key, Mode mode,
                                       OctaveReference reference);
// One of them, by one uniform draw in [0, 1).
int randomPlayableOctaveOffset(OctaveSpread spread, Degree target, Key key, Mode mode, OctaveReference reference,
                               double uniform);
std::optional<Degree> pickTargetDegree(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous,
                                       double uniform);
// What a target is drawn from: the notes the mode does not exclude, without the previous target
// while another remains.
std::vector<Degree> targetCandidates(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous);
// One of the twelve keys, never `previous`: a uniform choice among the other eleven.
Key pickKey(std::optional<Key> previous, double uniform);

std::string degreeLabel(Degree degree, Nomenclature nomenclature, Key key, Mode mode = Mode::Major);
// The degree of the major scale raised (+) or lowered (-) by `alteration` semitones.
std::string alteredDegreeLabel(Degree degree, int alteration, Nomenclature nomenclature, Key key);
std::string_view keyLabel(Key key, Nomenclature nomenclature);
std::string_view intervalNameKey(Degree degree, Mode mode);
// The text key of the mode's name ("chordModeMajor" …).
std::string_view modeTextKey(Mode mode);

// The degree's letter name in the key's spelled major scale, with the mode's alteration added:
// the "anglo" label as a letter and a count of sharps (+) or flats (-).
struct Spelling {
    char letter;
    int alter;
};
Spelling degreeSpelling(Degree degree, Key key, Mode mode = Mode::Major);

}  // namespace pimlow

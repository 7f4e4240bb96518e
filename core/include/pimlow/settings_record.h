// The Settings record kept in "ear-training-parameters": the key of the exercises and the sound
// and error-playback choices, loaded field by field with a default for anything invalid.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pimlow/pitch.h"
#include "pimlow/tone_plan.h"

namespace pimlow {

// "cadence" plays I–IV–V7–I of the mode's family (pimlow/cadence.h).
enum class ReferenceSound { Chord, Tonic, None, Cadence };
inline constexpr std::array<ReferenceSound, 4> kAllReferenceSounds{ReferenceSound::Chord, ReferenceSound::Tonic,
                                                                   ReferenceSound::None, ReferenceSound::Cadence};

std::string_view referenceSoundName(ReferenceSound sound);
std::optional<ReferenceSound> parseReferenceSound(std::string_view text);

// The fields of the record that the user chooses; the practice screen keeps only these.
struct TrainingParameters {
    Key key = Key::C;  // kept while the key is drawn at random, for when it no longer is
    Instrument instrument = Instrument::Guitar;
    double chordVolume = 1.5;
    ReferenceSound referenceSound = ReferenceSound::Chord;
    OctaveReference octaveReference = OctaveReference::C3;
    bool playbackScaleOnError = true;
    // The functional method: the note walks to Do after a right answer; weak degrees come up more
    // often; every exercise is in a new key.
    bool resolveToDo = false;
    bool focusOnWeakNotes = false;
    bool randomKey = false;
    // Notes per exercise, 1 to 5: from 2 on, each exercise is a melody (pimlow/melody.h).
    int notesPerExercise = 1;

    bool operator==(const TrainingParameters&) const = default;
};

// A volume factor the record keeps: any finite number greater than 0, whether or not the dialog
// offers it. Whatever else arrives leaves the volume as it was.
bool isChordVolume(double volume);
// From `kMinNotesPerExercise` to `kMaxNotesPerExercise`.
bool isNotesPerExercise(long long notes);

// The whole record adds the octaves and mode of the lesson and level current when it was saved.
struct SettingsRecord : TrainingParameters {
    OctaveSpread octaves = OctaveSpread::One;
    Mode mode = Mode::Major;

    bool operator==(const SettingsRecord&) const = default;
};

// `stored` is the entry's text, or none when nothing could be read.
SettingsRecord loadSettingsRecord(std::optional<std::string_view> stored);
// Members in the order key, instrument, chordVolume, referenceSound, octaveReference,
// playbackScaleOnError, mode, octaves, then resolveToDo, focusOnWeakNotes, randomKey, and
// notesPerExercise only when above 1, so that a record of single notes is the one older versions
// write; no white space. Older readers, which take the record field by field, keep every field they
// know; a record without notesPerExercise reads as 1.
std::string saveSettingsRecord(const SettingsRecord& record);

void to_json(WireJson& j, ReferenceSound sound);
// `notesPerExercise` only when above 1: one note is the exercise as it always was, field for field.
void to_json(WireJson& j, const TrainingParameters& parameters);
// The eight fields of the first records, `mode` and `octaves` last of them, then the newer ones, as
// the record is stored (`notesPerExercise` only when above 1, as in the parameters).
void to_json(WireJson& j, const SettingsRecord& record);

}  // namespace pimlow

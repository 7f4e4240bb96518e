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

enum class ReferenceSound { Chord, Tonic, None };
inline constexpr std::array<ReferenceSound, 3> kAllReferenceSounds{ReferenceSound::Chord, ReferenceSound::Tonic,
                                                                   ReferenceSound::None};

std::string_view referenceSoundName(ReferenceSound sound);
std::optional<ReferenceSound> parseReferenceSound(std::string_view text);

// The six fields of the record that the user chooses; the practice screen keeps only these.
struct TrainingParameters {
    Key key = Key::C;
    Instrument instrument = Instrument::Guitar;
    double chordVolume = 1.5;
    ReferenceSound referenceSound = ReferenceSound::Chord;
    OctaveReference octaveReference = OctaveReference::C3;
    bool playbackScaleOnError = true;

    bool operator==(const TrainingParameters&) const = default;
};

// A volume factor the record keeps: any finite number greater than 0, whether or not the dialog
// offers it. Whatever else arrives leaves the volume as it was.
bool isChordVolume(double volume);

// The whole record adds the octaves and mode of the lesson and level current when it was saved.
struct SettingsRecord : TrainingParameters {
    OctaveSpread octaves = OctaveSpread::One;
    Mode mode = Mode::Major;

    bool operator==(const SettingsRecord&) const = default;
};

// `stored` is the entry's text, or none when nothing could be read.
SettingsRecord loadSettingsRecord(std::optional<std::string_view> stored);
// Members in the order key, instrument, chordVolume, referenceSound, octaveReference,
// playbackScaleOnError, mode, octaves; no white space.
std::string saveSettingsRecord(const SettingsRecord& record);

void to_json(WireJson& j, ReferenceSound sound);
void to_json(WireJson& j, const TrainingParameters& parameters);
// The six training parameters followed by `mode` and `octaves`, as the record is stored.
void to_json(WireJson& j, const SettingsRecord& record);

}  // namespace pimlow

// The Settings record kept in "ear-training-parameters": the key of the exercises and the sound
// and error-playback choices, loaded field by field with a default for anything invalid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pimlow/pitch.h"
#include "pimlow/tone_plan.h"

namespace pimlow {

enum class ReferenceSound { Chord, Tonic, None };

std::string_view referenceSoundName(ReferenceSound sound);
std::optional<ReferenceSound> parseReferenceSound(std::string_view text);

struct SettingsRecord {
    OctaveSpread octaves = OctaveSpread::One;
    Key key = Key::C;
    Mode mode = Mode::Major;
    Instrument instrument = Instrument::Guitar;
    double chordVolume = 1.5;
    ReferenceSound referenceSound = ReferenceSound::Chord;
    OctaveReference octaveReference = OctaveReference::C3;
    bool playbackScaleOnError = true;

    bool operator==(const SettingsRecord&) const = default;
};

// `stored` is the entry's text, or none when nothing could be read.
SettingsRecord loadSettingsRecord(std::optional<std::string_view> stored);
// Members in the order key, instrument, chordVolume, referenceSound, octaveReference,
// playbackScaleOnError, mode, octaves; no white space.
std::string saveSettingsRecord(const SettingsRecord& record);

}  // namespace pimlow

// The interval of an exercise, tonic and target, as a MusicXML document for the staff.
#pragma once

#include <optional>
#include <string>

#include "pimlow/pitch.h"

namespace pimlow {

struct StaffPitch {
    char step;   // 'A' … 'G'
    int alter;   // sharps (+) or flats (-) on the step
    int octave;  // of the step's letter, so C flat 5 sounds as MIDI 71

    bool operator==(const StaffPitch&) const = default;
};

// Pitch classes without a step of their own are spelled as the degree of `key` and `mode` that
// sounds them, when both are given and such a degree exists; otherwise with the usual accidental
// (C#, Eb, F#, Ab, Bb).
StaffPitch midiToStaffPitch(int midi, std::optional<Key> key = std::nullopt, std::optional<Mode> mode = std::nullopt);

std::string buildIntervalScore(int refMidi, int targetMidi, std::optional<Key> key = std::nullopt,
                               std::optional<Mode> mode = std::nullopt);

// `{step, alter, octave}`, the step a one-letter text.
void to_json(WireJson& j, const StaffPitch& pitch);

}  // namespace pimlow

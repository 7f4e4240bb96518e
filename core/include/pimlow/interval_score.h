// The interval of an exercise, tonic and target, or the tonic and a melody, as a MusicXML document
// for the staff.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pimlow/pitch.h"

namespace pimlow {

struct StaffPitch {
    char step;   // 'A' … 'G'
    int alter;   // sharps (+) or flats (-) on the step
    int octave;  // of the step's letter, so C flat 5 sounds as MIDI 71

    bool operator==(const StaffPitch&) const = default;
};

// With `key` and `mode`, a degree of the mode is written on the letter of its degree in the key's
// spelled scale, with the accidentals that takes (F flat, C flat, B double flat, E sharp), so that
// the staff agrees with the interval's name. Any other pitch, or without both, takes its natural
// step or the usual accidental (C#, Eb, F#, Ab, Bb).
StaffPitch midiToStaffPitch(int midi, std::optional<Key> key = std::nullopt, std::optional<Mode> mode = std::nullopt);

std::string buildIntervalScore(int refMidi, int targetMidi, std::optional<Key> key = std::nullopt,
                               std::optional<Mode> mode = std::nullopt);

// A melody after its tonic, each note spelled in the key as above; the clef is written an octave
// down when any note is below middle C.
std::string buildMelodyScore(int tonicMidi, std::span<const int> melody, Key key, Mode mode);

// `{step, alter, octave}`, the step a one-letter text.
void to_json(WireJson& j, const StaffPitch& pitch);

}  // namespace pimlow

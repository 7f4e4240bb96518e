// Which scale degree a heard pitch names: the rule shared by a sung note and a MIDI key.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pimlow/pitch.h"

namespace pimlow {

// The degree of the mode whose pitch class the MIDI note has in the key, in any octave. The
// tonic is "Do", never "HighDo": no octave tells the upper tonic from the lower one, and the
// engine takes "Do" as right for both, as it does from either "Do" button and the key C. None for
// a pitch class outside the mode, or on a degree the mode excludes.
std::optional<Degree> degreeOfPitch(int midi, Key key, Mode mode);

// What the note answers in an exercise whose answerable degrees are `lessonDegrees` (the lesson's
// note set or the practice pool; "HighDo" stands for the tonic as well as "Do"): the degree to
// submit, or none when its pitch class is no degree of the lesson, which counts no attempt.
std::optional<Degree> answerForPitch(int midi, Key key, Mode mode, std::span<const Degree> lessonDegrees);

// The name of a heard pitch class in the key, as the note buttons name degrees: the mode's degree
// when it is one ("Mi♭" in minor), else the chromatic step as a lowered degree, or the raised
// fourth for the tritone ("Re♭", "Fa♯").
std::string pitchLabel(int midi, Key key, Mode mode, Nomenclature nomenclature);

// The one rule for what a MIDI keyboard plays: a note-on with a velocity (status 0x90 to 0x9F, any
// channel) gives its note number. Nothing else a keyboard sends answers: a note-off, a note-on of
// velocity 0 (a note-off too), controllers, pitch bends, clocks, a message cut short.
std::optional<int> midiNoteOn(std::span<const int> message);

}  // namespace pimlow

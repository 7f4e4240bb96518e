// Melodies: an exercise of two to five notes in a row, drawn so that they move like a tune (mostly
// steps, some leaps, few repeats) rather than jump at random, and the tones that play them.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "pimlow/exercise_result.h"
#include "pimlow/pitch.h"
#include "pimlow/tone_plan.h"
#include "pimlow/weak_notes.h"

namespace pimlow {

// "Notes per exercise": 1 is the single-note exercise, unchanged.
inline constexpr int kMinNotesPerExercise = 1;
inline constexpr int kMaxNotesPerExercise = kMaxMelodyNotes;

// The melody's rhythm on the audio clock: a note of 600 ms every 700 ms, so each is heard apart.
inline constexpr int kMelodyNoteMs = 600;
inline constexpr int kMelodyStepMs = 700;

struct MelodyNote {
    Degree degree;
    int octaveOffset;

    bool operator==(const MelodyNote&) const = default;
};

// How a melody moves from one note to the next. A step goes to the neighbouring note of the
// lesson's own notes, above or below (in lesson 1, Do to Mi is a step); a leap to any other note
// within an octave; a repeat stays.
enum class MelodyMove { Repeat, Step, Leap };

// What share of the moves each kind takes when all three are open. A kind that is closed (no third
// repeat, no neighbour) gives its share to the others in proportion.
inline constexpr double kMelodyStepShare = 0.7;
inline constexpr double kMelodyLeapShare = 0.2;
inline constexpr double kMelodyRepeatShare = 0.1;
// No note more than twice in a row; no leap larger than an octave.
inline constexpr int kMelodyMaxRepeats = 2;
inline constexpr int kMelodyMaxLeapSemitones = 12;

// Where a melody is drawn: the key and mode it is played in, and the lesson's notes and spread.
struct MelodySetting {
    std::span<const Degree> notes;
    Mode mode;
    OctaveSpread octaves;
    Key key;
    OctaveReference reference;
};

// Every note a melody of the setting may play, lowest first, one per pitch: each degree the mode
// does not exclude at each offset of the spread that keeps it playable (`playableOctaveOffsets`:
// between E1 and C7 with its tonic below and its walk to Do). Where "HighDo" of one octave is "Do"
// of the next, "Do" stands for the pitch.
std::vector<MelodyNote> melodyNotePool(const MelodySetting& setting);

// The kind of move from one note of the pool to another; none when they are over an octave apart
// or either is not in the pool.
std::optional<MelodyMove> melodyMove(std::span<const MelodyNote> pool, const MelodySetting& setting, MelodyNote from,
                                     MelodyNote to);

// A melody of `count` notes (at least one). The first note is any degree of the lesson, drawn like
// a target (two draws: its degree, among all of them, then its octave offset among the playable
// ones); every later note takes one draw among the notes within an octave of the one before, each
// weighted by its move's share divided among the notes of that move, no third repeat. With
// `tallies`, weak-note focus multiplies every note's weight by its degree's (`weakNoteWeight`).
// A pool of a single pitch can only repeat it. Empty when the lesson leaves no degree.
std::vector<MelodyNote> drawMelody(int count, const MelodySetting& setting, const DegreeTallies* tallies,
                                   const std::function<double()>& random);

// The MIDI number each note sounds at.
int melodyNoteMidi(MelodyNote note, Key key, Mode mode, OctaveReference reference);

// The melody's tones: each `kMelodyNoteMs` long, `kMelodyStepMs` apart from `t0` (seconds).
std::vector<TonePlan> planMelody(std::span<const MelodyNote> notes, Key key, Mode mode, Instrument instrument,
                                 OctaveReference reference, double t0 = 0);

void to_json(WireJson& j, const MelodyNote& note);

}  // namespace pimlow

// The engine's state. It never leaves the core: the screen sees only the view model.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pimlow/session_engine.h"

namespace pimlow {

// A delayed change of state. Sounds are never delayed here: they are handed over when they are
// scheduled, with their offset, so they start on the audio clock whatever the timers do.
struct PendingTimer {
    enum class Kind { TargetNote, CountdownTick, ResponseTimeout, ScaleNote };
    Kind kind;
    int exercise;
    double dueMs = 0;    // TargetNote: when the note sounds, on the wall clock
    int scaleIndex = 0;  // ScaleNote
};

// One place of a melody.
struct MelodyPlace {
    std::optional<Degree> answer;
    int attempts = 0;
    SlotState state = SlotState::Empty;
};

struct ExerciseState {
    int serial = 0;
    // What the exercise was played in: its chord and target note, its interval and its result,
    // and what a sung or played answer is judged in.
    Key key = Key::C;
    Mode mode = Mode::Major;
    bool keyDrawn = false;  // a random key: every sound of the exercise keeps it
    OctaveReference octaveReference = OctaveReference::C3;
    std::optional<Degree> target;
    int octaveOffset = 0;
    int attempts = 0;
    std::optional<double> noteStartMs;
    bool finished = false;
    bool incorrect = false;
    bool correct = false;
    bool timedOut = false;
    std::vector<Degree> scaleRun;
    int scaleStarted = 0;
    std::optional<int> secondsLeft;
    std::optional<TimerId> countdown;
    std::optional<TimerId> timeout;
    std::optional<int> pitchOutsideLesson;  // MIDI number
    // A melody: two notes or more, answered place by place; `target` and `octaveOffset` are its
    // first note's. Empty for a single note.
    std::vector<MelodyNote> melody;
    std::vector<MelodyPlace> places;
    std::size_t place = 0;  // the first place not yet passed

    bool isMelody() const { return melody.size() >= 2; }
};

// When one of the application's sounds is heard, on the wall clock.
struct OwnSound {
    double startMs;
    double endMs;
};

// What a note button or a letter key answers for a degree: "HighDo" is answered by "Do".
inline Degree answerFor(Degree degree) {
    return degree == Degree::HighDo ? Degree::Do : degree;
}

// The degree's letter name in C major, whatever the key and the nomenclature (upper case).
inline char shortcutLetter(Degree degree) {
    return degreeSpelling(degree, Key::C).letter;
}

struct SessionEngine::Model {
    SessionInputs inputs;
    RandomSource random;
    WallClock now;

    int level = 1;
    int lesson = 1;
    bool practice = false;
    TrainingParameters parameters;
    MasteredLessons mastered;
    bool started = false;
    int exercisesCompleted = 0;
    int totalAttempts = 0;
    Mistakes mistakes;
    int scoredCount = 0;
    bool sessionComplete = false;
    bool closed = false;
    std::optional<Degree> previousTarget;
    std::optional<Key> previousKey;
    ExerciseState exercise;
    // The user's success per degree: the server's over the last days, when asked for, and this
    // run's answers since.
    DegreeTallies fetchedTallies;
    DegreeTallies runTallies;

    int nextSerial = 1;
    TimerId nextTimer = 1;
    std::map<TimerId, PendingTimer> timers;
    std::vector<OwnSound> sounds;  // of every exercise: a scale run may still play in the next one
    // The pitch class of the last note the microphone began to hear while the application sounded.
    std::optional<int> heardUnderOwnSound;

    Mode mode() const { return modeForLevel(level); }
    OctaveSpread octaves() const { return lessonById(lesson).octaves; }
    const std::vector<Degree>& effectiveNotes() const {
        return practice ? inputs.practiceNotePool : lessonById(lesson).playableNotes;
    }
    std::optional<int> iterationsPerLevel() const {
        if (!inputs.loggedIn || !inputs.iterationsPerLevel || *inputs.iterationsPerLevel <= 0) return std::nullopt;
        return inputs.iterationsPerLevel;
    }
    std::optional<int> responseTimeSeconds() const {
        if (!inputs.loggedIn || !inputs.responseTimeSeconds || *inputs.responseTimeSeconds <= 0) return std::nullopt;
        return inputs.responseTimeSeconds;
    }
    RunState state() const {
        if (sessionComplete) return RunState::SessionComplete;
        if (!started) return RunState::Ready;
        return exercise.finished ? RunState::Finished : RunState::AwaitingAnswer;
    }
    // Answers count only once the target note has sounded, whatever gives them: a guess during the
    // reference sound answers a note nobody has heard yet.
    bool answering() const {
        return state() == RunState::AwaitingAnswer && exercise.target && exercise.noteStartMs.has_value();
    }
    // Whether the degree's note button is active (the button numbered 8 stands for "HighDo").
    bool isAnswerable(Degree degree) const;
};

}  // namespace pimlow

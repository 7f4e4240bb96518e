// The engine's state. It never leaves the core: the screen sees only the view model.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pimlow/session_engine.h"

namespace pimlow {

// A delayed action. Sounds carry what they play, captured when they were scheduled, because they
// sound even after their exercise has been replaced; state changes check `exercise` first.
struct PendingTimer {
    enum class Kind { TargetNote, CountdownTick, ResponseTimeout, ScaleNote, RetryReplay, IntervalNote };
    Kind kind;
    int exercise;
    std::vector<Degree> notes;
    Mode mode = Mode::Major;
    int octaveOffset = 0;
    int scaleIndex = 0;
};

struct ExerciseState {
    int serial = 0;
    std::optional<Degree> target;
    int octaveOffset = 0;
    int attempts = 0;
    std::optional<double> noteStartMs;
    bool finished = false;
    bool incorrect = false;
    bool correct = false;
    std::vector<Degree> scaleRun;
    int scaleStarted = 0;
    std::optional<int> secondsLeft;
    std::optional<TimerId> countdown;
    std::optional<TimerId> timeout;
};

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
    std::optional<Degree> previousTarget;
    ExerciseState exercise;

    int nextSerial = 1;
    TimerId nextTimer = 1;
    std::map<TimerId, PendingTimer> timers;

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
    // Whether the degree's note button is active (the button numbered 8 stands for "HighDo").
    bool isAnswerable(Degree degree) const;
};

}  // namespace pimlow

#include "pimlow/session_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

#include "pimlow/cadence.h"
#include "pimlow/pitch_degree.h"
#include "session/session_model.h"

namespace pimlow {
namespace {

using Model = SessionEngine::Model;
using Effects = std::vector<Effect>;
using Kind = PendingTimer::Kind;

constexpr int kChordLeadInMs = 1500;
constexpr int kSilentLeadInMs = 300;
constexpr int kCountdownTickMs = 1000;
constexpr int kScaleStepMs = 450;
constexpr int kRetryReplayMs = 500;
constexpr int kIntervalSecondMs = 700;
constexpr int kIntervalTogetherMs = 1600;
constexpr int kResolutionStepMs = 300;
// The microphone takes nothing while the application's own sound, or its echo in the room, may
// still be heard.
constexpr double kOwnSoundTailMs = 150;
constexpr double kMaxAudioLatencyMs = 1000;

TimerId startTimer(Model& m, Effects& out, int delayMs, PendingTimer timer) {
    TimerId id = m.nextTimer++;
    m.timers.emplace(id, std::move(timer));
    out.push_back(effect::StartTimer{id, delayMs});
    return id;
}

void cancelTimer(Model& m, Effects& out, std::optional<TimerId>& id) {
    if (!id) return;
    m.timers.erase(*id);
    out.push_back(effect::CancelTimer{*id});
    id.reset();
}

// Only the countdown and the time-out: every other delayed action sounds at its time.
void stopExerciseTimers(Model& m, Effects& out) {
    cancelTimer(m, out, m.exercise.countdown);
    cancelTimer(m, out, m.exercise.timeout);
}

// The exercise's own key when it drew one; otherwise the training parameter in force.
Key soundKey(const Model& m) {
    return m.exercise.keyDrawn ? m.exercise.key : m.parameters.key;
}

// Scheduled now, with the parameters in force now, to start `delayMs` from now on the audio clock.
void playNote(const Model& m, Effects& out, Degree degree, Mode mode, int octaveOffset, int delayMs = 0) {
    const TrainingParameters& p = m.parameters;
    out.push_back(effect::PlayNote{degree, soundKey(m), mode, octaveOffset, p.instrument, p.octaveReference, delayMs});
}

// A fresh exercise with its own serial, so that delayed actions of the one before stop acting.
void resetExercise(Model& m) {
    m.exercise = ExerciseState{};
    m.exercise.serial = m.nextSerial++;
}

void refreshMasteredLessons(Model& m, Effects& out) {
    if (!m.inputs.loggedIn) {
        m.mastered.clear();
        return;
    }
    out.push_back(effect::FetchResults{});
}

// The weights of weak notes start from the server's counts while signed in; this run's answers are
// added from the moment they are asked for, which the server counts from then on.
void fetchDegreeStats(Model& m, Effects& out) {
    if (!m.inputs.loggedIn || !m.parameters.focusOnWeakNotes) return;
    m.runTallies = DegreeTallies{};
    out.push_back(effect::FetchDegreeStats{kWeakNoteDays});
}

// Counted for the weights of weak notes in any case, posted while signed in.
void recordExerciseResult(Model& m, Effects& out, bool correct, bool timedOut) {
    if (!m.exercise.target) return;
    // Clamped to what the server accepts: a wall clock set back or a forgotten screen must not
    // cost the result.
    std::optional<int> responseTimeMs;
    if (m.exercise.noteStartMs) {
        auto elapsed = std::llround(m.now() - *m.exercise.noteStartMs);
        responseTimeMs = static_cast<int>(std::clamp<long long>(elapsed, 0, kMaxResponseTimeMs));
    }
    const int attempts = std::min(m.exercise.attempts, kMaxAttempts);
    ExerciseResult result{m.level,  m.lesson,       *m.exercise.target, correct,        timedOut,
                          attempts, responseTimeMs, m.octaves(),        m.exercise.key, m.exercise.mode};
    if (m.exercise.isMelody()) {
        int right = 0;
        for (std::size_t i = 0; i < m.exercise.melody.size(); ++i) {
            const MelodyPlace& place = m.exercise.places[i];
            const bool success = place.state == SlotState::Right && place.attempts == 1;
            result.notes.push_back(m.exercise.melody[i].degree);
            result.noteSuccesses.push_back(success);
            right += success ? 1 : 0;
        }
        result.correctNotes = right;
    }
    for (const NoteOutcome& outcome : noteOutcomes(result)) {
        m.runTallies.add(result.mode, outcome.degree, {1, outcome.success ? 1 : 0});
    }
    if (m.inputs.loggedIn) out.push_back(effect::PostResult{result});
}

void countMistake(Model& m, Degree target) {
    auto it = std::find_if(m.mistakes.begin(), m.mistakes.end(), [&](const auto& e) { return e.first == target; });
    if (it == m.mistakes.end()) {
        m.mistakes.emplace_back(target, 1);
    } else {
        ++it->second;
    }
}

void advanceScoredSession(Model& m, Effects& out) {
    auto length = m.iterationsPerLevel();
    if (!length) return;
    ++m.scoredCount;
    if (m.scoredCount >= *length) {
        m.sessionComplete = true;
        refreshMasteredLessons(m, out);
    }
}

// One draw, weighted towards the degrees the user misses when weak notes are the focus.
std::optional<Degree> drawTarget(Model& m, Mode mode) {
    if (!m.parameters.focusOnWeakNotes) return pickTargetDegree(m.effectiveNotes(), mode, m.previousTarget, m.random());
    DegreeTallies tallies = m.fetchedTallies;
    tallies += m.runTallies;
    return pickWeightedTargetDegree(m.effectiveNotes(), mode, m.previousTarget, tallies, m.random());
}

// Plays the reference sound and returns how long after it the target note comes.
int playReferenceSound(const Model& m, Effects& out) {
    const TrainingParameters& p = m.parameters;
    const Key key = m.exercise.key;
    const Mode mode = m.exercise.mode;
    switch (p.referenceSound) {
        case ReferenceSound::Chord:
            out.push_back(effect::PlayChord{key, mode, p.instrument, p.chordVolume, p.octaveReference});
            return kChordLeadInMs;
        case ReferenceSound::Tonic:
            out.push_back(effect::PlayTonic{key, p.instrument, p.chordVolume, p.octaveReference});
            return kChordLeadInMs;
        case ReferenceSound::Cadence:
            out.push_back(effect::PlayCadence{key, mode, p.instrument, p.chordVolume, p.octaveReference});
            return kCadenceLeadInMs;
        case ReferenceSound::None: break;
    }
    return kSilentLeadInMs;
}

// The melody's notes from `from` on, scheduled now to start `delayMs` from now.
void playMelody(const Model& m, Effects& out, std::size_t from, int delayMs) {
    const TrainingParameters& p = m.parameters;
    const auto& melody = m.exercise.melody;
    std::vector<MelodyNote> notes(melody.begin() + static_cast<std::ptrdiff_t>(std::min(from, melody.size())),
                                  melody.end());
    out.push_back(
        effect::PlayMelody{std::move(notes), soundKey(m), m.exercise.mode, p.instrument, p.octaveReference, delayMs});
}

// One note of the melody alone, in the melody's rhythm.
void playMelodyNote(const Model& m, Effects& out, MelodyNote note, int delayMs) {
    const TrainingParameters& p = m.parameters;
    out.push_back(effect::PlayMelody{{note}, soundKey(m), m.exercise.mode, p.instrument, p.octaveReference, delayMs});
}

// The time limit applies to the whole exercise: for a melody, once per note.
std::optional<int> exerciseSeconds(const Model& m) {
    const auto seconds = m.responseTimeSeconds();
    if (!seconds || !m.exercise.isMelody()) return seconds;
    return *seconds * static_cast<int>(m.exercise.melody.size());
}

// A melody draws its key first: which octaves each of its notes may take depends on it. Answers
// count from its last note's start, when the whole line has been heard.
void newMelody(Model& m, Effects& out) {
    stopExerciseTimers(m, out);
    const Mode mode = m.mode();
    const TrainingParameters& p = m.parameters;
    resetExercise(m);
    ExerciseState& ex = m.exercise;
    ex.mode = mode;
    ex.keyDrawn = p.randomKey;
    ex.key = p.randomKey ? pickKey(m.previousKey, m.random()) : p.key;
    m.previousKey = ex.key;
    ex.octaveReference = p.octaveReference;
    DegreeTallies tallies = m.fetchedTallies;
    tallies += m.runTallies;
    const MelodySetting setting{m.effectiveNotes(), mode, m.octaves(), ex.key, p.octaveReference};
    ex.melody = drawMelody(p.notesPerExercise, setting, p.focusOnWeakNotes ? &tallies : nullptr, m.random);
    m.previousTarget = ex.melody.empty() ? std::nullopt : std::optional<Degree>(ex.melody.back().degree);
    if (!ex.melody.empty()) {
        ex.target = ex.melody.front().degree;
        ex.octaveOffset = ex.melody.front().octaveOffset;
    }
    ex.places.assign(ex.melody.size(), MelodyPlace{});
    ex.secondsLeft = exerciseSeconds(m);

    const int leadIn = playReferenceSound(m, out);
    if (ex.melody.empty()) return;
    playMelody(m, out, 0, leadIn);
    const int lastNote = leadIn + static_cast<int>(ex.melody.size() - 1) * kMelodyStepMs;
    startTimer(m, out, lastNote, PendingTimer{Kind::TargetNote, ex.serial, m.now() + lastNote});
}

void newExercise(Model& m, Effects& out) {
    if (m.parameters.notesPerExercise > 1) return newMelody(m, out);
    stopExerciseTimers(m, out);
    const Mode mode = m.mode();
    std::optional<Degree> target = drawTarget(m, mode);
    m.previousTarget = target;
    resetExercise(m);
    m.exercise.target = target;
    m.exercise.secondsLeft = m.responseTimeSeconds();
    // Drawn before the key, as always; which offsets it chooses among depends on the key.
    const double offsetDraw = m.random();
    const TrainingParameters& p = m.parameters;
    m.exercise.mode = mode;
    m.exercise.keyDrawn = p.randomKey;
    m.exercise.key = p.randomKey ? pickKey(m.previousKey, m.random()) : p.key;
    m.previousKey = m.exercise.key;
    m.exercise.octaveReference = p.octaveReference;
    m.exercise.octaveOffset =
        target ? randomPlayableOctaveOffset(m.octaves(), *target, m.exercise.key, mode, p.octaveReference, offsetDraw)
               : randomOctaveOffset(m.octaves(), offsetDraw);

    const int leadIn = playReferenceSound(m, out);
    if (!target) return;
    playNote(m, out, *target, mode, m.exercise.octaveOffset, leadIn);
    startTimer(m, out, leadIn, PendingTimer{Kind::TargetNote, m.exercise.serial, m.now() + leadIn});
}

void finishExercise(Model& m, Effects& out, bool correct) {
    stopExerciseTimers(m, out);
    m.exercise.incorrect = !correct;
    m.exercise.correct = correct;
    m.exercise.finished = true;
}

// The answered note walks to the nearest Do on the audio clock; nothing waits for it.
void resolveToDo(const Model& m, Effects& out) {
    const std::vector<Degree> path = resolutionToDo(m.exercise.mode, *m.exercise.target);
    for (std::size_t i = 0; i < path.size(); ++i) {
        playNote(m, out, path[i], m.exercise.mode, m.exercise.octaveOffset, static_cast<int>(i) * kResolutionStepMs);
    }
}

// The last place is passed: the melody is right when every place was named right.
void finishMelody(Model& m, Effects& out) {
    const auto& places = m.exercise.places;
    const bool right =
        std::all_of(places.begin(), places.end(), [](const MelodyPlace& p) { return p.state == SlotState::Right; });
    finishExercise(m, out, right);
    if (right) ++m.exercisesCompleted;
    recordExerciseResult(m, out, right, false);
    advanceScoredSession(m, out);
    if (right && m.parameters.resolveToDo) {
        const MelodyNote last = m.exercise.melody.back();
        const std::vector<Degree> path = resolutionToDo(m.exercise.mode, last.degree);
        for (std::size_t i = 0; i < path.size(); ++i) {
            playNote(m, out, path[i], m.exercise.mode, last.octaveOffset, static_cast<int>(i) * kResolutionStepMs);
        }
    }
}

// Each answer names the first place not yet passed. A wrong one, with retry, leaves the place open
// and plays its note again; with the scale, the place is passed as missed and the melody is heard
// again from it.
void answerPlace(Model& m, Effects& out, Degree answer) {
    ExerciseState& ex = m.exercise;
    const std::size_t at = ex.place;
    MelodyPlace& place = ex.places[at];
    const MelodyNote note = ex.melody[at];
    ++place.attempts;
    place.answer = answer;
    if (answer == note.degree || answer == answerFor(note.degree)) {
        place.state = SlotState::Right;
        ex.incorrect = false;
        if (++ex.place == ex.melody.size()) finishMelody(m, out);
        return;
    }
    place.state = SlotState::Wrong;
    if (!m.parameters.playbackScaleOnError) {
        ex.incorrect = true;
        playMelodyNote(m, out, note, kRetryReplayMs);
        return;
    }
    countMistake(m, note.degree);
    playMelody(m, out, at, 0);
    if (++ex.place == ex.melody.size()) finishMelody(m, out);
}

void submitAnswer(Model& m, Effects& out, Degree answer) {
    if (!m.answering()) return;
    m.exercise.pitchOutsideLesson.reset();
    ++m.totalAttempts;
    ++m.exercise.attempts;
    if (m.exercise.isMelody()) return answerPlace(m, out, answer);
    const Degree target = *m.exercise.target;
    const Mode mode = m.mode();
    const int offset = m.exercise.octaveOffset;
    const bool correct = answer == target || answer == answerFor(target);

    if (correct) {
        finishExercise(m, out, true);
        ++m.exercisesCompleted;
        recordExerciseResult(m, out, true, false);
        advanceScoredSession(m, out);
        if (m.parameters.resolveToDo) resolveToDo(m, out);
    } else if (m.parameters.playbackScaleOnError) {
        finishExercise(m, out, false);
        recordExerciseResult(m, out, false, false);
        countMistake(m, target);
        advanceScoredSession(m, out);
        m.exercise.scaleRun = scaleUpTo(mode, target);
        const auto& run = m.exercise.scaleRun;
        // Every note is scheduled now; timers only grow the line of started notes.
        for (std::size_t i = 0; i < run.size(); ++i) {
            playNote(m, out, run[i], mode, offset, static_cast<int>(i) * kScaleStepMs);
        }
        m.exercise.scaleStarted = 1;
        for (std::size_t i = 1; i < run.size(); ++i) {
            startTimer(m, out, static_cast<int>(i) * kScaleStepMs,
                       PendingTimer{Kind::ScaleNote, m.exercise.serial, 0, static_cast<int>(i)});
        }
    } else {
        m.exercise.incorrect = true;
        playNote(m, out, target, mode, offset, kRetryReplayMs);
    }
}

// The letters of the degrees in C major, whatever the key and the nomenclature.
void keyPressed(Model& m, Effects& out, const std::string& character) {
    if (!m.answering() || character.size() != 1) return;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(character[0])));
    for (Degree degree : kAllDegrees) {
        if (shortcutLetter(degree) == c && m.isAnswerable(degree)) {
            submitAnswer(m, out, answerFor(degree));
            return;
        }
    }
}

// A sung or played note answers like the note button of its degree in the exercise's key; a
// pitch class the lesson does not ask is shown, and counts no attempt.
void answerPitch(Model& m, Effects& out, int midi) {
    if (!m.answering()) return;
    std::vector<Degree> asked;
    for (Degree degree : kAllDegrees) {
        if (m.isAnswerable(degree)) asked.push_back(degree);
    }
    if (const auto degree = answerForPitch(midi, m.exercise.key, m.mode(), asked)) {
        submitAnswer(m, out, *degree);
    } else {
        m.exercise.pitchOutsideLesson = midi;
    }
}

bool ownSoundHeard(const Model& m, double latencyMs) {
    const double now = m.now();
    const double latency = std::clamp(latencyMs, 0.0, kMaxAudioLatencyMs);
    return std::any_of(m.sounds.begin(), m.sounds.end(), [&](const OwnSound& sound) {
        return sound.startMs <= now && now <= sound.endMs + kOwnSoundTailMs + latency;
    });
}

// A note begun while the application sounds is dropped, but the user may be singing along: if
// it is still held, at a steady level, once the sound is over, it answers then. The listener
// reports a held note again while it goes on steadily; an echo of the application's own note fades
// and is never reported so.
void heardPitch(Model& m, Effects& out, const event::HeardPitch& heard) {
    const int pitchClass = ((heard.midi % 12) + 12) % 12;
    if (ownSoundHeard(m, heard.latencyMs)) {
        if (!heard.stillHeld) m.heardUnderOwnSound = pitchClass;
        return;
    }
    if (heard.stillHeld && m.heardUnderOwnSound != pitchClass) return;
    m.heardUnderOwnSound.reset();
    answerPitch(m, out, heard.midi);
}

// Every message a keyboard sends comes here; only a note-on answers.
void midiMessage(Model& m, Effects& out, const std::vector<int>& data) {
    if (const auto note = midiNoteOn(data)) answerPitch(m, out, *note);
}

// Every sound handed over is noted with the time it will be heard, so that the microphone can
// tell it from the user's voice.
void noteOwnSounds(Model& m, const Effects& out) {
    const double now = m.now();
    std::erase_if(m.sounds,
                  [&](const OwnSound& sound) { return sound.endMs + kOwnSoundTailMs + kMaxAudioLatencyMs < now; });
    auto add = [&](int delayMs, double seconds) {
        const double start = now + delayMs;
        m.sounds.push_back(OwnSound{start, start + (seconds + kStopMargin) * 1000});
    };
    for (const Effect& e : out) {
        if (const auto* note = std::get_if<effect::PlayNote>(&e)) add(note->delayMs, kNoteDuration);
        if (const auto* melody = std::get_if<effect::PlayMelody>(&e)) {
            for (std::size_t i = 0; i < melody->notes.size(); ++i) {
                add(melody->delayMs + static_cast<int>(i) * kMelodyStepMs, kMelodyNoteMs / 1000.0);
            }
        }
        if (std::holds_alternative<effect::PlayChord>(e)) add(0, kChordDuration);
        if (std::holds_alternative<effect::PlayTonic>(e)) add(0, kTonicDuration);
        if (std::holds_alternative<effect::PlayCadence>(e))
            add(0, ((kCadenceChordCount - 1) * kCadenceStepMs + kCadenceChordMs) / 1000.0);
    }
}

void timeOutExercise(Model& m, Effects& out) {
    stopExerciseTimers(m, out);
    m.exercise.finished = true;
    m.exercise.incorrect = false;
    m.exercise.timedOut = true;
    recordExerciseResult(m, out, false, true);
    if (m.exercise.isMelody()) {
        // Every place not yet named right was missed.
        for (std::size_t i = m.exercise.place; i < m.exercise.melody.size(); ++i) {
            countMistake(m, m.exercise.melody[i].degree);
        }
    } else if (m.exercise.target) {
        countMistake(m, *m.exercise.target);
    }
    advanceScoredSession(m, out);
}

void demonstrateInterval(Model& m, Effects& out) {
    if (m.state() != RunState::Finished || !m.exercise.incorrect || !m.exercise.target) return;
    const Degree target = *m.exercise.target;
    const Mode mode = m.mode();
    const int offset = m.exercise.octaveOffset;
    playNote(m, out, Degree::Do, mode, offset);
    // A melody follows its tonic whole.
    if (m.exercise.isMelody()) return playMelody(m, out, 0, kIntervalSecondMs);
    playNote(m, out, target, mode, offset, kIntervalSecondMs);
    playNote(m, out, Degree::Do, mode, offset, kIntervalTogetherMs);
    playNote(m, out, target, mode, offset, kIntervalTogetherMs);
}

void selectLesson(Model& m, Effects& out, int level, int lesson) {
    if (m.state() == RunState::SessionComplete) return;
    if (level < 1 || level > kLevelCount || lesson < 1 || lesson > kLessonCount) return;
    if (level == m.level && lesson == m.lesson && !m.started) return;
    stopExerciseTimers(m, out);
    m.level = level;
    m.lesson = lesson;
    out.push_back(effect::Store{kPositionStorageKey, saveCurriculumPosition({level, lesson})});
    m.started = false;
    resetExercise(m);
    m.exercisesCompleted = 0;
    m.totalAttempts = 0;
    m.scoredCount = 0;
    m.mistakes.clear();
    m.sessionComplete = false;
    m.practice = false;
    out.push_back(effect::ClearPracticeNotePool{});
    m.previousTarget.reset();
}

SettingsRecord settingsRecordOf(const Model& m) {
    SettingsRecord record;
    static_cast<TrainingParameters&>(record) = m.parameters;
    record.octaves = m.octaves();
    record.mode = m.mode();
    return record;
}

void changeTrainingParameters(Model& m, Effects& out, const TrainingParametersChange& change) {
    TrainingParameters& p = m.parameters;
    const bool focusWasOn = p.focusOnWeakNotes;
    if (change.key) p.key = *change.key;
    if (change.instrument) p.instrument = *change.instrument;
    if (change.chordVolume && isChordVolume(*change.chordVolume)) p.chordVolume = *change.chordVolume;
    if (change.referenceSound) p.referenceSound = *change.referenceSound;
    if (change.octaveReference) p.octaveReference = *change.octaveReference;
    if (change.playbackScaleOnError) p.playbackScaleOnError = *change.playbackScaleOnError;
    if (change.resolveToDo) p.resolveToDo = *change.resolveToDo;
    if (change.focusOnWeakNotes) p.focusOnWeakNotes = *change.focusOnWeakNotes;
    if (change.randomKey) p.randomKey = *change.randomKey;
    if (change.notesPerExercise && isNotesPerExercise(*change.notesPerExercise)) {
        p.notesPerExercise = *change.notesPerExercise;
    }
    out.push_back(effect::Store{kParametersStorageKey, saveSettingsRecord(settingsRecordOf(m))});
    if (!focusWasOn) fetchDegreeStats(m, out);
}

void finishPractice(Model& m, Effects& out) {
    const RunState state = m.state();
    if (state != RunState::Finished && state != RunState::SessionComplete) return;
    stopExerciseTimers(m, out);
    out.push_back(effect::Complete{
        SessionTotals{m.exercisesCompleted, m.totalAttempts, settingsRecordOf(m), m.mistakes, m.practice}});
}

void timerFired(Model& m, Effects& out, TimerId id) {
    auto it = m.timers.find(id);
    if (it == m.timers.end()) return;
    const PendingTimer timer = std::move(it->second);
    m.timers.erase(it);
    ExerciseState& ex = m.exercise;
    const bool current = timer.exercise == ex.serial;

    switch (timer.kind) {
        case Kind::TargetNote: {
            // The note itself was scheduled with the reference sound; this only starts the clock.
            if (!current) return;
            ex.noteStartMs = timer.dueMs;
            auto seconds = exerciseSeconds(m);
            if (ex.finished || !seconds) return;
            // A timer held up by a busy page must not shorten or lengthen the time to answer.
            const int late =
                static_cast<int>(std::clamp<double>(std::round(m.now() - timer.dueMs), 0, *seconds * 1000));
            ex.secondsLeft = *seconds;
            ex.countdown =
                startTimer(m, out, std::max(0, kCountdownTickMs - late), PendingTimer{Kind::CountdownTick, ex.serial});
            ex.timeout = startTimer(m, out, *seconds * 1000 - late, PendingTimer{Kind::ResponseTimeout, ex.serial});
            return;
        }
        case Kind::CountdownTick:
            if (!current || ex.countdown != id) return;
            ex.countdown.reset();
            if (ex.secondsLeft && *ex.secondsLeft > 0) --*ex.secondsLeft;
            if (ex.secondsLeft && *ex.secondsLeft > 0) {
                ex.countdown = startTimer(m, out, kCountdownTickMs, PendingTimer{Kind::CountdownTick, ex.serial});
            }
            return;
        case Kind::ResponseTimeout:
            if (!current || ex.timeout != id) return;
            ex.timeout.reset();
            if (!ex.finished) timeOutExercise(m, out);
            return;
        case Kind::ScaleNote:
            if (current) ex.scaleStarted = std::max(ex.scaleStarted, timer.scaleIndex + 1);
            return;
    }
}

// Timers of a closed screen act on nothing: all of them stop, and the engine takes no more events.
void close(Model& m, Effects& out) {
    for (const auto& entry : m.timers) out.push_back(effect::CancelTimer{entry.first});
    m.timers.clear();
    m.exercise.countdown.reset();
    m.exercise.timeout.reset();
    m.closed = true;
}

void resultsArrived(Model& m, const ReceivedSummary& summary) {
    if (m.inputs.loggedIn) m.mastered = masteredLessonsFromSummary(summary);
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

bool SessionEngine::Model::isAnswerable(Degree degree) const {
    if (!started || isDegreeExcluded(degree, mode())) return false;
    const auto& notes = effectiveNotes();
    return std::find(notes.begin(), notes.end(), degree) != notes.end();
}

SessionEngine::SessionEngine(SessionInputs inputs, std::optional<std::string_view> storedParameters,
                             std::optional<std::string_view> storedPosition, RandomSource random, WallClock now)
    : model_(std::make_unique<Model>()) {
    Model& m = *model_;
    m.inputs = std::move(inputs);
    m.random = std::move(random);
    m.now = std::move(now);
    const CurriculumPosition position = loadCurriculumPosition(storedPosition, m.inputs.initialLevel);
    m.level = position.level;
    m.lesson = position.lesson;
    m.practice = !m.inputs.practiceNotePool.empty();
    const SettingsRecord record = loadSettingsRecord(storedParameters);
    m.parameters = record;  // mode and octaves come from the current level and lesson instead
    resetExercise(m);
}

SessionEngine::~SessionEngine() = default;
SessionEngine::SessionEngine(SessionEngine&&) noexcept = default;
SessionEngine& SessionEngine::operator=(SessionEngine&&) noexcept = default;

std::vector<Effect> SessionEngine::update(const Event& event) {
    Model& m = *model_;
    Effects out;
    if (m.closed) return out;
    std::visit(Overloaded{
                   [&](const event::Created&) {
                       refreshMasteredLessons(m, out);
                       fetchDegreeStats(m, out);
                   },
                   [&](const event::StartPractice&) {
                       if (m.state() != RunState::Ready) return;
                       m.started = true;
                       newExercise(m, out);
                   },
                   [&](const event::NewExercise&) {
                       if (m.state() == RunState::Finished) newExercise(m, out);
                   },
                   [&](const event::SubmitAnswer& e) { submitAnswer(m, out, e.degree); },
                   [&](const event::KeyPressed& e) { keyPressed(m, out, e.character); },
                   [&](const event::HeardPitch& e) { heardPitch(m, out, e); },
                   [&](const event::MidiMessage& e) { midiMessage(m, out, e.data); },
                   [&](const event::RevealAnswer&) {
                       if (m.state() != RunState::AwaitingAnswer) return;
                       stopExerciseTimers(m, out);
                       m.exercise.finished = true;
                       m.exercise.incorrect = false;
                   },
                   [&](const event::ReplayTarget&) {
                       if (m.state() != RunState::AwaitingAnswer || !m.exercise.target) return;
                       if (m.exercise.isMelody()) return playMelody(m, out, 0, 0);
                       playNote(m, out, *m.exercise.target, m.mode(), m.exercise.octaveOffset);
                   },
                   [&](const event::DemonstrateInterval&) { demonstrateInterval(m, out); },
                   [&](const event::SelectLesson& e) { selectLesson(m, out, e.level, e.lesson); },
                   [&](const event::ChangeTrainingParameters& e) { changeTrainingParameters(m, out, e.parameters); },
                   [&](const event::FinishPractice&) { finishPractice(m, out); },
                   [&](const event::Closed&) { close(m, out); },
                   [&](const event::TimerFired& e) { timerFired(m, out, e.id); },
                   [&](const event::ResultsArrived& e) { resultsArrived(m, e.summary); },
                   [&](const event::ResultsFailed&) {},
                   [&](const event::DegreeStatsArrived& e) {
                       if (m.inputs.loggedIn) m.fetchedTallies = e.tallies;
                   },
               },
               event);
    noteOwnSounds(m, out);
    return out;
}

}  // namespace pimlow

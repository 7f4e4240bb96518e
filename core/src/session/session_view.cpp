// What the practice screen draws, derived from the model on every call.
#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "pimlow/pitch_degree.h"
#include "pimlow/session_engine.h"
#include "records/names.h"
#include "session/session_model.h"

namespace pimlow {
namespace {

// The wire names of the run states, which runStateName looks up through detail::nameOf. Their
// order follows the RunState enumerators, so a state added to the enum needs its name added here,
// in the same place.
constexpr std::array<std::string_view, 4> kRunStateNames{"ready", "awaitingAnswer", "finished", "sessionComplete"};
constexpr std::array<std::string_view, 3> kSlotStateNames{"empty", "right", "wrong"};

// This is a linear search. It is used to skip repeats while keeping the order in which degrees are
// first seen; the lists are never longer than the set of degrees.
bool contains(const std::vector<Degree>& list, Degree d) {
    return std::find(list.begin(), list.end(), d) != list.end();
}

}  // namespace

// Gives the "state" member of the view's JSON.
std::string_view runStateName(RunState state) {
    return detail::nameOf(kRunStateNames, state);
}

// Gives each melody slot's "state" member on the wire.
std::string_view slotStateName(SlotState state) {
    return detail::nameOf(kSlotStateNames, state);
}

namespace {

// The slots as answered so far; once the melody is finished every place shows its degree, and the
// staff draws the tonic and the melody.
MelodyView melodyView(const ExerciseState& ex, Nomenclature nomenclature, bool answering) {
    // Melody labels use the key and mode the exercise was played in, not the key the header shows.
    auto labelled = [&](Degree d) { return LabelledDegree{d, degreeLabel(d, nomenclature, ex.key, ex.mode)}; };
    MelodyView v;
    // The loop walks the melody and reads places[i] at the same index, so places must be at least
    // as long as melody.
    for (std::size_t i = 0; i < ex.melody.size(); ++i) {
        const MelodyPlace& place = ex.places[i];
        MelodySlot slot{place.state, std::nullopt, std::nullopt};
        if (place.answer) slot.answer = labelled(*place.answer);
        // A place's solution shows once it is passed or the melody is finished. For example, with
        // place == 2 during answering, slots 0 and 1 carry their solutions and slot 2 onwards
        // carries none.
        if (ex.finished || i < ex.place) slot.solution = labelled(ex.melody[i].degree);
        v.slots.push_back(std::move(slot));
    }
    // The current place is reported only while answers count and it is within the melody.
    // Otherwise it stays empty and no slot is marked current.
    if (answering && ex.place < ex.melody.size()) v.place = static_cast<int>(ex.place);
    if (ex.finished) {
        // The tonic in the octave the melody starts in, so that the staff shows where it lies.
        const MelodyNote tonic{Degree::Do, ex.melody.front().octaveOffset};
        // The staff exists only after the melody is finished, so its notes never give the answer
        // away early.
        MelodyStaffView staff{ex.key,
                              ex.mode,
                              melodyNoteMidi(tonic, ex.key, ex.mode, ex.octaveReference),
                              labelled(Degree::Do).label,
                              {}};
        // Each note's MIDI number comes from the exercise's key, mode and octave reference, like
        // the tonic's, so the two line up on the staff.
        for (const MelodyNote& note : ex.melody) {
            staff.notes.push_back(MelodyNoteView{note.degree, labelled(note.degree).label,
                                                 melodyNoteMidi(note, ex.key, ex.mode, ex.octaveReference),
                                                 std::string(intervalNameKey(note.degree, ex.mode))});
        }
        v.staff = std::move(staff);
    }
    return v;
}

}  // namespace

// Builds the whole screen afresh from the model on each call and changes nothing in it, so it can
// be called as often as the screen needs.
SessionView SessionEngine::view() const {
    const Model& m = *model_;
    const ExerciseState& ex = m.exercise;
    const RunState state = m.state();
    const Mode mode = m.mode();
    // A drawn key is shown as drawn. A fixed key is shown as set. When a key is random but not yet
    // drawn, no key is shown and the key label is empty.
    std::optional<Key> shownKey;
    if (ex.keyDrawn) {
        shownKey = ex.key;
    } else if (!m.parameters.randomKey) {
        shownKey = m.parameters.key;
    }
    // With no key shown, labels still need one, so they fall back to the key set in the
    // parameters.
    const Key key = shownKey.value_or(m.parameters.key);
    const Nomenclature nomenclature = m.inputs.noteNomenclature;
    auto labelled = [&](Degree d) { return LabelledDegree{d, degreeLabel(d, nomenclature, key, mode)}; };

    SessionView v{};
    v.state = state;
    v.loggedIn = m.inputs.loggedIn;
    v.noteNomenclature = nomenclature;
    v.level = m.level;
    v.lesson = m.lesson;
    v.mode = mode;
    v.octaves = m.octaves();
    v.key = shownKey;
    v.keyLabel = shownKey ? std::string(keyLabel(*shownKey, nomenclature)) : std::string();
    v.trainingParameters = m.parameters;
    v.masteredLessons = m.mastered;
    v.isPracticeSession = m.practice;
    // The practice banner lists the pool's degrees once each, in pool order. For example, a pool
    // of Re, Mi, Re gives a banner of Re, Mi.
    if (m.practice) {
        std::vector<Degree> seen;
        for (Degree d : m.inputs.practiceNotePool) {
            if (contains(seen, d)) continue;
            seen.push_back(d);
            v.practiceBanner.push_back(labelled(d));
        }
    }

    v.iterationsPerLevel = m.iterationsPerLevel();
    const auto responseTime = m.responseTimeSeconds();
    // The status row needs a started run that is not complete, and at least one of the two limits.
    // Both limits read as absent unless the user is logged in and the value is positive.
    v.showStatusRow = m.started && state != RunState::SessionComplete && (v.iterationsPerLevel || responseTime);
    v.scoredCount = m.scoredCount;
    // The countdown shows only while an exercise is running with a response time. Once the
    // exercise is finished, secondsLeft is left empty.
    if (responseTime && m.started && !ex.finished) v.secondsLeft = ex.secondsLeft;

    v.incorrectMark = ex.incorrect;
    v.correctMark = ex.correct;
    // A wrong answer shows the retry message while the exercise runs and the scale block once it
    // is finished. The two never show together.
    v.showRetryMessage = ex.incorrect && !ex.finished;
    v.showScaleBlock = ex.incorrect && ex.finished;
    v.timedOut = ex.timedOut;
    // A single note's solution is shown only when it was not answered right, whether it was missed
    // or timed out. A melody shows its solutions in its slots instead.
    if (ex.finished && ex.target && !ex.correct && !ex.isMelody()) v.solution = labelled(*ex.target);
    // A pitch outside the lesson is reported only while an answer is awaited, so it does not stay
    // after the exercise ends.
    if (ex.pitchOutsideLesson && state == RunState::AwaitingAnswer) {
        v.pitchOutsideLesson = pitchLabel(*ex.pitchOutsideLesson, ex.key, mode, nomenclature);
    }
    // The loop is bounded by both scaleStarted and the run's length, so a count beyond the run
    // cannot read past its end.
    for (int i = 0; i < ex.scaleStarted && i < static_cast<int>(ex.scaleRun.size()); ++i) {
        v.scaleRunStarted.push_back(labelled(ex.scaleRun[static_cast<std::size_t>(i)]));
    }
    // The interval panel is shown for a finished single note. It gives the tonic and the target in
    // the exercise's key, whatever the header shows.
    if (ex.finished && ex.target && !ex.isMelody()) {
        v.interval = IntervalView{std::string(intervalNameKey(*ex.target, mode)),
                                  degreeMidi(Degree::Do, ex.key, mode, ex.octaveReference),
                                  degreeMidi(*ex.target, ex.key, mode, ex.octaveReference),
                                  ex.key,
                                  mode,
                                  degreeLabel(Degree::Do, nomenclature, ex.key, mode),
                                  degreeLabel(*ex.target, nomenclature, ex.key, mode)};
    }

    // Buttons are numbered from 1 in kAllDegrees order. The HighDo button answers Do through
    // answerFor but keeps its own degree, so the solution mark falls on the button whose degree is
    // the target itself.
    for (std::size_t i = 0; i < kAllDegrees.size(); ++i) {
        const Degree degree = kAllDegrees[i];
        const Degree note = answerFor(degree);
        const bool active = m.isAnswerable(degree);
        v.noteButtons.push_back(NoteButton{static_cast<int>(i) + 1, note, degree, labelled(note).label, active,
                                           active && m.answering(), v.solution && degree == v.solution->degree});
    }

    // Shortcuts follow the lesson's or the practice pool's notes. Degrees excluded in the current
    // mode and repeats are skipped, so each letter appears once.
    std::vector<Degree> listed;
    for (Degree d : m.effectiveNotes()) {
        if (isDegreeExcluded(d, mode) || contains(listed, d)) continue;
        listed.push_back(d);
        v.shortcuts.push_back(Shortcut{shortcutLetter(d), d, labelled(d).label});
    }

    // The melody view is built only once the run has started and the exercise has at least two
    // notes.
    if (ex.isMelody() && m.started) v.melody = melodyView(ex, nomenclature, m.answering());

    v.exercisesCompleted = m.exercisesCompleted;
    v.totalAttempts = m.totalAttempts;
    // The summary exists only in the complete state. It takes exercisesCompleted as its correct
    // count.
    if (state == RunState::SessionComplete) {
        v.sessionSummary = SessionSummaryView{m.scoredCount, m.level, m.lesson, m.exercisesCompleted, m.totalAttempts};
    }
    return v;
}

}  // namespace pimlow

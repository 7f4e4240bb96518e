// The exercise session engine behind the practice screen, as a functional core: events in,
// effects out as plain values, and a view model the screen draws. Randomness and the wall clock
// are injected so that a whole run can be replayed without a window, a timer or a sound card.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "pimlow/exercise_result.h"
#include "pimlow/melody.h"
#include "pimlow/pitch.h"
#include "pimlow/results_summary.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"
#include "pimlow/weak_notes.h"

namespace pimlow {

// Fixed for the life of the practice screen.
struct SessionInputs {
    bool loggedIn = false;
    int initialLevel = 1;
    // Zero or none: no scored session / no time limit. Both are ignored while signed out.
    std::optional<int> iterationsPerLevel;
    std::optional<int> responseTimeSeconds;
    Nomenclature noteNomenclature = Nomenclature::Latin;
    std::vector<Degree> practiceNotePool;
};

// What the training parameters dialog hands over; a field left out keeps its value.
struct TrainingParametersChange {
    std::optional<Key> key;
    std::optional<Instrument> instrument;
    std::optional<double> chordVolume;
    std::optional<ReferenceSound> referenceSound;
    std::optional<OctaveReference> octaveReference;
    std::optional<bool> playbackScaleOnError;
    std::optional<bool> resolveToDo;
    std::optional<bool> focusOnWeakNotes;
    std::optional<bool> randomKey;
    // 1 to 5, from the next exercise on; anything else leaves it as it was.
    std::optional<int> notesPerExercise = std::nullopt;
};

using TimerId = int;

// ---- Events

namespace event {
struct Created {};
struct StartPractice {};
struct NewExercise {};
struct SubmitAnswer {
    Degree degree;
};
// A key press of the window; only the character counts ("c" answers "Do", and so on).
struct KeyPressed {
    std::string character;
};
// A note the microphone heard held (`HeldNoteListener`). `latencyMs` is how long the audio path
// takes from the loudspeaker to the listener: the application's own sound is heard that much later.
// `stillHeld`: the listener's later report of a note it already reported, held on at a steady level.
struct HeardPitch {
    int midi;
    double latencyMs = 0;
    bool stillHeld = false;
};
// A message of a MIDI keyboard, as its bytes; only a note-on counts.
struct MidiMessage {
    std::vector<int> data;
};
struct RevealAnswer {};
struct ReplayTarget {};
struct DemonstrateInterval {};
struct SelectLesson {
    int level;
    int lesson;
};
struct ChangeTrainingParameters {
    TrainingParametersChange parameters;
};
struct FinishPractice {};
// The practice screen went away: every timer stops and no later event acts; sounds already
// scheduled still play.
struct Closed {};
struct TimerFired {
    TimerId id;
};
struct ResultsArrived {
    ReceivedSummary summary;
};
struct ResultsFailed {};
// The per-degree counts of GET "/api/results/stats" over the days the engine asked for.
struct DegreeStatsArrived {
    DegreeTallies tallies;
};
}  // namespace event

using Event = std::variant<event::Created, event::StartPractice, event::NewExercise, event::SubmitAnswer,
                           event::KeyPressed, event::HeardPitch, event::MidiMessage, event::RevealAnswer,
                           event::ReplayTarget, event::DemonstrateInterval, event::SelectLesson,
                           event::ChangeTrainingParameters, event::FinishPractice, event::Closed, event::TimerFired,
                           event::ResultsArrived, event::ResultsFailed, event::DegreeStatsArrived>;

// ---- Effects

using Mistakes = std::vector<std::pair<Degree, int>>;  // in order of first miss

// The run's totals, handed to the application frame when the user leaves the screen.
struct SessionTotals {
    int exercises;
    int attempts;
    SettingsRecord trainingParameters;  // with the run's mode and the lesson's octaves
    Mistakes mistakes;
    bool isPracticeSession;

    bool operator==(const SessionTotals&) const = default;
};

namespace effect {
struct PlayChord {
    Key key;
    Mode mode;
    Instrument instrument;
    double volume;
    OctaveReference octaveReference;
    bool operator==(const PlayChord&) const = default;
};
struct PlayTonic {
    Key key;
    Instrument instrument;
    double volume;
    OctaveReference octaveReference;
    bool operator==(const PlayTonic&) const = default;
};
// The four chords of pimlow/cadence.h, from the moment the effect is handed over.
struct PlayCadence {
    Key key;
    Mode mode;
    Instrument instrument;
    double volume;
    OctaveReference octaveReference;
    bool operator==(const PlayCadence&) const = default;
};
struct PlayNote {
    Degree degree;
    Key key;
    Mode mode;
    int octaveOffset;
    Instrument instrument;
    OctaveReference octaveReference;
    // From the moment the effect is handed over; the web side starts it on the audio clock.
    int delayMs = 0;
    bool operator==(const PlayNote&) const = default;
};
// A melody's notes, `kMelodyNoteMs` long and `kMelodyStepMs` apart (`planMelody`), the first
// `delayMs` after the effect is handed over, on the audio clock.
struct PlayMelody {
    std::vector<MelodyNote> notes;
    Key key;
    Mode mode;
    Instrument instrument;
    OctaveReference octaveReference;
    int delayMs = 0;
    bool operator==(const PlayMelody&) const = default;
};
struct StartTimer {
    TimerId id;
    int delayMs;
    bool operator==(const StartTimer&) const = default;
};
struct CancelTimer {
    TimerId id;
    bool operator==(const CancelTimer&) const = default;
};
struct PostResult {
    ExerciseResult result;
    bool operator==(const PostResult&) const = default;
};
struct FetchResults {
    bool operator==(const FetchResults&) const = default;
};
// GET "/api/results/stats" over the last `days` days; its body comes back as DegreeStatsArrived.
struct FetchDegreeStats {
    int days;
    bool operator==(const FetchDegreeStats&) const = default;
};
// A write to the window's key-value storage.
struct Store {
    std::string key;
    std::string text;
    bool operator==(const Store&) const = default;
};
struct ClearPracticeNotePool {
    bool operator==(const ClearPracticeNotePool&) const = default;
};
struct Complete {
    SessionTotals totals;
    bool operator==(const Complete&) const = default;
};
}  // namespace effect

using Effect =
    std::variant<effect::PlayChord, effect::PlayTonic, effect::PlayNote, effect::StartTimer, effect::CancelTimer,
                 effect::PostResult, effect::FetchResults, effect::Store, effect::ClearPracticeNotePool,
                 effect::Complete, effect::PlayCadence, effect::FetchDegreeStats, effect::PlayMelody>;

// The window's key-value storage entries the engine reads and writes.
inline constexpr const char* kParametersStorageKey = "ear-training-parameters";
inline constexpr const char* kPositionStorageKey = "ear-training-level-lesson";

// ---- View model

enum class RunState { Ready, AwaitingAnswer, Finished, SessionComplete };
std::string_view runStateName(RunState state);

struct LabelledDegree {
    Degree degree;
    std::string label;
    bool operator==(const LabelledDegree&) const = default;
};

struct NoteButton {
    int number;     // 1 … 8
    Degree note;    // what the button answers: "Do" for 1 and 8
    Degree degree;  // what it stands for: "HighDo" for 8
    std::string label;
    bool active;
    // Active, awaiting an answer, and the target has sounded.
    bool enabled;
    // It stands for the degree the exercise asked, which the screen shows (see `solution`).
    bool solution = false;
    bool operator==(const NoteButton&) const = default;
};

struct Shortcut {
    char letter;  // upper case
    Degree degree;
    std::string label;
    bool operator==(const Shortcut&) const = default;
};

// In the key, mode and octave reference the exercise was played in.
struct IntervalView {
    std::string nameKey;
    int refMidi;
    int targetMidi;
    Key key;
    Mode mode;
    // The two notes named as the note buttons name them, for the staff's text alternative.
    std::string refLabel;
    std::string targetLabel;
    bool operator==(const IntervalView&) const = default;
};

// One place of a melody, as the row of slots above the note buttons shows it.
enum class SlotState {
    Empty,  // nothing named yet
    Right,  // named right (at once or after retries)
    Wrong,  // the last answer was wrong: with retry the place is still open, with the scale it is passed
};
std::string_view slotStateName(SlotState state);

struct MelodySlot {
    SlotState state;
    std::optional<LabelledDegree> answer;  // the degree last named here
    // The degree the place asked, once known: named right, passed with the scale, or the melody
    // finished (revealed, timed out).
    std::optional<LabelledDegree> solution;
    bool operator==(const MelodySlot&) const = default;
};

// A note of a finished melody for the staff and the line that names its degrees.
struct MelodyNoteView {
    Degree degree;
    std::string label;
    int midi;
    std::string nameKey;  // the interval from Do, as `intervalNameKey`
    bool operator==(const MelodyNoteView&) const = default;
};

// In the key, mode and octave reference the melody was played in, for the staff
// (`buildMelodyScore`): the tonic, in the octave of the melody's first note, then the notes in
// order as they sounded, each spelled in the key.
struct MelodyStaffView {
    Key key;
    Mode mode;
    int tonicMidi;
    std::string tonicLabel;
    std::vector<MelodyNoteView> notes;
    bool operator==(const MelodyStaffView&) const = default;
};

// The exercise is a melody (two notes or more).
struct MelodyView {
    std::vector<MelodySlot> slots;
    std::optional<int> place;              // the place an answer names now, while the melody is answered
    std::optional<MelodyStaffView> staff;  // once finished
    bool operator==(const MelodyView&) const = default;
};

struct SessionSummaryView {
    int count;
    int level;
    int lesson;
    int correct;
    int attempts;
    bool operator==(const SessionSummaryView&) const = default;
};

struct SessionView {
    RunState state;
    bool loggedIn;
    Nomenclature noteNomenclature;
    int level;
    int lesson;
    Mode mode;
    OctaveSpread octaves;
    // The key the exercise plays in, for the parameter line and the names of the degrees: the
    // training parameter, or the one drawn for the exercise; none while the key is drawn at random
    // and no exercise has drawn one yet.
    std::optional<Key> key;
    std::string keyLabel;  // "" when there is no key
    TrainingParameters trainingParameters;
    MasteredLessons masteredLessons;
    bool isPracticeSession;
    std::vector<LabelledDegree> practiceBanner;  // distinct pool degrees; empty outside practice mode
    // Status row: shown when started, signed in and a length or a response time is set.
    bool showStatusRow;
    std::optional<int> iterationsPerLevel;
    int scoredCount;
    std::optional<int> secondsLeft;  // only while the exercise runs and a time limit is set
    bool incorrectMark;
    bool correctMark;
    bool showRetryMessage;
    bool showScaleBlock;
    // The exercise ended because the response time ran out.
    bool timedOut;
    // The degree the exercise asked, once it is finished without a right answer: revealed, answered
    // wrong (with the scale), or timed out. Its note button has `solution` set.
    std::optional<LabelledDegree> solution;
    // The last sung or played note of this exercise whose pitch class the lesson does not ask.
    std::optional<std::string> pitchOutsideLesson;
    std::vector<LabelledDegree> scaleRunStarted;
    std::optional<IntervalView> interval;  // when the exercise is finished and has a target
    std::vector<NoteButton> noteButtons;
    std::vector<Shortcut> shortcuts;
    int exercisesCompleted;
    int totalAttempts;
    std::optional<SessionSummaryView> sessionSummary;  // in Session complete only
    // The exercise's melody; none for a single note, whose view is the one it always was (then
    // `solution` and `interval` say what the slots and the staff say here).
    std::optional<MelodyView> melody = std::nullopt;

    bool operator==(const SessionView&) const = default;
};

// ---- The engine

using RandomSource = std::function<double()>;  // uniform in [0, 1)
using WallClock = std::function<double()>;     // milliseconds

class SessionEngine {
public:
    // The stored texts are those of "ear-training-parameters" and "ear-training-level-lesson",
    // or none when nothing could be read.
    SessionEngine(SessionInputs inputs, std::optional<std::string_view> storedParameters,
                  std::optional<std::string_view> storedPosition, RandomSource random, WallClock now);
    ~SessionEngine();
    SessionEngine(SessionEngine&&) noexcept;
    SessionEngine& operator=(SessionEngine&&) noexcept;

    std::vector<Effect> update(const Event& event);
    SessionView view() const;

    struct Model;

private:
    std::unique_ptr<Model> model_;
};

// ---- Wire form: what crosses into JavaScript, with the names the interface uses

namespace effect {
// Each effect is an object with its `type` ("playNote", "startTimer", …) and its members. Declared
// here, beside the alternatives, so that lookup finds it for `Effect`.
void to_json(WireJson& j, const Effect& effect);
}  // namespace effect
void to_json(WireJson& j, const SessionTotals& totals);
void to_json(WireJson& j, const SessionView& view);

// Events and inputs as the interface sends them; a malformed one is refused with a text that names
// the member at fault. An unknown nomenclature reads as "latin".
std::variant<Event, std::string> parseEvent(const nlohmann::json& event);
std::variant<SessionInputs, std::string> parseSessionInputs(const nlohmann::json& inputs);

}  // namespace pimlow

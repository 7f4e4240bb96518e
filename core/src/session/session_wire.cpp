// The session engine's events, effects and view model in the interface's JSON shapes. The
// bindings and the parity oracle both go through here, so the shapes are written once.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "pimlow/session_engine.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using detail::orNull;

// Every effect object starts from this, so its "type" member comes first and is always present.
WireJson typed(const char* type) {
    return WireJson{{"type", type}};
}

// A visitor with one overload per effect. std::visit fails to compile if an alternative of Effect
// has no overload, so a new effect must be added here.
struct EffectJson {
    // A chord and a cadence are told by their type alone.
    template <class Chords>
    static WireJson chords(const char* type, const Chords& e) {
        // Shared by the chord and the cadence, which carry the same members. Only the type string
        // tells them apart.
        WireJson j = typed(type);
        j["key"] = e.key;
        j["mode"] = e.mode;
        j["instrument"] = e.instrument;
        j["volume"] = e.volume;
        j["octaveReference"] = e.octaveReference;
        return j;
    }
    WireJson operator()(const effect::PlayChord& e) const { return chords("playChord", e); }
    // The tonic is sent without a mode, unlike the chord and the cadence.
    WireJson operator()(const effect::PlayTonic& e) const {
        WireJson j = typed("playTonic");
        j["key"] = e.key;
        j["instrument"] = e.instrument;
        j["volume"] = e.volume;
        j["octaveReference"] = e.octaveReference;
        return j;
    }
    WireJson operator()(const effect::PlayCadence& e) const { return chords("playCadence", e); }
    // delayMs is the note's offset from now. It lets the sound be scheduled on the audio clock
    // when the effect is handed over.
    WireJson operator()(const effect::PlayNote& e) const {
        WireJson j = typed("playNote");
        j["degree"] = e.degree;
        j["key"] = e.key;
        j["mode"] = e.mode;
        j["octaveOffset"] = e.octaveOffset;
        j["instrument"] = e.instrument;
        j["octaveReference"] = e.octaveReference;
        j["delayMs"] = e.delayMs;
        return j;
    }
    WireJson operator()(const effect::PlayMelody& e) const {
        WireJson j = typed("playMelody");
        j["notes"] = e.notes;
        j["key"] = e.key;
        j["mode"] = e.mode;
        j["instrument"] = e.instrument;
        j["octaveReference"] = e.octaveReference;
        j["delayMs"] = e.delayMs;
        return j;
    }
    WireJson operator()(const effect::StartTimer& e) const {
        WireJson j = typed("startTimer");
        j["id"] = e.id;
        j["delayMs"] = e.delayMs;
        return j;
    }
    WireJson operator()(const effect::CancelTimer& e) const {
        WireJson j = typed("cancelTimer");
        j["id"] = e.id;
        return j;
    }
    WireJson operator()(const effect::PostResult& e) const {
        // The result is parsed without exceptions, so text that is not JSON gives a discarded
        // value instead of a throw.
        WireJson j = typed("postResult");
        // The result's own wire form, the one the server checks.
        j["result"] = WireJson::parse(exerciseResultJson(e.result), nullptr, false);
        return j;
    }
    WireJson operator()(const effect::FetchResults&) const { return typed("fetchResults"); }
    WireJson operator()(const effect::FetchDegreeStats& e) const {
        WireJson j = typed("fetchDegreeStats");
        j["days"] = e.days;
        return j;
    }
    WireJson operator()(const effect::Store& e) const {
        WireJson j = typed("store");
        j["key"] = e.key;
        j["text"] = e.text;
        return j;
    }
    WireJson operator()(const effect::ClearPracticeNotePool&) const { return typed("clearPracticeNotePool"); }
    WireJson operator()(const effect::Complete& e) const {
        WireJson j = typed("complete");
        j["totals"] = e.totals;
        return j;
    }
};

// An absent degree becomes JSON null, so the member is always present.
WireJson labelledOrNull(const std::optional<LabelledDegree>& d) {
    if (!d) return nullptr;
    return WireJson{{"degree", d->degree}, {"label", d->label}};
}

// Slots, place and staff are always written. The place and the staff are null when the view has
// none, which is before finishing in the staff's case.
WireJson melodyJson(const MelodyView& m) {
    WireJson slots = WireJson::array();
    for (const MelodySlot& slot : m.slots) {
        slots.push_back(WireJson{{"state", slotStateName(slot.state)},
                                 {"answer", labelledOrNull(slot.answer)},
                                 {"solution", labelledOrNull(slot.solution)}});
    }
    WireJson staff = nullptr;
    if (const auto& s = m.staff) {
        WireJson notes = WireJson::array();
        for (const MelodyNoteView& n : s->notes) {
            notes.push_back(
                WireJson{{"degree", n.degree}, {"label", n.label}, {"midi", n.midi}, {"nameKey", n.nameKey}});
        }
        staff = WireJson{{"key", s->key},
                         {"mode", s->mode},
                         {"tonicMidi", s->tonicMidi},
                         {"tonicLabel", s->tonicLabel},
                         {"notes", notes}};
    }
    // orNull turns the empty place into null rather than leaving the member out.
    return WireJson{{"slots", slots}, {"place", orNull(m.place)}, {"staff", staff}};
}

// Writes a list of labelled degrees as an array of degree and label objects, keeping order. An
// empty list gives [].
WireJson labelled(const std::vector<LabelledDegree>& list) {
    WireJson out = WireJson::array();
    for (const LabelledDegree& d : list) out.push_back(WireJson{{"degree", d.degree}, {"label", d.label}});
    return out;
}

// ---- Reading what the interface sends

using detail::MemberReader;

// Fields left out keep their values.
TrainingParametersChange parametersChange(MemberReader& in) {
    // Each member is read only when present, so a change holds only what the interface sent. A
    // badly typed or out-of-range member is left as the reader's error for the caller to check.
    TrainingParametersChange c;
    if (in.has("key")) c.key = in.identifier("key", kAllKeys, keyName);
    if (in.has("instrument")) c.instrument = in.identifier("instrument", kAllInstruments, instrumentName);
    if (in.has("chordVolume")) c.chordVolume = in.number("chordVolume");
    if (in.has("referenceSound")) {
        c.referenceSound = in.identifier("referenceSound", kAllReferenceSounds, referenceSoundName);
    }
    if (in.has("octaveReference")) {
        c.octaveReference = in.identifier("octaveReference", kAllOctaveReferences, octaveReferenceName);
    }
    if (in.has("playbackScaleOnError")) c.playbackScaleOnError = in.boolean("playbackScaleOnError");
    if (in.has("resolveToDo")) c.resolveToDo = in.boolean("resolveToDo");
    if (in.has("focusOnWeakNotes")) c.focusOnWeakNotes = in.boolean("focusOnWeakNotes");
    if (in.has("randomKey")) c.randomKey = in.boolean("randomKey");
    if (in.has("notesPerExercise")) {
        // The reader refuses a count outside kMinNotesPerExercise to kMaxNotesPerExercise.
        c.notesPerExercise = in.integer("notesPerExercise", kMinNotesPerExercise, kMaxNotesPerExercise);
    }
    return c;
}

// Each event type with the reading of its members.
using ReadEvent = Event (*)(MemberReader&);
// Pairs the wire "type" name with the function that reads that event's other members from the same
// reader.
struct EventType {
    std::string_view name;
    ReadEvent read;
};
// The 18 entries match the template count. parseEvent scans them in order, so each name must
// appear only once.
constexpr std::array<EventType, 18> kEventTypes{{
    {"created", [](MemberReader&) -> Event { return event::Created{}; }},
    {"startPractice", [](MemberReader&) -> Event { return event::StartPractice{}; }},
    {"newExercise", [](MemberReader&) -> Event { return event::NewExercise{}; }},
    {"submitAnswer",
     [](MemberReader& in) -> Event { return event::SubmitAnswer{in.identifier("degree", kAllDegrees, degreeName)}; }},
    {"keyPressed", [](MemberReader& in) -> Event { return event::KeyPressed{in.text("key")}; }},
    {"heardPitch",
     [](MemberReader& in) -> Event {
         // MIDI is bounded to 0–127 by the reader. A missing latency counts as 0 ms, and a missing
         // stillHeld counts as false.
         const int midi = in.integer("midi", 0, 127);
         const double latencyMs = in.has("latencyMs") ? in.number("latencyMs") : 0.0;
         return event::HeardPitch{midi, latencyMs, in.has("stillHeld") && in.boolean("stillHeld")};
     }},
    {"midiMessage", [](MemberReader& in) -> Event { return event::MidiMessage{in.bytes("data")}; }},
    {"revealAnswer", [](MemberReader&) -> Event { return event::RevealAnswer{}; }},
    {"replayTarget", [](MemberReader&) -> Event { return event::ReplayTarget{}; }},
    {"demonstrateInterval", [](MemberReader&) -> Event { return event::DemonstrateInterval{}; }},
    {"onSelectLesson",
     [](MemberReader& in) -> Event {
         // Level and lesson are read as plain integers with no range here. Checking them against
         // known lessons is left to the engine.
         const int level = in.integer("level");
         return event::SelectLesson{level, in.integer("lesson")};
     }},
    {"onChangeTrainingParameters",
     [](MemberReader& in) -> Event {
         // The parameters get their own reader, so errors name the nested path. Its error is
         // copied into the outer reader, because parseEvent checks only that one.
         MemberReader parameters(in.value("parameters"), "parameters");
         event::ChangeTrainingParameters change{parametersChange(parameters)};
         if (parameters.error()) in.refuse(*parameters.error());
         return change;
     }},
    {"finishPractice", [](MemberReader&) -> Event { return event::FinishPractice{}; }},
    {"closed", [](MemberReader&) -> Event { return event::Closed{}; }},
    {"timerFired", [](MemberReader& in) -> Event { return event::TimerFired{in.integer("id")}; }},
    {"resultsArrived",
     [](MemberReader& in) -> Event { return event::ResultsArrived{readResultsSummary(in.value("summary"))}; }},
    {"resultsFailed", [](MemberReader&) -> Event { return event::ResultsFailed{}; }},
    // Read leniently, as the progress page reads it: a body of another shape counts nothing.
    {"degreeStatsArrived",
     [](MemberReader& in) -> Event {
         // listMember takes "byDegree" from the stats. A body of another shape yields tallies with
         // no counts rather than a refusal.
         return event::DegreeStatsArrived{degreeTalliesFromStats(detail::listMember(in.value("stats"), "byDegree"))};
     }},
}};

// Used to list every valid event name in the message that refuses an unknown type.
std::string_view eventTypeName(const EventType& type) {
    return type.name;
}

}  // namespace

// Defined in the effect namespace so nlohmann's argument-dependent lookup finds it when an Effect
// is assigned to JSON.
void effect::to_json(WireJson& j, const Effect& effect) {
    j = std::visit(EffectJson{}, effect);
}

// Mistakes are written as an object keyed by degree name, with counts as values.
void to_json(WireJson& j, const SessionTotals& t) {
    WireJson mistakes = WireJson::object();
    for (const auto& [degree, count] : t.mistakes) mistakes[std::string(degreeName(degree))] = count;
    j = WireJson{{"exercises", t.exercises},
                 {"attempts", t.attempts},
                 {"trainingParameters", t.trainingParameters},
                 {"mistakes", mistakes},
                 {"isPracticeSession", t.isPracticeSession}};
}

// Optional members are written as null rather than left out, so the screen always finds every key.
// The melody is the one member left out when it does not apply.
void to_json(WireJson& j, const SessionView& v) {
    j = WireJson::object();
    j["state"] = runStateName(v.state);
    j["loggedIn"] = v.loggedIn;
    j["noteNomenclature"] = v.noteNomenclature;
    j["level"] = v.level;
    j["lesson"] = v.lesson;
    j["mode"] = v.mode;
    j["octaves"] = v.octaves;
    j["key"] = orNull(v.key);
    j["keyLabel"] = v.keyLabel;
    j["trainingParameters"] = v.trainingParameters;
    j["masteredLessons"] = v.masteredLessons;
    j["isPracticeSession"] = v.isPracticeSession;
    j["practiceBanner"] = labelled(v.practiceBanner);
    j["showStatusRow"] = v.showStatusRow;
    j["iterationsPerLevel"] = orNull(v.iterationsPerLevel);
    j["scoredCount"] = v.scoredCount;
    j["secondsLeft"] = orNull(v.secondsLeft);
    j["incorrectMark"] = v.incorrectMark;
    j["correctMark"] = v.correctMark;
    j["showRetryMessage"] = v.showRetryMessage;
    j["showScaleBlock"] = v.showScaleBlock;
    j["timedOut"] = v.timedOut;
    // Set to null first and replaced only when a solution exists. The interval and the session
    // summary below follow the same pattern.
    j["solution"] = nullptr;
    if (v.solution) j["solution"] = WireJson{{"degree", v.solution->degree}, {"label", v.solution->label}};
    j["pitchOutsideLesson"] = orNull(v.pitchOutsideLesson);
    j["scaleRunStarted"] = labelled(v.scaleRunStarted);
    j["interval"] = nullptr;
    if (const auto& i = v.interval) {
        j["interval"] = WireJson{
            {"nameKey", i->nameKey}, {"refMidi", i->refMidi},   {"targetMidi", i->targetMidi},  {"key", i->key},
            {"mode", i->mode},       {"refLabel", i->refLabel}, {"targetLabel", i->targetLabel}};
    }
    WireJson buttons = WireJson::array();
    for (const NoteButton& b : v.noteButtons) {
        buttons.push_back(WireJson{{"number", b.number},
                                   {"note", b.note},
                                   {"degree", b.degree},
                                   {"label", b.label},
                                   {"active", b.active},
                                   {"enabled", b.enabled},
                                   {"solution", b.solution}});
    }
    j["noteButtons"] = buttons;
    WireJson shortcuts = WireJson::array();
    for (const Shortcut& s : v.shortcuts) {
        // The shortcut letter goes out as a one-character string, not as a number.
        shortcuts.push_back(WireJson{{"letter", std::string(1, s.letter)}, {"degree", s.degree}, {"label", s.label}});
    }
    j["shortcuts"] = shortcuts;
    j["exercisesCompleted"] = v.exercisesCompleted;
    j["totalAttempts"] = v.totalAttempts;
    j["sessionSummary"] = nullptr;
    if (const auto& s = v.sessionSummary) {
        j["sessionSummary"] = WireJson{{"count", s->count},
                                       {"level", s->level},
                                       {"lesson", s->lesson},
                                       {"correct", s->correct},
                                       {"attempts", s->attempts}};
    }
    // Only for a melody: the view of a single note is the one it always was.
    if (v.melody) j["melody"] = melodyJson(*v.melody);
}

// Finds the entry named by "type" and reads its members. Any member error is returned as the
// message instead of the event.
std::variant<Event, std::string> parseEvent(const nlohmann::json& e) {
    MemberReader in(e, "event");
    const auto name = detail::textMember(e, "type");
    for (const EventType& type : kEventTypes) {
        // A missing "type" gives no name, so no entry matches and the loop falls through to the
        // refusal below.
        if (!name || type.name != *name) continue;
        Event event = type.read(in);
        if (in.error()) return *in.error();
        return event;
    }
    // The refusal lists every accepted type name through eventTypeName.
    in.refuse(mustBe("type", oneOf(kEventTypes, eventTypeName)));
    return *in.error();
}

// Members left out keep SessionInputs' defaults. Limit values are taken as given; the model's
// accessors treat zero or a negative number as no limit.
std::variant<SessionInputs, std::string> parseSessionInputs(const nlohmann::json& v) {
    MemberReader in(v, "inputs");
    SessionInputs inputs;
    if (in.has("loggedIn")) inputs.loggedIn = in.boolean("loggedIn");
    if (in.has("initialLevel")) inputs.initialLevel = in.integer("initialLevel");
    if (in.has("iterationsPerLevel")) inputs.iterationsPerLevel = in.integer("iterationsPerLevel");
    if (in.has("responseTimeSeconds")) inputs.responseTimeSeconds = in.integer("responseTimeSeconds");
    // Unlike the other enumerated members, the nomenclature is not matched against a list of names
    // here. Its text goes to nomenclatureOrLatin.
    if (in.has("noteNomenclature")) inputs.noteNomenclature = nomenclatureOrLatin(in.text("noteNomenclature"));
    if (in.has("practiceNotePool")) {
        inputs.practiceNotePool = in.identifiers("practiceNotePool", kAllDegrees, degreeName);
    }
    // An error from any member refuses the whole set of inputs, so no partial set is returned.
    if (in.error()) return *in.error();
    return inputs;
}

}  // namespace pimlow

// The session engine's events, effects and view model in the interface's JSON shapes. The
// bindings and the parity oracle both go through here, so the shapes are written once.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "pimlow/session_engine.h"

namespace pimlow {
namespace {

// Writes an empty optional as an explicit JSON null, not as an omitted key.
template <class T>
WireJson orNull(const std::optional<T>& value) {
    return value ? WireJson(*value) : WireJson(nullptr);
}

// Starts every effect object with its "type" tag, so the interface can dispatch on that one
// member.
WireJson typed(const char* type) {
    return WireJson{{"type", type}};
}

// Visitor with one overload per effect kind. Each overload writes the kind's tag and copies its
// fields under fixed names. Kinds without fields, such as fetchResults, produce only the tag.
struct EffectJson {
    WireJson operator()(const effect::PlayChord& e) const {
        WireJson j = typed("playChord");
        j["key"] = e.key;
        j["mode"] = e.mode;
        j["instrument"] = e.instrument;
        j["volume"] = e.volume;
        j["octaveReference"] = e.octaveReference;
        return j;
    }
    WireJson operator()(const effect::PlayTonic& e) const {
        WireJson j = typed("playTonic");
        j["key"] = e.key;
        j["instrument"] = e.instrument;
        j["volume"] = e.volume;
        j["octaveReference"] = e.octaveReference;
        return j;
    }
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
        WireJson j = typed("postResult");
        // The result's own wire form, the one the server checks.
        j["result"] = WireJson::parse(exerciseResultJson(e.result), nullptr, false);
        return j;
    }
    WireJson operator()(const effect::FetchResults&) const { return typed("fetchResults"); }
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

// Each labelled degree becomes a {degree, label} object. An empty list gives an empty array, not
// null.
WireJson labelled(const std::vector<LabelledDegree>& list) {
    WireJson out = WireJson::array();
    for (const LabelledDegree& d : list) out.push_back(WireJson{{"degree", d.degree}, {"label", d.label}});
    return out;
}

// ---- Reading what the interface sends

using Error = std::string;

// Treats a null member the same as an absent one, so the interface may send null to mean "not
// given".
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Gives two different errors: one for a value that is missing or not a string, and one naming the
// text when parse rejects it, as in "unknown degree: " followed by that text.
template <class T, class Parse>
std::variant<T, Error> identifier(const nlohmann::json* value, const char* what, Parse parse) {
    if (!value || !value->is_string()) return Error(what) + " must be a string";
    auto parsed = parse(value->get_ref<const std::string&>());
    if (!parsed) return "unknown " + Error(what) + ": " + value->get<std::string>();
    return *parsed;
}

// Accepts any JSON number that detail::integerValue turns into an integer, then rejects values
// outside 32-bit int. For example, 3000000000 for level gives "level must be an integer".
std::variant<int, Error> integer(const nlohmann::json* value, const char* what) {
    auto number = value && value->is_number() ? detail::integerValue(*value) : std::nullopt;
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return Error(what) + " must be an integer";
    return static_cast<int>(*number);
}

std::variant<bool, Error> boolean(const nlohmann::json* value, const char* what) {
    if (!value || !value->is_boolean()) return Error(what) + " must be a boolean";
    return value->get<bool>();
}

// Takes the value of a check into `target`, or returns its error from the enclosing function.
#define PIMLOW_READ(target, checked)                                   \
    do {                                                               \
        auto read_ = (checked);                                        \
        if (auto* error_ = std::get_if<Error>(&read_)) return *error_; \
        target = std::move(std::get<0>(read_));                        \
    } while (false)

// Each member is optional. A member that is absent or null leaves the matching field of the change
// untouched, and the first member of the wrong type or with an unknown name makes the whole change
// an error.
std::variant<TrainingParametersChange, Error> parametersChange(const nlohmann::json* value) {
    if (!value || !value->is_object()) return Error("parameters must be an object");
    TrainingParametersChange c;
    const nlohmann::json& v = *value;
    if (auto* m = member(v, "key")) PIMLOW_READ(c.key, identifier<Key>(m, "key", parseKey));
    if (auto* m = member(v, "instrument"))
        PIMLOW_READ(c.instrument, identifier<Instrument>(m, "instrument", parseInstrument));
    if (auto* m = member(v, "chordVolume")) {
        // Any JSON number is accepted here; no range check is applied at this point.
        if (!m->is_number()) return Error("chordVolume must be a number");
        c.chordVolume = m->get<double>();
    }
    if (auto* m = member(v, "referenceSound")) {
        PIMLOW_READ(c.referenceSound, identifier<ReferenceSound>(m, "reference sound", parseReferenceSound));
    }
    if (auto* m = member(v, "octaveReference")) {
        PIMLOW_READ(c.octaveReference, identifier<OctaveReference>(m, "octave reference", parseOctaveReference));
    }
    if (auto* m = member(v, "playbackScaleOnError")) {
        PIMLOW_READ(c.playbackScaleOnError, boolean(m, "playbackScaleOnError"));
    }
    return c;
}

// Returns the error of the first entry that isn't a known degree name, so a list is read whole or
// not at all. An empty array gives an empty list.
std::variant<std::vector<Degree>, Error> degrees(const nlohmann::json& value, const char* what) {
    if (!value.is_array()) return Error(what) + " must be an array";
    std::vector<Degree> out;
    for (const auto& item : value) {
        Degree d{};
        PIMLOW_READ(d, identifier<Degree>(&item, "degree", parseDegree));
        out.push_back(d);
    }
    return out;
}

}  // namespace

// Dispatches on the effect's active alternative through EffectJson.
void effect::to_json(WireJson& j, const Effect& effect) {
    j = std::visit(EffectJson{}, effect);
}

// Mistakes become an object keyed by degree name with the count as value. With no mistakes, an
// empty object is written.
void to_json(WireJson& j, const SessionTotals& t) {
    WireJson mistakes = WireJson::object();
    for (const auto& [degree, count] : t.mistakes) mistakes[std::string(degreeName(degree))] = count;
    j = WireJson{{"exercises", t.exercises},
                 {"attempts", t.attempts},
                 {"trainingParameters", t.trainingParameters},
                 {"mistakes", mistakes},
                 {"isPracticeSession", t.isPracticeSession}};
}

// Every key is always written. Optional parts become null instead of being left out, so the
// interface sees the same set of keys in every state.
void to_json(WireJson& j, const SessionView& v) {
    j = WireJson::object();
    j["state"] = runStateName(v.state);
    j["loggedIn"] = v.loggedIn;
    j["noteNomenclature"] = v.noteNomenclature;
    j["level"] = v.level;
    j["lesson"] = v.lesson;
    j["mode"] = v.mode;
    j["octaves"] = v.octaves;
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
    j["scaleRunStarted"] = labelled(v.scaleRunStarted);
    // Set to null first so the key exists when there is no interval, then overwritten when one is
    // present.
    j["interval"] = nullptr;
    if (const auto& i = v.interval) {
        j["interval"] = WireJson{{"nameKey", i->nameKey},
                                 {"refMidi", i->refMidi},
                                 {"targetMidi", i->targetMidi},
                                 {"key", i->key},
                                 {"mode", i->mode}};
    }
    WireJson buttons = WireJson::array();
    for (const NoteButton& b : v.noteButtons) {
        buttons.push_back(WireJson{{"number", b.number},
                                   {"note", b.note},
                                   {"degree", b.degree},
                                   {"label", b.label},
                                   {"active", b.active},
                                   {"enabled", b.enabled}});
    }
    j["noteButtons"] = buttons;
    WireJson shortcuts = WireJson::array();
    for (const Shortcut& s : v.shortcuts) {
        // The shortcut letter is a single char, so it is sent as a one-character string.
        shortcuts.push_back(WireJson{{"letter", std::string(1, s.letter)}, {"degree", s.degree}, {"label", s.label}});
    }
    j["shortcuts"] = shortcuts;
    j["exercisesCompleted"] = v.exercisesCompleted;
    j["totalAttempts"] = v.totalAttempts;
    // Follows the same null-then-fill order as interval.
    j["sessionSummary"] = nullptr;
    if (const auto& s = v.sessionSummary) {
        j["sessionSummary"] = WireJson{{"count", s->count},
                                       {"level", s->level},
                                       {"lesson", s->lesson},
                                       {"correct", s->correct},
                                       {"attempts", s->attempts}};
    }
}

// Dispatches on the "type" string. Types without a payload map straight to their event, and the
// others read and check their members through PIMLOW_READ, whose first error becomes the
// function's result. A type that matches none of the names gives an error that quotes it.
std::variant<Event, std::string> parseEvent(const nlohmann::json& e) {
    if (!e.is_object()) return Error("event must be an object");
    const nlohmann::json* typeMember = member(e, "type");
    if (!typeMember || !typeMember->is_string()) return Error("event type must be a string");
    const std::string& type = typeMember->get_ref<const std::string&>();
    if (type == "created") return event::Created{};
    if (type == "startPractice") return event::StartPractice{};
    if (type == "newExercise") return event::NewExercise{};
    if (type == "submitAnswer") {
        event::SubmitAnswer a{};
        // A submitAnswer with no degree, a null degree or an unknown name is rejected, not sent
        // with a default degree.
        PIMLOW_READ(a.degree, identifier<Degree>(member(e, "degree"), "degree", parseDegree));
        return a;
    }
    if (type == "keyPressed") {
        const nlohmann::json* key = member(e, "key");
        if (!key || !key->is_string()) return Error("key must be a string");
        // The key text is passed on as given, without being checked against any list here.
        return event::KeyPressed{key->get<std::string>()};
    }
    if (type == "revealAnswer") return event::RevealAnswer{};
    if (type == "replayTarget") return event::ReplayTarget{};
    if (type == "demonstrateInterval") return event::DemonstrateInterval{};
    if (type == "onSelectLesson") {
        event::SelectLesson s{};
        PIMLOW_READ(s.level, integer(member(e, "level"), "level"));
        PIMLOW_READ(s.lesson, integer(member(e, "lesson"), "lesson"));
        return s;
    }
    if (type == "onChangeTrainingParameters") {
        event::ChangeTrainingParameters c{};
        PIMLOW_READ(c.parameters, parametersChange(member(e, "parameters")));
        return c;
    }
    if (type == "finishPractice") return event::FinishPractice{};
    if (type == "closed") return event::Closed{};
    if (type == "timerFired") {
        event::TimerFired t{};
        // The timer id must fit in a 32-bit int, like level and lesson.
        PIMLOW_READ(t.id, integer(member(e, "id"), "timer id"));
        return t;
    }
    if (type == "resultsArrived") {
        // Reads the summary with find instead of member, so a null summary and a missing one both
        // come through as a null JSON value. Whatever is present is passed on unchecked.
        auto it = e.find("summary");
        return event::ResultsArrived{it == e.end() ? nlohmann::json() : *it};
    }
    if (type == "resultsFailed") return event::ResultsFailed{};
    return "unknown event type: " + type;
}

// Starts from SessionInputs' defaults and overwrites only the members that are present and not
// null. One member of the wrong type makes the whole inputs an error.
std::variant<SessionInputs, std::string> parseSessionInputs(const nlohmann::json& v) {
    if (!v.is_object()) return Error("inputs must be an object");
    SessionInputs in;
    if (auto* m = member(v, "loggedIn")) PIMLOW_READ(in.loggedIn, boolean(m, "loggedIn"));
    if (auto* m = member(v, "initialLevel")) PIMLOW_READ(in.initialLevel, integer(m, "initialLevel"));
    // Any int is accepted here, including zero or negative values.
    if (auto* m = member(v, "iterationsPerLevel")) PIMLOW_READ(in.iterationsPerLevel, integer(m, "iterationsPerLevel"));
    if (auto* m = member(v, "responseTimeSeconds")) {
        PIMLOW_READ(in.responseTimeSeconds, integer(m, "responseTimeSeconds"));
    }
    if (auto* m = member(v, "noteNomenclature")) {
        if (!m->is_string()) return Error("noteNomenclature must be a string");
        in.noteNomenclature = m->get<std::string>();
    }
    // An unknown degree anywhere in the pool rejects the inputs as a whole.
    if (auto* m = member(v, "practiceNotePool")) PIMLOW_READ(in.practiceNotePool, degrees(*m, "practiceNotePool"));
    return in;
}

#undef PIMLOW_READ

}  // namespace pimlow

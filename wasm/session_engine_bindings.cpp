// The exercise session engine for JavaScript: `new SessionEngine(inputs, storedParameters,
// storedPosition, random, now)`, `dispatch(event)` → effects, `view()` → view model. Events,
// effects and the view model are plain objects with a `type` or plain members.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/session_engine.h"

namespace pimlow::js {
namespace {

val optionalInt(const std::optional<int>& v) {
    return v ? val(*v) : val::null();
}

std::optional<int> toOptionalCount(const val& v, std::string_view what) {
    if (isNone(v)) return std::nullopt;
    return requireInteger(v, what);
}

SessionInputs toInputs(const val& v) {
    if (!isObject(v)) throwTypeError("inputs must be an object");
    SessionInputs in;
    if (!isNone(v["loggedIn"])) in.loggedIn = requireBoolean(v["loggedIn"], "loggedIn");
    if (!isNone(v["initialLevel"])) in.initialLevel = requireInteger(v["initialLevel"], "initialLevel");
    in.iterationsPerLevel = toOptionalCount(v["iterationsPerLevel"], "iterationsPerLevel");
    in.responseTimeSeconds = toOptionalCount(v["responseTimeSeconds"], "responseTimeSeconds");
    if (!isNone(v["noteNomenclature"])) in.noteNomenclature = requireString(v["noteNomenclature"], "noteNomenclature");
    if (!isNone(v["practiceNotePool"])) in.practiceNotePool = toDegrees(v["practiceNotePool"], "practiceNotePool");
    return in;
}

TrainingParametersChange toChange(const val& v) {
    if (!isObject(v)) throwTypeError("parameters must be an object");
    TrainingParametersChange c;
    if (!isNone(v["key"])) c.key = toKey(v["key"]);
    if (!isNone(v["instrument"])) c.instrument = toInstrument(v["instrument"]);
    if (!isNone(v["chordVolume"])) c.chordVolume = requireNumber(v["chordVolume"], "chordVolume");
    if (!isNone(v["referenceSound"])) c.referenceSound = toReferenceSound(v["referenceSound"]);
    if (!isNone(v["octaveReference"])) c.octaveReference = toOctaveReference(v["octaveReference"]);
    if (!isNone(v["playbackScaleOnError"])) {
        c.playbackScaleOnError = requireBoolean(v["playbackScaleOnError"], "playbackScaleOnError");
    }
    return c;
}

nlohmann::json toJson(const val& v) {
    if (isNone(v)) return nullptr;
    auto parsed = nlohmann::json::parse(val::global("JSON").call<std::string>("stringify", v), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

Event toEvent(const val& v) {
    if (!isObject(v)) throwTypeError("event must be an object");
    const std::string type = requireString(v["type"], "event type");
    if (type == "created") return event::Created{};
    if (type == "startPractice") return event::StartPractice{};
    if (type == "newExercise") return event::NewExercise{};
    if (type == "submitAnswer") return event::SubmitAnswer{toDegree(v["degree"])};
    if (type == "keyPressed") return event::KeyPressed{requireString(v["key"], "key")};
    if (type == "revealAnswer") return event::RevealAnswer{};
    if (type == "replayTarget") return event::ReplayTarget{};
    if (type == "demonstrateInterval") return event::DemonstrateInterval{};
    if (type == "onSelectLesson") {
        return event::SelectLesson{requireInteger(v["level"], "level"), requireInteger(v["lesson"], "lesson")};
    }
    if (type == "onChangeTrainingParameters") return event::ChangeTrainingParameters{toChange(v["parameters"])};
    if (type == "finishPractice") return event::FinishPractice{};
    if (type == "closed") return event::Closed{};
    if (type == "timerFired") return event::TimerFired{requireInteger(v["id"], "timer id")};
    if (type == "resultsArrived") return event::ResultsArrived{toJson(v["summary"])};
    if (type == "resultsFailed") return event::ResultsFailed{};
    throwTypeError("unknown event type: " + type);
}

val typed(const char* type) {
    val out = val::object();
    out.set("type", std::string(type));
    return out;
}

val fromTotals(const SessionTotals& t) {
    val mistakes = val::object();
    for (const auto& [degree, count] : t.mistakes) mistakes.set(std::string(degreeName(degree)), count);
    val out = val::object();
    out.set("exercises", t.exercises);
    out.set("attempts", t.attempts);
    out.set("trainingParameters", fromSettingsRecord(t.trainingParameters));
    out.set("mistakes", mistakes);
    out.set("isPracticeSession", t.isPracticeSession);
    return out;
}

val fromEffect(const Effect& effect) {
    if (auto* e = std::get_if<effect::PlayChord>(&effect)) {
        val out = typed("playChord");
        out.set("key", str(keyName(e->key)));
        out.set("mode", str(modeName(e->mode)));
        out.set("instrument", str(instrumentName(e->instrument)));
        out.set("volume", e->volume);
        out.set("octaveReference", str(octaveReferenceName(e->octaveReference)));
        return out;
    }
    if (auto* e = std::get_if<effect::PlayTonic>(&effect)) {
        val out = typed("playTonic");
        out.set("key", str(keyName(e->key)));
        out.set("instrument", str(instrumentName(e->instrument)));
        out.set("volume", e->volume);
        out.set("octaveReference", str(octaveReferenceName(e->octaveReference)));
        return out;
    }
    if (auto* e = std::get_if<effect::PlayNote>(&effect)) {
        val out = typed("playNote");
        out.set("degree", fromDegree(e->degree));
        out.set("key", str(keyName(e->key)));
        out.set("mode", str(modeName(e->mode)));
        out.set("octaveOffset", e->octaveOffset);
        out.set("instrument", str(instrumentName(e->instrument)));
        out.set("octaveReference", str(octaveReferenceName(e->octaveReference)));
        return out;
    }
    if (auto* e = std::get_if<effect::StartTimer>(&effect)) {
        val out = typed("startTimer");
        out.set("id", e->id);
        out.set("delayMs", e->delayMs);
        return out;
    }
    if (auto* e = std::get_if<effect::CancelTimer>(&effect)) {
        val out = typed("cancelTimer");
        out.set("id", e->id);
        return out;
    }
    if (auto* e = std::get_if<effect::PostResult>(&effect)) {
        val out = typed("postResult");
        out.set("result", val::global("JSON").call<val>("parse", exerciseResultJson(e->result)));
        return out;
    }
    if (std::holds_alternative<effect::FetchResults>(effect)) return typed("fetchResults");
    if (auto* e = std::get_if<effect::Store>(&effect)) {
        val out = typed("store");
        out.set("key", e->key);
        out.set("text", e->text);
        return out;
    }
    if (std::holds_alternative<effect::ClearPracticeNotePool>(effect)) return typed("clearPracticeNotePool");
    val out = typed("complete");
    out.set("totals", fromTotals(std::get<effect::Complete>(effect).totals));
    return out;
}

val fromLabelled(const LabelledDegree& d) {
    val out = val::object();
    out.set("degree", fromDegree(d.degree));
    out.set("label", d.label);
    return out;
}

val fromView(const SessionView& v) {
    val out = val::object();
    out.set("state", str(runStateName(v.state)));
    out.set("loggedIn", v.loggedIn);
    out.set("noteNomenclature", v.noteNomenclature);
    out.set("level", v.level);
    out.set("lesson", v.lesson);
    out.set("mode", str(modeName(v.mode)));
    out.set("octaves", fromOctaveSpread(v.octaves));
    out.set("keyLabel", v.keyLabel);
    out.set("trainingParameters", fromParameters(v.trainingParameters));
    out.set("masteredLessons", toArray(std::vector<std::string>(v.masteredLessons.begin(), v.masteredLessons.end()),
                                       [](const std::string& s) { return val(s); }));
    out.set("isPracticeSession", v.isPracticeSession);
    out.set("practiceBanner", toArray(v.practiceBanner, fromLabelled));
    out.set("showStatusRow", v.showStatusRow);
    out.set("iterationsPerLevel", optionalInt(v.iterationsPerLevel));
    out.set("scoredCount", v.scoredCount);
    out.set("secondsLeft", optionalInt(v.secondsLeft));
    out.set("incorrectMark", v.incorrectMark);
    out.set("correctMark", v.correctMark);
    out.set("showRetryMessage", v.showRetryMessage);
    out.set("showScaleBlock", v.showScaleBlock);
    out.set("scaleRunStarted", toArray(v.scaleRunStarted, fromLabelled));
    if (v.interval) {
        val interval = val::object();
        interval.set("nameKey", v.interval->nameKey);
        interval.set("refMidi", v.interval->refMidi);
        interval.set("targetMidi", v.interval->targetMidi);
        out.set("interval", interval);
    } else {
        out.set("interval", val::null());
    }
    out.set("noteButtons", toArray(v.noteButtons, [](const NoteButton& b) {
                val button = val::object();
                button.set("number", b.number);
                button.set("note", fromDegree(b.note));
                button.set("degree", fromDegree(b.degree));
                button.set("label", b.label);
                button.set("active", b.active);
                button.set("enabled", b.enabled);
                return button;
            }));
    out.set("shortcuts", toArray(v.shortcuts, [](const Shortcut& s) {
                val shortcut = val::object();
                shortcut.set("letter", std::string(1, s.letter));
                shortcut.set("degree", fromDegree(s.degree));
                shortcut.set("label", s.label);
                return shortcut;
            }));
    out.set("exercisesCompleted", v.exercisesCompleted);
    out.set("totalAttempts", v.totalAttempts);
    if (v.sessionSummary) {
        val summary = val::object();
        summary.set("count", v.sessionSummary->count);
        summary.set("level", v.sessionSummary->level);
        summary.set("lesson", v.sessionSummary->lesson);
        summary.set("correct", v.sessionSummary->correct);
        summary.set("attempts", v.sessionSummary->attempts);
        out.set("sessionSummary", summary);
    } else {
        out.set("sessionSummary", val::null());
    }
    return out;
}

std::optional<std::string> storedText(const val& v, std::string_view what) {
    return optionalString(v, what);
}

SessionEngine makeEngine(const val& inputs, const std::optional<std::string>& parameters,
                         const std::optional<std::string>& position, val random, val now) {
    if (random.typeOf().as<std::string>() != "function") throwTypeError("random must be a function");
    if (now.typeOf().as<std::string>() != "function") throwTypeError("now must be a function");
    auto view = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    return SessionEngine(
        toInputs(inputs), view(parameters), view(position), [random] { return random().as<double>(); },
        [now] { return now().as<double>(); });
}

// Holds the engine; JavaScript keeps the handle until it calls `delete()`.
class SessionEngineJs {
public:
    SessionEngineJs(val inputs, val storedParameters, val storedPosition, val random, val now)
        : engine_(makeEngine(inputs, storedText(storedParameters, "stored parameters"),
                             storedText(storedPosition, "stored position"), random, now)) {}

    val dispatch(val event) { return toArray(engine_.update(toEvent(event)), fromEffect); }
    val view() const { return fromView(engine_.view()); }

private:
    SessionEngine engine_;
};

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_session_engine) {
    using namespace emscripten;
    using pimlow::js::SessionEngineJs;
    class_<SessionEngineJs>("SessionEngine")
        .constructor<val, val, val, val, val>()
        .function("dispatch", &SessionEngineJs::dispatch)
        .function("view", &SessionEngineJs::view);
}

// The core's operations for JavaScript, under their own names. Arguments with a default may be
// left out from the end (each arity is bound as its own overload).
#include <emscripten/bind.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/account_settings.h"
#include "pimlow/curriculum.h"
#include "pimlow/exercise_summary.h"
#include "pimlow/interval_score.h"
#include "pimlow/pitch.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

namespace pimlow::js {
namespace {

// ---- Pitch model

int tonicMidi1(val key) {
    return tonicMidi(toKey(key));
}
int tonicMidi2(val key, val reference) {
    return tonicMidi(toKey(key), toOctaveReference(reference));
}
int degreeMidi2(val degree, val key) {
    return degreeMidi(toDegree(degree), toKey(key));
}
int degreeMidi3(val degree, val key, val mode) {
    return degreeMidi(toDegree(degree), toKey(key), toMode(mode));
}
int degreeMidi4(val degree, val key, val mode, val reference) {
    return degreeMidi(toDegree(degree), toKey(key), toMode(mode), toOctaveReference(reference));
}
double midiToFrequencyJs(val midi) {
    return midiToFrequency(requireInteger(midi, "midi"));
}
bool isDegreeExcludedJs(val degree, val mode) {
    return isDegreeExcluded(toDegree(degree), toMode(mode));
}
val scaleUpToJs(val mode, val degree) {
    return wire(scaleUpTo(toMode(mode), toDegree(degree)));
}
int randomOctaveOffsetJs(val octaves, val uniform) {
    return randomOctaveOffset(toOctaveSpread(octaves), requireNumber(uniform, "uniform"));
}
val pickTargetDegreeJs(val notes, val mode, val previous, val uniform) {
    std::optional<Degree> prev;
    if (!isNone(previous)) prev = toDegree(previous);
    auto degrees = toDegrees(notes, "notes");
    auto picked = pickTargetDegree(degrees, toMode(mode), prev, requireNumber(uniform, "uniform"));
    return picked ? wire(*picked) : val::null();
}
std::string degreeLabel3(val degree, val nomenclature, val key) {
    return degreeLabel(toDegree(degree), requireString(nomenclature, "nomenclature"), toKey(key));
}
std::string degreeLabel4(val degree, val nomenclature, val key, val mode) {
    return degreeLabel(toDegree(degree), requireString(nomenclature, "nomenclature"), toKey(key), toMode(mode));
}
std::string keyLabelJs(val key, val nomenclature) {
    return std::string(keyLabel(toKey(key), requireString(nomenclature, "nomenclature")));
}
std::string intervalNameKeyJs(val degree, val mode) {
    return std::string(intervalNameKey(toDegree(degree), toMode(mode)));
}

// ---- Curriculum

std::string modeForLevelJs(val level) {
    return std::string(modeName(modeForLevel(requireInteger(level, "level"))));
}
int levelForModeJs(val mode) {
    return levelForMode(mode.isString() ? mode.as<std::string>() : std::string());
}
val lessonByIdJs(val id) {
    return wire(lessonById(requireInteger(id, "lesson")));
}
val lessonNoteSetJs(val level, val lesson) {
    if (!isObject(lesson)) throwTypeError("lesson must be a lesson record");
    Lesson record{0, toDegrees(lesson["playableNotes"], "playableNotes"), OctaveSpread::One};
    return wire(lessonNoteSet(requireInteger(level, "level"), record));
}
bool isLessonUnlockedJs(val level, val lesson, val loggedIn, val masteredTexts) {
    MasteredLessons mastered;
    if (!isNone(masteredTexts)) {
        for (const val& text : fromArray(masteredTexts, "mastered lessons")) {
            mastered.insert(requireString(text, "mastered lesson"));
        }
    }
    return isLessonUnlocked(requireInteger(level, "level"), requireInteger(lesson, "lesson"),
                            requireBoolean(loggedIn, "loggedIn"), mastered);
}
val masteredLessonsFromSummaryJs(val summaryByLesson) {
    return wire(masteredLessonsFromSummary(summaryByLesson.isArray() ? toJson(summaryByLesson) : nlohmann::json()));
}
val loadCurriculumPositionJs(val stored, val defaultLevel) {
    auto text = optionalString(stored, "stored position");
    return wire(loadCurriculumPosition(text ? std::optional<std::string_view>(*text) : std::nullopt,
                                       requireInteger(defaultLevel, "defaultLevel")));
}
std::string saveCurriculumPositionJs(val position) {
    if (!isObject(position)) throwTypeError("position must be an object");
    return saveCurriculumPosition(
        {requireInteger(position["level"], "level"), requireInteger(position["lesson"], "lesson")});
}

// ---- Staff notation

val midiToStaffPitchWith(int midi, std::optional<Key> key, std::optional<Mode> mode) {
    return wire(midiToStaffPitch(midi, key, mode));
}
std::optional<Key> optionalKey(const val& v) {
    return isNone(v) ? std::nullopt : std::optional(toKey(v));
}
std::optional<Mode> optionalMode(const val& v) {
    return isNone(v) ? std::nullopt : std::optional(toMode(v));
}
val midiToStaffPitch1(val midi) {
    return midiToStaffPitchWith(requireInteger(midi, "midi"), {}, {});
}
val midiToStaffPitch3(val midi, val key, val mode) {
    return midiToStaffPitchWith(requireInteger(midi, "midi"), optionalKey(key), optionalMode(mode));
}
std::string buildIntervalScore2(val refMidi, val targetMidi) {
    return buildIntervalScore(requireInteger(refMidi, "refMidi"), requireInteger(targetMidi, "targetMidi"));
}
std::string buildIntervalScore4(val refMidi, val targetMidi, val key, val mode) {
    return buildIntervalScore(requireInteger(refMidi, "refMidi"), requireInteger(targetMidi, "targetMidi"),
                              optionalKey(key), optionalMode(mode));
}

// ---- Tone plans

double timeOf(const val& v) {
    return requireNumber(v, "t0");
}

val planTone4(val instrument, val midi, val duration, val peakGain) {
    return wire(planTone(toInstrument(instrument), requireInteger(midi, "midi"), requireNumber(duration, "duration"),
                         requireNumber(peakGain, "peakGain")));
}
val planTone5(val instrument, val midi, val duration, val peakGain, val t0) {
    return wire(planTone(toInstrument(instrument), requireInteger(midi, "midi"), requireNumber(duration, "duration"),
                         requireNumber(peakGain, "peakGain"), timeOf(t0)));
}

// planNote(degree, key, mode, octaveOffset, instrument, octaveReference, t0), each from the end optional.
val planNoteN(const std::vector<val>& a) {
    auto at = [&](std::size_t i) { return i < a.size() ? a[i] : val::undefined(); };
    Mode mode = isNone(at(2)) ? Mode::Major : toMode(at(2));
    int offset = isNone(at(3)) ? 0 : requireInteger(at(3), "octaveOffset");
    Instrument instrument = isNone(at(4)) ? Instrument::Piano : toInstrument(at(4));
    OctaveReference reference = isNone(at(5)) ? OctaveReference::C3 : toOctaveReference(at(5));
    double t0 = isNone(at(6)) ? 0 : timeOf(at(6));
    return wire(planNote(toDegree(at(0)), toKey(at(1)), mode, offset, instrument, reference, t0));
}
val planNote2(val a, val b) {
    return planNoteN({a, b});
}
val planNote3(val a, val b, val c) {
    return planNoteN({a, b, c});
}
val planNote4(val a, val b, val c, val d) {
    return planNoteN({a, b, c, d});
}
val planNote5(val a, val b, val c, val d, val e) {
    return planNoteN({a, b, c, d, e});
}
val planNote6(val a, val b, val c, val d, val e, val f) {
    return planNoteN({a, b, c, d, e, f});
}
val planNote7(val a, val b, val c, val d, val e, val f, val g) {
    return planNoteN({a, b, c, d, e, f, g});
}

// planChord(key, mode, instrument, volume, octaveReference, t0)
val planChordN(const std::vector<val>& a) {
    auto at = [&](std::size_t i) { return i < a.size() ? a[i] : val::undefined(); };
    double volume = isNone(at(3)) ? 1 : requireNumber(at(3), "volume");
    OctaveReference reference = isNone(at(4)) ? OctaveReference::C3 : toOctaveReference(at(4));
    double t0 = isNone(at(5)) ? 0 : timeOf(at(5));
    auto tones = planChord(toKey(at(0)), toMode(at(1)), toInstrument(at(2)), volume, reference, t0);
    return wire(tones);
}
val planChord3(val a, val b, val c) {
    return planChordN({a, b, c});
}
val planChord4(val a, val b, val c, val d) {
    return planChordN({a, b, c, d});
}
val planChord5(val a, val b, val c, val d, val e) {
    return planChordN({a, b, c, d, e});
}
val planChord6(val a, val b, val c, val d, val e, val f) {
    return planChordN({a, b, c, d, e, f});
}

// planTonic(key, instrument, volume, octaveReference, t0)
val planTonicN(const std::vector<val>& a) {
    auto at = [&](std::size_t i) { return i < a.size() ? a[i] : val::undefined(); };
    double volume = isNone(at(2)) ? 1 : requireNumber(at(2), "volume");
    OctaveReference reference = isNone(at(3)) ? OctaveReference::C3 : toOctaveReference(at(3));
    double t0 = isNone(at(4)) ? 0 : timeOf(at(4));
    return wire(planTonic(toKey(at(0)), toInstrument(at(1)), volume, reference, t0));
}
val planTonic2(val a, val b) {
    return planTonicN({a, b});
}
val planTonic3(val a, val b, val c) {
    return planTonicN({a, b, c});
}
val planTonic4(val a, val b, val c, val d) {
    return planTonicN({a, b, c, d});
}
val planTonic5(val a, val b, val c, val d, val e) {
    return planTonicN({a, b, c, d, e});
}

// ---- Settings record

val accountSettingRangesJs() {
    WireJson ranges = WireJson::array();
    for (const pimlow::AccountSettingRange& r : pimlow::accountSettingRanges()) {
        ranges.push_back(WireJson{{"name", r.name}, {"min", r.low}, {"max", r.high}});
    }
    return toVal(ranges);
}

val defaultAccountSettingsJs() {
    return val::global("JSON").call<val>("parse", pimlow::toJson(pimlow::AccountSettings{}).dump());
}

val loadSettingsRecordJs(val stored) {
    auto text = optionalString(stored, "stored settings");
    return wire(loadSettingsRecord(text ? std::optional<std::string_view>(*text) : std::nullopt));
}

std::string saveSettingsRecordJs(val record) {
    if (!isObject(record)) throwTypeError("settings record must be an object");
    SettingsRecord r;
    r.octaves = toOctaveSpread(record["octaves"]);
    r.key = toKey(record["key"]);
    r.mode = toMode(record["mode"]);
    r.instrument = toInstrument(record["instrument"]);
    r.chordVolume = requireNumber(record["chordVolume"], "chordVolume");
    if (!(r.chordVolume > 0) || !std::isfinite(r.chordVolume)) throwTypeError("chordVolume must be greater than 0");
    r.referenceSound = toReferenceSound(record["referenceSound"]);
    r.octaveReference = toOctaveReference(record["octaveReference"]);
    r.playbackScaleOnError = requireBoolean(record["playbackScaleOnError"], "playbackScaleOnError");
    return saveSettingsRecord(r);
}

// ---- Exercise summary

int successRateJs(val exercises, val attempts) {
    return summarySuccessRate(requireInteger(exercises, "exercises"), requireInteger(attempts, "attempts"));
}
// `mistakes` is the totals' plain object; its keys come in the order of their first miss.
val sortMissedDegreesJs(val mistakes) {
    if (!isObject(mistakes)) throwTypeError("mistakes must be an object");
    std::vector<MissedDegree> missed;
    for (const val& degree : fromArray(val::global("Object").call<val>("keys", mistakes), "mistakes")) {
        missed.push_back({toDegree(degree), requireInteger(mistakes[degree], "count")});
    }
    val out = val::array();
    for (const MissedDegree& m : sortMissedDegrees(missed)) {
        val item = val::object();
        item.set("degree", std::string(degreeName(m.degree)));
        item.set("count", m.count);
        out.call<void>("push", item);
    }
    return out;
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_core) {
    using namespace emscripten;
    using namespace pimlow::js;
    constant("levelCount", pimlow::kLevelCount);
    constant("lessonCount", pimlow::kLessonCount);
    function("tonicMidi", &tonicMidi1);
    function("tonicMidi", &tonicMidi2);
    function("degreeMidi", &degreeMidi2);
    function("degreeMidi", &degreeMidi3);
    function("degreeMidi", &degreeMidi4);
    function("midiToFrequency", &midiToFrequencyJs);
    function("isDegreeExcluded", &isDegreeExcludedJs);
    function("scaleUpTo", &scaleUpToJs);
    function("randomOctaveOffset", &randomOctaveOffsetJs);
    function("pickTargetDegree", &pickTargetDegreeJs);
    function("degreeLabel", &degreeLabel3);
    function("degreeLabel", &degreeLabel4);
    function("keyLabel", &keyLabelJs);
    function("intervalNameKey", &intervalNameKeyJs);

    function("modeForLevel", &modeForLevelJs);
    function("levelForMode", &levelForModeJs);
    function("lessonById", &lessonByIdJs);
    function("lessonNoteSet", &lessonNoteSetJs);
    function("isLessonUnlocked", &isLessonUnlockedJs);
    function("masteredLessonsFromSummary", &masteredLessonsFromSummaryJs);
    function("loadCurriculumPosition", &loadCurriculumPositionJs);
    function("saveCurriculumPosition", &saveCurriculumPositionJs);

    function("midiToStaffPitch", &midiToStaffPitch1);
    function("midiToStaffPitch", &midiToStaffPitch3);
    function("buildIntervalScore", &buildIntervalScore2);
    function("buildIntervalScore", &buildIntervalScore4);

    function("planTone", &planTone4);
    function("planTone", &planTone5);
    function("planNote", &planNote2);
    function("planNote", &planNote3);
    function("planNote", &planNote4);
    function("planNote", &planNote5);
    function("planNote", &planNote6);
    function("planNote", &planNote7);
    function("planChord", &planChord3);
    function("planChord", &planChord4);
    function("planChord", &planChord5);
    function("planChord", &planChord6);
    function("planTonic", &planTonic2);
    function("planTonic", &planTonic3);
    function("planTonic", &planTonic4);
    function("planTonic", &planTonic5);

    function("accountSettingRanges", &accountSettingRangesJs);
    function("defaultAccountSettings", &defaultAccountSettingsJs);
    function("loadSettingsRecord", &loadSettingsRecordJs);
    function("saveSettingsRecord", &saveSettingsRecordJs);

    function("successRate", &successRateJs);
    function("sortMissedDegrees", &sortMissedDegreesJs);
}

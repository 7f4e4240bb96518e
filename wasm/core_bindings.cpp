// The core's operations for JavaScript, under their own names. An argument with a default may be
// left out from the end, or given as null.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/account_settings.h"
#include "pimlow/cadence.h"
#include "pimlow/curriculum.h"
#include "pimlow/exercise_summary.h"
#include "pimlow/interval_score.h"
#include "pimlow/mastery.h"
#include "pimlow/melody.h"
#include "pimlow/pitch.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

namespace pimlow::js {
namespace {

OctaveReference referenceOrC3(const val& v) {
    // A left-out or null argument gives C3. Any other value must convert through
    // toOctaveReference.
    return orDefault(v, OctaveReference::C3, toOctaveReference);
}
double startTime(const val& t0) {
    // A left-out start time is 0.0. A given one must be a number.
    return orDefault(t0, 0.0, [](const val& v) { return requireNumber(v, "t0"); });
}
double volumeOrOne(const val& v) {
    // Volume defaults to 1.0. A given value only has to be a number here; unlike chordVolume in
    // saveSettingsRecordJs, no range is checked.
    return orDefault(v, 1.0, [](const val& given) { return requireNumber(given, "volume"); });
}

// ---- Pitch model

int tonicMidiJs(val key, val reference) {
    return tonicMidi(toKey(key), referenceOrC3(reference));
}
int degreeMidiJs(val degree, val key, val mode, val reference) {
    // Mode falls back to major and reference to C3. That is why only degree and key are required
    // in the registration below.
    return degreeMidi(toDegree(degree), toKey(key), orDefault(mode, Mode::Major, toMode), referenceOrC3(reference));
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
val resolutionToDoJs(val mode, val degree) {
    return wire(resolutionToDo(toMode(mode), toDegree(degree)));
}
int randomOctaveOffsetJs(val octaves, val uniform) {
    // The caller supplies the uniform draw as a number. The spread converts through
    // toOctaveSpread.
    return randomOctaveOffset(toOctaveSpread(octaves), requireNumber(uniform, "uniform"));
}
val pickTargetDegreeJs(val notes, val mode, val previous, val uniform) {
    auto degrees = toDegrees(notes, "notes");
    // A left-out previous reaches the core as an empty optional. Every entry of notes must convert
    // to a degree.
    auto picked =
        pickTargetDegree(degrees, toMode(mode), optionalOf(previous, toDegree), requireNumber(uniform, "uniform"));
    // When the core picks nothing, JavaScript gets null.
    return picked ? wire(*picked) : val::null();
}
std::string degreeLabelJs(val degree, val nomenclature, val key, val mode) {
    return degreeLabel(toDegree(degree), toNomenclature(nomenclature), toKey(key),
                       orDefault(mode, Mode::Major, toMode));
}
std::string keyLabelJs(val key, val nomenclature) {
    // Converted to std::string, the type the binding hands to JavaScript as a string.
    return std::string(keyLabel(toKey(key), toNomenclature(nomenclature)));
}
std::string intervalNameKeyJs(val degree, val mode) {
    return std::string(intervalNameKey(toDegree(degree), toMode(mode)));
}

// ---- Curriculum

std::string modeForLevelJs(val level) {
    return std::string(modeName(modeForLevel(requireInteger(level, "level"))));
}
int levelForModeJs(val mode) {
    // A non-string mode is not an error here. It becomes an empty string, and levelForMode decides
    // the result.
    return levelForMode(mode.isString() ? mode.as<std::string>() : std::string());
}
val lessonByIdJs(val id) {
    return wire(lessonById(requireInteger(id, "lesson")));
}
val lessonNoteSetJs(val level, val lesson) {
    if (!isObject(lesson)) throwTypeError(mustBe("lesson", "a lesson record"));
    // Only playableNotes is read from the JavaScript lesson. The id 0 and the one-octave spread
    // just complete the Lesson that lessonNoteSet takes.
    Lesson record{0, toDegrees(lesson["playableNotes"], "playableNotes"), OctaveSpread::One};
    return wire(lessonNoteSet(requireInteger(level, "level"), record));
}
bool isLessonUnlockedJs(val level, val lesson, val loggedIn, val masteredTexts) {
    MasteredLessons mastered;
    // A left-out or null list means no lesson is mastered. Each given entry must be a string.
    if (!isNone(masteredTexts)) {
        for (const val& text : fromArray(masteredTexts, "mastered")) mastered.insert(requireString(text, "mastered"));
    }
    // loggedIn must be a real boolean, not just a truthy value.
    return isLessonUnlocked(requireInteger(level, "level"), requireInteger(lesson, "lesson"),
                            requireBoolean(loggedIn, "loggedIn"), mastered);
}
val masteredLessonsFromSummaryJs(val summaryByLesson) {
    // The plain per-lesson map is wrapped under summaryByLesson, so readResultsSummary can parse
    // it as it would a whole results body.
    return wire(
        masteredLessonsFromSummary(readResultsSummary(nlohmann::json{{"summaryByLesson", toJson(summaryByLesson)}})));
}
val loadCurriculumPositionJs(val stored, val defaultLevel) {
    auto text = optionalString(stored, "stored");
    // The string_view points into text, which lives until this call returns.
    return wire(loadCurriculumPosition(text ? std::optional<std::string_view>(*text) : std::nullopt,
                                       requireInteger(defaultLevel, "defaultLevel")));
}
std::string saveCurriculumPositionJs(val position) {
    // Only level and lesson are read, and both must be integers. Other fields on the object are
    // ignored.
    if (!isObject(position)) throwTypeError(mustBe("position", "an object"));
    return saveCurriculumPosition(
        {requireInteger(position["level"], "level"), requireInteger(position["lesson"], "lesson")});
}

// ---- Staff notation

val midiToStaffPitchJs(val midi, val key, val mode) {
    // Key and mode are each optional. A left-out one reaches the core as an empty optional, not as
    // C or major.
    return wire(midiToStaffPitch(requireInteger(midi, "midi"), optionalOf(key, toKey), optionalOf(mode, toMode)));
}
std::string buildIntervalScoreJs(val refMidi, val targetMidi, val key, val mode) {
    return buildIntervalScore(requireInteger(refMidi, "refMidi"), requireInteger(targetMidi, "targetMidi"),
                              optionalOf(key, toKey), optionalOf(mode, toMode));
}
std::string buildMelodyScoreJs(val tonicMidi, val melody, val key, val mode) {
    std::vector<int> midis;
    // Every melody entry must be an integer MIDI number, and the array order is kept.
    for (const val& midi : fromArray(melody, "melody")) midis.push_back(requireInteger(midi, "midi"));
    // Unlike buildIntervalScore, key and mode are both required here.
    return buildMelodyScore(requireInteger(tonicMidi, "tonicMidi"), midis, toKey(key), toMode(mode));
}

// ---- Tone plans

val planToneJs(val instrument, val midi, val duration, val peakGain, val t0) {
    return wire(planTone(toInstrument(instrument), requireInteger(midi, "midi"), requireNumber(duration, "duration"),
                         requireNumber(peakGain, "peakGain"), startTime(t0)));
}
val planNoteJs(val degree, val key, val mode, val octaveOffset, val instrument, val reference, val t0) {
    // octaveOffset defaults to 0. Mode, instrument and reference fall back to major, piano and C3.
    const int offset = orDefault(octaveOffset, 0, [](const val& v) { return requireInteger(v, "octaveOffset"); });
    return wire(planNote(toDegree(degree), toKey(key), orDefault(mode, Mode::Major, toMode), offset,
                         orDefault(instrument, Instrument::Piano, toInstrument), referenceOrC3(reference),
                         startTime(t0)));
}
val planChordJs(val key, val mode, val instrument, val volume, val reference, val t0) {
    // Key, mode and instrument are required. Volume, reference and start time use the defaults
    // above when left out.
    return wire(planChord(toKey(key), toMode(mode), toInstrument(instrument), volumeOrOne(volume),
                          referenceOrC3(reference), startTime(t0)));
}
val cadenceChordsJs(val key, val mode, val reference) {
    return wire(cadenceChords(toKey(key), toMode(mode), referenceOrC3(reference)));
}
val planCadenceJs(val key, val mode, val instrument, val volume, val reference, val t0) {
    return wire(planCadence(toKey(key), toMode(mode), toInstrument(instrument), volumeOrOne(volume),
                            referenceOrC3(reference), startTime(t0)));
}
val planTonicJs(val key, val instrument, val volume, val reference, val t0) {
    return wire(
        planTonic(toKey(key), toInstrument(instrument), volumeOrOne(volume), referenceOrC3(reference), startTime(t0)));
}

// `notes` as the `playMelody` effect hands them over: `{degree, octaveOffset}`.
val planMelodyJs(val notes, val key, val mode, val instrument, val reference, val t0) {
    std::vector<MelodyNote> melody;
    // Each note must be an object whose degree converts and whose octaveOffset is an integer.
    // Unlike planNoteJs, the offset has no default here.
    for (const val& note : fromArray(notes, "notes")) {
        if (!isObject(note)) throwTypeError(mustBe("notes", "an array of {degree, octaveOffset}"));
        melody.push_back({toDegree(note["degree"]), requireInteger(note["octaveOffset"], "octaveOffset")});
    }
    return wire(planMelody(melody, toKey(key), toMode(mode), toInstrument(instrument), referenceOrC3(reference),
                           startTime(t0)));
}

// ---- Settings

val accountSettingRangesJs() {
    return wire(accountSettingRanges());
}
val defaultAccountSettingsJs() {
    // Default-constructed, so the values sent are whatever AccountSettings' member initialisers
    // set.
    return wire(AccountSettings{});
}
val loadSettingsRecordJs(val stored) {
    auto text = optionalString(stored, "stored");
    return wire(loadSettingsRecord(text ? std::optional<std::string_view>(*text) : std::nullopt));
}
std::string saveSettingsRecordJs(val record) {
    if (!isObject(record)) throwTypeError(mustBe("record", "a settings record"));
    // Every field except notesPerExercise must be present and valid. The first bad field throws,
    // and nothing is saved.
    SettingsRecord r;
    r.octaves = toOctaveSpread(record["octaves"]);
    r.key = toKey(record["key"]);
    r.mode = toMode(record["mode"]);
    r.instrument = toInstrument(record["instrument"]);
    r.chordVolume = requireNumber(record["chordVolume"], "chordVolume");
    // A number that isChordVolume rejects fails here. The error names the rule as greater than 0.
    if (!isChordVolume(r.chordVolume)) throwTypeError(mustBe("chordVolume", "greater than 0"));
    r.referenceSound = toReferenceSound(record["referenceSound"]);
    r.octaveReference = toOctaveReference(record["octaveReference"]);
    r.playbackScaleOnError = requireBoolean(record["playbackScaleOnError"], "playbackScaleOnError");
    r.resolveToDo = requireBoolean(record["resolveToDo"], "resolveToDo");
    r.focusOnWeakNotes = requireBoolean(record["focusOnWeakNotes"], "focusOnWeakNotes");
    r.randomKey = requireBoolean(record["randomKey"], "randomKey");
    // Left out of a record of single notes, as the core writes it.
    r.notesPerExercise =
        orDefault(record["notesPerExercise"], 1, [](const val& v) { return requireInteger(v, "notesPerExercise"); });
    // Worked case: a record without notesPerExercise gets 1 and passes. One with 6 reads as an
    // integer but fails here, and the error names 1 to 5.
    if (!isNotesPerExercise(r.notesPerExercise)) throwTypeError(mustBe("notesPerExercise", "an integer from 1 to 5"));
    // Returns the text form that loadSettingsRecordJs reads back.
    return saveSettingsRecord(r);
}

val masteryRuleJs() {
    // The fixed mastery rule, handed over as data rather than computed per call.
    return wire(kMasteryRule);
}

// ---- Exercise summary

int successRateJs(val exercises, val attempts) {
    // Both counts must be integers. The rate comes back as the int that summarySuccessRate gives.
    return summarySuccessRate(requireInteger(exercises, "exercises"), requireInteger(attempts, "attempts"));
}
// `mistakes` is the totals' plain object; its keys come in the order of their first miss.
val sortMissedDegreesJs(val mistakes) {
    if (!isObject(mistakes)) throwTypeError(mustBe("mistakes", "an object"));
    std::vector<MissedDegree> missed;
    // Object.keys supplies the property names. Each name must convert to a degree, and the value
    // looked up by that same name must be an integer count.
    for (const val& degree : fromArray(val::global("Object").call<val>("keys", mistakes), "mistakes")) {
        missed.push_back({toDegree(degree), requireInteger(mistakes[degree], "count")});
    }
    // The list is built in key order, and sortMissedDegrees decides the final order.
    return wire(sortMissedDegrees(missed));
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_core) {
    using namespace emscripten;
    using namespace pimlow::js;
    // Exported as fixed values, not as functions.
    constant("levelCount", pimlow::kLevelCount);
    constant("lessonCount", pimlow::kLessonCount);
    // The number counts the leading arguments JavaScript must pass. Here key is required and
    // reference may be left out, matching the orDefault reading in tonicMidiJs.
    functionWithOptionalArguments<&tonicMidiJs, 1>("tonicMidi");
    functionWithOptionalArguments<&degreeMidiJs, 2>("degreeMidi");
    function("midiToFrequency", &midiToFrequencyJs);
    function("isDegreeExcluded", &isDegreeExcludedJs);
    function("scaleUpTo", &scaleUpToJs);
    function("resolutionToDo", &resolutionToDoJs);
    function("randomOctaveOffset", &randomOctaveOffsetJs);
    function("pickTargetDegree", &pickTargetDegreeJs);
    // Degree, nomenclature and key are required; mode may be left out.
    functionWithOptionalArguments<&degreeLabelJs, 3>("degreeLabel");
    function("keyLabel", &keyLabelJs);
    function("intervalNameKey", &intervalNameKeyJs);

    function("modeForLevel", &modeForLevelJs);
    function("levelForMode", &levelForModeJs);
    function("lessonById", &lessonByIdJs);
    function("lessonNoteSet", &lessonNoteSetJs);
    function("isLessonUnlocked", &isLessonUnlockedJs);
    function("masteredLessonsFromSummary", &masteredLessonsFromSummaryJs);
    function("masteryRule", &masteryRuleJs);
    function("loadCurriculumPosition", &loadCurriculumPositionJs);
    function("saveCurriculumPosition", &saveCurriculumPositionJs);

    // Key and mode may both be left out, matching the two optionalOf readings.
    functionWithOptionalArguments<&midiToStaffPitchJs, 1>("midiToStaffPitch");
    functionWithOptionalArguments<&buildIntervalScoreJs, 2>("buildIntervalScore");
    function("buildMelodyScore", &buildMelodyScoreJs);

    // Only t0 may be left out. Instrument, midi, duration and peakGain are all required.
    functionWithOptionalArguments<&planToneJs, 4>("planTone");
    // Degree and key are required. The other five fall back to the defaults read in planNoteJs.
    functionWithOptionalArguments<&planNoteJs, 2>("planNote");
    functionWithOptionalArguments<&planChordJs, 3>("planChord");
    functionWithOptionalArguments<&planTonicJs, 2>("planTonic");
    functionWithOptionalArguments<&cadenceChordsJs, 2>("cadenceChords");
    functionWithOptionalArguments<&planCadenceJs, 3>("planCadence");
    // Notes, key, mode and instrument are required. Reference and t0 may be left out.
    functionWithOptionalArguments<&planMelodyJs, 4>("planMelody");

    function("accountSettingRanges", &accountSettingRangesJs);
    function("defaultAccountSettings", &defaultAccountSettingsJs);
    function("loadSettingsRecord", &loadSettingsRecordJs);
    function("saveSettingsRecord", &saveSettingsRecordJs);

    function("successRate", &successRateJs);
    function("sortMissedDegrees", &sortMissedDegreesJs);
}

/*
 * Loads and saves the user's training settings as JSON. Loading is lenient: empty or malformed
 * input, or a non-object, gives a default SettingsRecord. Each member replaces its default only
 * when it is present and reads as valid. Saving goes through the to_json overloads, which share
 * writeFirstFields and writeFunctionalFields. The SettingsRecord form inserts mode and octaves
 * between them, while the TrainingParameters form leaves those two out.
 */
#include "pimlow/settings_record.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "pimlow/melody.h"
#include "records/json_reader.h"
#include "records/names.h"

namespace pimlow {
namespace {

// parseName casts a position to ReferenceSound, so this order must match the enumerators' order.
constexpr std::array<std::string_view, 4> kReferenceSoundNames{"chord", "tonic", "none", "cadence"};

// Whole numbers are written as JavaScript writes them: 1, not 1.0.
WireJson number(double value) {
    // Example: 1.0 is written as the integer 1, while 0.75 stays a double. The 1e15 bound keeps
    // the cast within long long.
    if (std::floor(value) == value && std::fabs(value) < 1e15) return static_cast<long long>(value);
    return value;
}

}  // namespace

std::string_view referenceSoundName(ReferenceSound sound) {
    return detail::nameOf(kReferenceSoundNames, sound);
}
std::optional<ReferenceSound> parseReferenceSound(std::string_view text) {
    return detail::parseName<ReferenceSound>(kReferenceSoundNames, text);
}

bool isChordVolume(double volume) {
    return std::isfinite(volume) && volume > 0;
}

bool isNotesPerExercise(long long notes) {
    return notes >= kMinNotesPerExercise && notes <= kMaxNotesPerExercise;
}

SettingsRecord loadSettingsRecord(std::optional<std::string_view> stored) {
    using namespace detail;
    SettingsRecord record;
    if (!stored || stored->empty()) return record;
    // With exceptions off, nlohmann returns a discarded value on bad JSON instead of throwing.
    auto parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return record;

    // A present octaves member that does not parse keeps the default, just as an absent one does.
    if (const auto* octaves = member(parsed, "octaves"))
        record.octaves = octaveSpreadFromJson(*octaves).value_or(record.octaves);
    record.key = identifierMember(parsed, "key", kAllKeys, keyName).value_or(record.key);
    record.mode = identifierMember(parsed, "mode", kAllModes, modeName).value_or(record.mode);
    record.instrument =
        identifierMember(parsed, "instrument", kAllInstruments, instrumentName).value_or(record.instrument);
    record.referenceSound = identifierMember(parsed, "referenceSound", kAllReferenceSounds, referenceSoundName)
                                .value_or(record.referenceSound);
    record.octaveReference = identifierMember(parsed, "octaveReference", kAllOctaveReferences, octaveReferenceName)
                                 .value_or(record.octaveReference);
    // A volume that is not finite or not above zero is ignored, not clamped.
    if (auto volume = numberMember(parsed, "chordVolume"); volume && isChordVolume(*volume))
        record.chordVolume = *volume;
    record.playbackScaleOnError = booleanMember(parsed, "playbackScaleOnError").value_or(record.playbackScaleOnError);
    record.resolveToDo = booleanMember(parsed, "resolveToDo").value_or(record.resolveToDo);
    record.focusOnWeakNotes = booleanMember(parsed, "focusOnWeakNotes").value_or(record.focusOnWeakNotes);
    record.randomKey = booleanMember(parsed, "randomKey").value_or(record.randomKey);
    // The integer must lie within kMinNotesPerExercise..kMaxNotesPerExercise, or the default
    // stays.
    if (auto notes = integerMember(parsed, "notesPerExercise"); notes && isNotesPerExercise(*notes))
        record.notesPerExercise = static_cast<int>(*notes);
    return record;
}

std::string saveSettingsRecord(const SettingsRecord& record) {
    // Converts through the SettingsRecord to_json overload below.
    return WireJson(record).dump();
}

void to_json(WireJson& j, ReferenceSound sound) {
    j = referenceSoundName(sound);
}
namespace {

void writeFirstFields(WireJson& j, const TrainingParameters& p) {
    // Assigns j whole, which discards anything in it, so it must run before any other member is
    // written.
    j = WireJson{{"key", p.key},
                 {"instrument", p.instrument},
                 {"chordVolume", number(p.chordVolume)},
                 {"referenceSound", p.referenceSound},
                 {"octaveReference", p.octaveReference},
                 {"playbackScaleOnError", p.playbackScaleOnError}};
}
void writeFunctionalFields(WireJson& j, const TrainingParameters& p) {
    j["resolveToDo"] = p.resolveToDo;
    j["focusOnWeakNotes"] = p.focusOnWeakNotes;
    j["randomKey"] = p.randomKey;
    // A count of 1 is left out of the output entirely.
    if (p.notesPerExercise != 1) j["notesPerExercise"] = p.notesPerExercise;
}

}  // namespace

void to_json(WireJson& j, const TrainingParameters& p) {
    writeFirstFields(j, p);
    writeFunctionalFields(j, p);
}
void to_json(WireJson& j, const SettingsRecord& record) {
    writeFirstFields(j, record);
    j["mode"] = record.mode;
    j["octaves"] = record.octaves;
    writeFunctionalFields(j, record);
}

}  // namespace pimlow

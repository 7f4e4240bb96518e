/*
 * Loads and saves the stored settings record as JSON and converts reference sounds to and from
 * their wire names. Loading is lenient: it starts from a default record and takes a member only
 * when it is present, of the right type and recognised, so missing, empty or unparsable text
 * yields the defaults. Saving writes the training parameters first, then adds mode and octaves to
 * the same object.
 */
#include "pimlow/settings_record.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "names.h"

namespace pimlow {
namespace {

// The reference sounds' wire names, looked up through the detail name helpers used below.
constexpr std::array<std::string_view, 3> kReferenceSoundNames{"chord", "tonic", "none"};

// Returns nullopt when the member is absent, is not a string, or is text that parse rejects. The
// return type follows parse's.
template <class Parse>
auto textMember(const nlohmann::json& object, const char* member, Parse parse) -> decltype(parse("")) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return parse(it->get_ref<const std::string&>());
}

// An absent member gives nullopt; a present one is left entirely to octaveSpreadFromJson.
std::optional<OctaveSpread> octavesMember(const nlohmann::json& object) {
    auto it = object.find("octaves");
    return it == object.end() ? std::nullopt : octaveSpreadFromJson(*it);
}

// Whole numbers are written as JavaScript writes them: 1, not 1.0.
WireJson number(double value) {
    // Values of 1e15 and above stay doubles, within the range where a double holds whole numbers
    // exactly. For example, 2.0 is written as 2 and 2.5 stays 2.5.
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

SettingsRecord loadSettingsRecord(std::optional<std::string_view> stored) {
    SettingsRecord record;
    // Absent or empty text gives the default record without an attempt to parse.
    if (!stored || stored->empty()) return record;
    // Parses without exceptions, so malformed text comes back discarded and the defaults are
    // returned.
    auto parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return record;

    if (auto v = octavesMember(parsed)) record.octaves = *v;
    if (auto v = textMember(parsed, "key", parseKey)) record.key = *v;
    if (auto v = textMember(parsed, "mode", parseMode)) record.mode = *v;
    if (auto v = textMember(parsed, "instrument", parseInstrument)) record.instrument = *v;
    if (auto v = textMember(parsed, "referenceSound", parseReferenceSound)) record.referenceSound = *v;
    if (auto v = textMember(parsed, "octaveReference", parseOctaveReference)) record.octaveReference = *v;
    if (auto it = parsed.find("chordVolume"); it != parsed.end() && it->is_number()) {
        double volume = it->get<double>();
        // Non-finite, zero or negative volumes are ignored and the default is kept.
        if (std::isfinite(volume) && volume > 0) record.chordVolume = volume;
    }
    if (auto it = parsed.find("playbackScaleOnError"); it != parsed.end() && it->is_boolean()) {
        record.playbackScaleOnError = it->get<bool>();
    }
    return record;
}

std::string saveSettingsRecord(const SettingsRecord& record) {
    return WireJson(record).dump();
}

void to_json(WireJson& j, ReferenceSound sound) {
    j = referenceSoundName(sound);
}
void to_json(WireJson& j, const TrainingParameters& p) {
    j = WireJson{{"key", p.key},
                 {"instrument", p.instrument},
                 {"chordVolume", number(p.chordVolume)},
                 {"referenceSound", p.referenceSound},
                 {"octaveReference", p.octaveReference},
                 {"playbackScaleOnError", p.playbackScaleOnError}};
}
void to_json(WireJson& j, const SettingsRecord& record) {
    // Writes the training-parameter fields through their own to_json, then adds the two
    // record-only members to that same object.
    to_json(j, static_cast<const TrainingParameters&>(record));
    j["mode"] = record.mode;
    j["octaves"] = record.octaves;
}

}  // namespace pimlow

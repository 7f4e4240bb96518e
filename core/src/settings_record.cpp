#include "pimlow/settings_record.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "names.h"

namespace pimlow {
namespace {

constexpr std::array<std::string_view, 3> kReferenceSoundNames{"chord", "tonic", "none"};

template <class Parse>
auto textMember(const nlohmann::json& object, const char* member, Parse parse) -> decltype(parse("")) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return parse(it->get_ref<const std::string&>());
}

std::optional<OctaveSpread> octavesMember(const nlohmann::json& object) {
    auto it = object.find("octaves");
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) {
        return it->get_ref<const std::string&>() == "all" ? std::optional(OctaveSpread::All) : std::nullopt;
    }
    if (!it->is_number()) return std::nullopt;
    auto number = detail::integerValue(*it);
    return number ? octaveSpreadFromNumber(static_cast<int>(*number)) : std::nullopt;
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
    if (!stored || stored->empty()) return record;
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
        if (std::isfinite(volume) && volume > 0) record.chordVolume = volume;
    }
    if (auto it = parsed.find("playbackScaleOnError"); it != parsed.end() && it->is_boolean()) {
        record.playbackScaleOnError = it->get<bool>();
    }
    return record;
}

std::string saveSettingsRecord(const SettingsRecord& record) {
    nlohmann::ordered_json out;
    out["key"] = keyName(record.key);
    out["instrument"] = instrumentName(record.instrument);
    // Whole volumes are written as JavaScript would write them: 1, not 1.0.
    if (std::floor(record.chordVolume) == record.chordVolume && std::fabs(record.chordVolume) < 1e15) {
        out["chordVolume"] = static_cast<long long>(record.chordVolume);
    } else {
        out["chordVolume"] = record.chordVolume;
    }
    out["referenceSound"] = referenceSoundName(record.referenceSound);
    out["octaveReference"] = octaveReferenceName(record.octaveReference);
    out["playbackScaleOnError"] = record.playbackScaleOnError;
    out["mode"] = modeName(record.mode);
    if (record.octaves == OctaveSpread::All) {
        out["octaves"] = "all";
    } else {
        out["octaves"] = record.octaves == OctaveSpread::One ? 1 : (record.octaves == OctaveSpread::Three ? 3 : 5);
    }
    return out.dump();
}

}  // namespace pimlow

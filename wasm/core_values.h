// Conversions of the core's identifiers from plain JavaScript values, shared by the bindings.
#pragma once

#include <string_view>
#include <vector>

#include "js_value.h"
#include "pimlow/pitch.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

namespace pimlow::js {

// These give the generic requireIdentifier<E>(v, what) in js_value.h its lookup table for
// Instrument and ReferenceSound: `values` sets the order of the accepted texts listed in the
// TypeError, and `name` gives each value's text.
template <>
struct Identifiers<Instrument> {
    static constexpr const auto& values = kAllInstruments;
    static constexpr auto name = instrumentName;
};
template <>
struct Identifiers<ReferenceSound> {
    static constexpr const auto& values = kAllReferenceSounds;
    static constexpr auto name = referenceSoundName;
};

inline Key toKey(const val& v) {
    return requireIdentifier<Key>(v, "key");
}
inline Mode toMode(const val& v) {
    return requireIdentifier<Mode>(v, "mode");
}
inline Degree toDegree(const val& v) {
    return requireIdentifier<Degree>(v, "degree");
}
inline OctaveReference toOctaveReference(const val& v) {
    return requireIdentifier<OctaveReference>(v, "octaveReference");
}
inline Instrument toInstrument(const val& v) {
    return requireIdentifier<Instrument>(v, "instrument");
}
inline ReferenceSound toReferenceSound(const val& v) {
    return requireIdentifier<ReferenceSound>(v, "referenceSound");
}
// A text that names no nomenclature reads as "latin", as everywhere in the core.
inline Nomenclature toNomenclature(const val& v) {
    // A value that is not a string is refused with a TypeError before the fallback can apply.
    return nomenclatureOrLatin(requireString(v, "nomenclature"));
}

inline OctaveSpread toOctaveSpread(const val& v) {
    // The value goes through JSON, so both the number forms and the string "all" reach
    // octaveSpreadFromJson; anything it does not accept ends in a TypeError.
    if (auto spread = octaveSpreadFromJson(toJson(v))) return *spread;
    throwTypeError(mustBe("octaves", "1, 3, 5 or \"all\""));
}

inline std::vector<Degree> toDegrees(const val& v, std::string_view what) {
    std::vector<Degree> degrees;
    // A value that is not an array is reported under `what`, but a bad item is reported as
    // "degree". An empty array yields no degrees.
    for (const val& item : fromArray(v, what)) degrees.push_back(toDegree(item));
    return degrees;
}

}  // namespace pimlow::js

// Conversions of the core's identifiers to and from plain JavaScript values, shared by the bindings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "js_value.h"
#include "pimlow/pitch.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

namespace pimlow::js {

inline Key toKey(const val& v) {
    return requireIdentifier(v, "key", parseKey);
}
inline Mode toMode(const val& v) {
    return requireIdentifier(v, "mode", parseMode);
}
inline Degree toDegree(const val& v) {
    return requireIdentifier(v, "degree", parseDegree);
}
inline OctaveReference toOctaveReference(const val& v) {
    return requireIdentifier(v, "octave reference", parseOctaveReference);
}
inline Instrument toInstrument(const val& v) {
    return requireIdentifier(v, "instrument", parseInstrument);
}
inline ReferenceSound toReferenceSound(const val& v) {
    return requireIdentifier(v, "reference sound", parseReferenceSound);
}

inline OctaveSpread toOctaveSpread(const val& v) {
    if (auto spread = octaveSpreadFromJson(toJson(v))) return *spread;
    throwTypeError("octaves must be 1, 3, 5 or \"all\"");
}

inline std::vector<Degree> toDegrees(const val& v, std::string_view what) {
    std::vector<Degree> degrees;
    for (const val& item : fromArray(v, what)) degrees.push_back(toDegree(item));
    return degrees;
}

// Any core value with a wire form.
template <class T>
val wire(const T& value) {
    return toVal(WireJson(value));
}

}  // namespace pimlow::js

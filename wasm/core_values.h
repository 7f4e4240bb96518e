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
    if (v.isString() && v.as<std::string>() == "all") return OctaveSpread::All;
    if (v.isNumber()) {
        if (auto spread = octaveSpreadFromNumber(requireInteger(v, "octaves"))) return *spread;
    }
    throwTypeError("octaves must be 1, 3, 5 or \"all\"");
}

inline val fromOctaveSpread(OctaveSpread spread) {
    switch (spread) {
        case OctaveSpread::All: return str("all");
        case OctaveSpread::Three: return val(3);
        case OctaveSpread::Five: return val(5);
        case OctaveSpread::One: break;
    }
    return val(1);
}

inline val fromDegree(Degree d) {
    return str(degreeName(d));
}

inline std::vector<Degree> toDegrees(const val& v, std::string_view what) {
    std::vector<Degree> degrees;
    for (const val& item : fromArray(v, what)) degrees.push_back(toDegree(item));
    return degrees;
}

inline val fromParameters(const TrainingParameters& p) {
    val out = val::object();
    out.set("key", str(keyName(p.key)));
    out.set("instrument", str(instrumentName(p.instrument)));
    out.set("chordVolume", p.chordVolume);
    out.set("referenceSound", str(referenceSoundName(p.referenceSound)));
    out.set("octaveReference", str(octaveReferenceName(p.octaveReference)));
    out.set("playbackScaleOnError", p.playbackScaleOnError);
    return out;
}

inline val fromSettingsRecord(const SettingsRecord& record) {
    val out = fromParameters(record);
    out.set("mode", str(modeName(record.mode)));
    out.set("octaves", fromOctaveSpread(record.octaves));
    return out;
}

}  // namespace pimlow::js

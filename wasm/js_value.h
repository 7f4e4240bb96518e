// Conversions between plain JavaScript values and core types. Callers never hold C++ handles:
// everything crosses the boundary as strings, numbers, booleans, null, arrays and plain objects.
#pragma once

#include <emscripten/val.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimlow::js {

using emscripten::val;

[[noreturn]] inline void throwTypeError(const std::string& message) {
    val::global("TypeError").new_(val(message)).throw_();
}

inline bool isNone(const val& v) {
    return v.isNull() || v.isUndefined();
}

inline bool isObject(const val& v) {
    return !v.isNull() && v.typeOf().as<std::string>() == "object";
}

inline std::string requireString(const val& v, std::string_view what) {
    if (!v.isString()) throwTypeError(std::string(what) + " must be a string");
    return v.as<std::string>();
}

inline double requireNumber(const val& v, std::string_view what) {
    if (!v.isNumber()) throwTypeError(std::string(what) + " must be a number");
    return v.as<double>();
}

inline int requireInteger(const val& v, std::string_view what) {
    double d = requireNumber(v, what);
    if (!val::global("Number").call<bool>("isInteger", v) || d < -2147483648.0 || d > 2147483647.0) {
        throwTypeError(std::string(what) + " must be an integer");
    }
    return static_cast<int>(d);
}

inline bool requireBoolean(const val& v, std::string_view what) {
    if (!v.isTrue() && !v.isFalse()) throwTypeError(std::string(what) + " must be a boolean");
    return v.isTrue();
}

// Parses an identifier with one of the core's parse functions, or throws a TypeError naming it.
template <class Parse>
auto requireIdentifier(const val& v, std::string_view what, Parse parse) {
    std::string text = requireString(v, what);
    auto parsed = parse(text);
    if (!parsed) throwTypeError("unknown " + std::string(what) + ": " + text);
    return *parsed;
}

template <class T, class Convert>
val toArray(const std::vector<T>& items, Convert convert) {
    val array = val::array();
    for (const T& item : items) array.call<void>("push", convert(item));
    return array;
}

inline std::vector<val> fromArray(const val& v, std::string_view what) {
    if (!v.isArray()) throwTypeError(std::string(what) + " must be an array");
    auto length = v["length"].as<unsigned>();
    std::vector<val> items;
    items.reserve(length);
    for (unsigned i = 0; i < length; ++i) items.push_back(v[i]);
    return items;
}

inline std::optional<std::string> optionalString(const val& v, std::string_view what) {
    if (isNone(v)) return std::nullopt;
    return requireString(v, what);
}

inline val str(std::string_view text) {
    return val(std::string(text));
}

}  // namespace pimlow::js

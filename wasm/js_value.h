// Conversions between plain JavaScript values and core types. Callers never hold C++ handles:
// everything crosses the boundary as strings, numbers, booleans, null, arrays and plain objects.
#pragma once

#include <emscripten/val.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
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

// The core's wire form as a plain JavaScript value, members in the order the core wrote them.
inline val toVal(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::object: {
            val out = val::object();
            for (const auto& [name, member] : j.items()) out.set(name, toVal(member));
            return out;
        }
        case nlohmann::ordered_json::value_t::array: {
            val out = val::array();
            for (const auto& item : j) out.call<void>("push", toVal(item));
            return out;
        }
        case nlohmann::ordered_json::value_t::string: return val(j.get_ref<const std::string&>());
        case nlohmann::ordered_json::value_t::boolean: return val(j.get<bool>());
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        case nlohmann::ordered_json::value_t::number_float: return val(j.get<double>());
        default: return val::null();
    }
}

// A plain JavaScript value as JSON, the form the core reads (undefined members are left out).
inline nlohmann::json toJson(const val& v) {
    if (isNone(v)) return nullptr;
    auto parsed = nlohmann::json::parse(val::global("JSON").call<std::string>("stringify", v), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

// The value of a core parse, or a TypeError with its message.
template <class T>
T orThrow(std::variant<T, std::string> parsed) {
    if (auto* error = std::get_if<std::string>(&parsed)) throwTypeError(*error);
    return std::move(std::get<T>(parsed));
}

}  // namespace pimlow::js

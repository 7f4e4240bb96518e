// Conversions between plain JavaScript values and core types. Callers never hold C++ handles:
// everything crosses the boundary as strings, numbers, booleans, null, arrays and plain objects.
// A value that does not fit is refused with a TypeError in the core's own form, "<argument> must
// be <what it accepts>".
#pragma once

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pimlow/field_error.h"
#include "pimlow/pitch.h"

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
    if (!v.isString()) throwTypeError(mustBe(what, "a string"));
    return v.as<std::string>();
}

inline double requireNumber(const val& v, std::string_view what) {
    if (!v.isNumber()) throwTypeError(mustBe(what, "a number"));
    return v.as<double>();
}

inline int requireInteger(const val& v, std::string_view what) {
    double d = v.isNumber() ? v.as<double>() : 0.5;
    if (!val::global("Number").call<bool>("isInteger", v) || d < -2147483648.0 || d > 2147483647.0) {
        throwTypeError(mustBe(what, "an integer"));
    }
    return static_cast<int>(d);
}

inline bool requireBoolean(const val& v, std::string_view what) {
    if (!v.isTrue() && !v.isFalse()) throwTypeError(mustBe(what, "true or false"));
    return v.isTrue();
}

// One of `values`, given as its text.
template <class E, std::size_t N, class NameOf>
E requireIdentifier(const val& v, std::string_view what, const std::array<E, N>& values, NameOf nameOf) {
    if (v.isString()) {
        const std::string text = v.as<std::string>();
        for (E value : values) {
            if (nameOf(value) == text) return value;
        }
    }
    throwTypeError(mustBe(what, oneOf(values, nameOf)));
}

// The texts of one of the core's identifier types: every value in order, and its name. Those of
// the settings record and the synthesiser are in core_values.h.
template <class E>
struct Identifiers;
template <>
struct Identifiers<Key> {
    static constexpr const auto& values = kAllKeys;
    static constexpr auto name = keyName;
};
template <>
struct Identifiers<Mode> {
    static constexpr const auto& values = kAllModes;
    static constexpr auto name = modeName;
};
template <>
struct Identifiers<Degree> {
    static constexpr const auto& values = kAllDegrees;
    static constexpr auto name = degreeName;
};
template <>
struct Identifiers<OctaveReference> {
    static constexpr const auto& values = kAllOctaveReferences;
    static constexpr auto name = octaveReferenceName;
};

template <class E>
E requireIdentifier(const val& v, std::string_view what) {
    return requireIdentifier(v, what, Identifiers<E>::values, Identifiers<E>::name);
}
// The same, the type named by the core's parse function (parseKey …).
template <class Parse>
auto requireIdentifier(const val& v, std::string_view what, Parse) {
    return requireIdentifier<typename decltype(std::declval<Parse>()(""))::value_type>(v, what);
}

inline std::vector<val> fromArray(const val& v, std::string_view what) {
    if (!v.isArray()) throwTypeError(mustBe(what, "an array"));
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

// An argument that may be left out (undefined) or given as null: `fallback` then, else converted.
template <class T, class Convert>
T orDefault(const val& v, T fallback, Convert convert) {
    return isNone(v) ? fallback : convert(v);
}

// An argument that may be none (undefined or null).
template <class Convert>
auto optionalOf(const val& v, Convert convert) -> std::optional<decltype(convert(v))> {
    if (isNone(v)) return std::nullopt;
    return convert(v);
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

// Any core value with a wire form.
template <class T>
val wire(const T& value) {
    return toVal(WireJson(value));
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

// ---- Functions whose last arguments may be left out

namespace detail {

template <std::size_t>
using Arg = val;

template <class F>
struct ArgumentCount;
template <class R, class... A>
struct ArgumentCount<R (*)(A...)> {
    static constexpr std::size_t value = sizeof...(A);
};

// `Fn` called with the arguments given, and undefined for the rest of its `val` parameters.
template <auto Fn, class Given>
struct WithFirst;
template <auto Fn, std::size_t... I>
struct WithFirst<Fn, std::index_sequence<I...>> {
    static auto call(Arg<I>... given) {
        constexpr std::size_t all = ArgumentCount<decltype(Fn)>::value;
        const std::array<val, sizeof...(I)> args{std::move(given)...};
        return [&]<std::size_t... J>(std::index_sequence<J...>) {
            return Fn((J < sizeof...(I) ? args[J] : val::undefined())...);
        }
        (std::make_index_sequence<all>{});
    }
};

template <auto Fn, std::size_t Required, std::size_t... Extra>
void bindEachCount(const char* name, std::index_sequence<Extra...>) {
    (emscripten::function(name, &WithFirst<Fn, std::make_index_sequence<Required + Extra>>::call), ...);
}

}  // namespace detail

// Binds `Fn`, whose parameters are all `val`, under `name` for calls with `Required` arguments up
// to all of them: Embind counts arguments exactly, so each count gets its entry point, and the
// arguments left out reach `Fn` as undefined.
template <auto Fn, std::size_t Required>
void functionWithOptionalArguments(const char* name) {
    constexpr std::size_t all = detail::ArgumentCount<decltype(Fn)>::value;
    static_assert(Required <= all);
    detail::bindEachCount<Fn, Required>(name, std::make_index_sequence<all - Required + 1>{});
}

}  // namespace pimlow::js

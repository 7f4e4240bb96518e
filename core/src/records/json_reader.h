// Members of parsed JSON, read without exceptions (the WebAssembly build has none). Two ways over
// one set of conversions: the lenient reads of what the core only displays or falls back from give
// none for a member that is absent or of another type; a MemberReader, for what the core must
// refuse, keeps the first refusal, "<member> must be <what it accepts>".
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pimlow/field_error.h"

namespace pimlow::detail {

using Json = nlohmann::json;

// A JSON number with no fractional part, as JavaScript's Number.isInteger sees it.
inline std::optional<long long> integerValue(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(1LL << 53)) return std::nullopt;
            return static_cast<long long>(u);
        }
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0) {
            return static_cast<long long>(d);
        }
    }
    return std::nullopt;
}

// The identifier whose text `text` is.
template <class E, std::size_t N, class NameOf>
std::optional<E> identifierValue(std::string_view text, const std::array<E, N>& values, NameOf nameOf) {
    for (E value : values) {
        if (nameOf(value) == text) return value;
    }
    return std::nullopt;
}

// ---- Lenient reads: none for an absent member, a member of another type, or an object that is none

// Null counts as absent.
inline const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

inline std::optional<long long> integerMember(const Json& object, std::string_view name) {
    const Json* value = member(object, name);
    return value ? integerValue(*value) : std::nullopt;
}

inline std::optional<long long> integerMember(const Json& object, std::string_view name, long long low,
                                              long long high) {
    auto value = integerMember(object, name);
    return value && *value >= low && *value <= high ? value : std::nullopt;
}

// Finite numbers only.
inline std::optional<double> numberMember(const Json& object, std::string_view name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    double d = value->get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

inline std::optional<bool> booleanMember(const Json& object, std::string_view name) {
    const Json* value = member(object, name);
    return value && value->is_boolean() ? std::optional(value->get<bool>()) : std::nullopt;
}

inline std::optional<std::string> textMember(const Json& object, std::string_view name) {
    const Json* value = member(object, name);
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

template <class E, std::size_t N, class NameOf>
std::optional<E> identifierMember(const Json& object, std::string_view name, const std::array<E, N>& values,
                                  NameOf nameOf) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return identifierValue(value->get_ref<const std::string&>(), values, nameOf);
}

// A list that is absent or not an array is empty.
inline const Json& listMember(const Json& object, std::string_view name) {
    static const Json empty = Json::array();
    const Json* value = member(object, name);
    return value && value->is_array() ? *value : empty;
}

// ---- Reads that refuse

class MemberReader {
public:
    // `what` names the object in the refusal when it is not one ("Body must be a JSON object").
    MemberReader(const Json& object, std::string_view what) : object_(object) {
        if (!object.is_object()) refuse(mustBe(what, "a JSON object"));
    }

    // Members beyond `known` are refused, for forms that are replaced whole.
    void onlyKnown(std::initializer_list<std::string_view> known) {
        if (error_) return;
        for (const auto& item : object_.items()) {
            bool found = false;
            for (std::string_view k : known) found = found || k == item.key();
            if (!found) return refuse(mustBe(item.key(), "left out: it is not a field here"));
        }
    }

    // Whether an optional member is there to read (absent and null are not); false after a refusal.
    bool has(std::string_view name) const { return !error_ && member(object_, name) != nullptr; }

    // The member as it stands, null when absent, for a reader of its own.
    const Json& value(std::string_view name) const {
        static const Json none;
        const Json* found = member(object_, name);
        return found ? *found : none;
    }

    int integer(std::string_view name, long long low, long long high) {
        auto value = integerMember(object_, name, low, high);
        if (!value) {
            refuse(mustBe(name, "an integer from " + std::to_string(low) + " to " + std::to_string(high)));
            return 0;
        }
        return static_cast<int>(*value);
    }
    int integer(std::string_view name) {
        auto value = integerMember(object_, name, INT32_MIN, INT32_MAX);
        if (!value) refuse(mustBe(name, "an integer"));
        return value ? static_cast<int>(*value) : 0;
    }

    bool boolean(std::string_view name) {
        auto value = booleanMember(object_, name);
        if (!value) refuse(mustBe(name, "true or false"));
        return value.value_or(false);
    }

    double number(std::string_view name) {
        auto value = numberMember(object_, name);
        if (!value) refuse(mustBe(name, "a number"));
        return value.value_or(0);
    }

    std::string text(std::string_view name) {
        auto value = textMember(object_, name);
        if (!value) refuse(mustBe(name, "a string"));
        return value.value_or(std::string());
    }

    template <class E, std::size_t N, class NameOf>
    E identifier(std::string_view name, const std::array<E, N>& values, NameOf nameOf) {
        auto value = identifierMember(object_, name, values, nameOf);
        if (!value) refuse(mustBe(name, oneOf(values, nameOf)));
        return value.value_or(E{});
    }

    template <class E, std::size_t N, class NameOf>
    std::vector<E> identifiers(std::string_view name, const std::array<E, N>& values, NameOf nameOf) {
        std::vector<E> out;
        const Json* list = member(object_, name);
        bool valid = list && list->is_array();
        for (std::size_t i = 0; valid && i < list->size(); ++i) {
            const Json& item = (*list)[i];
            auto value =
                item.is_string() ? identifierValue(item.get_ref<const std::string&>(), values, nameOf) : std::nullopt;
            if (value) out.push_back(*value);
            valid = value.has_value();
        }
        if (!valid) refuse(mustBe(name, "an array of " + quotedNames(values, nameOf)));
        return out;
    }

    // An array of integers from 0 to 255.
    std::vector<int> bytes(std::string_view name) {
        std::vector<int> out;
        const Json* list = member(object_, name);
        bool valid = list && list->is_array();
        for (std::size_t i = 0; valid && i < list->size(); ++i) {
            const Json& item = (*list)[i];
            valid = item.is_number_integer() && item.get<long long>() >= 0 && item.get<long long>() <= 255;
            if (valid) out.push_back(item.get<int>());
        }
        if (!valid) refuse(mustBe(name, "an array of integers from 0 to 255"));
        return out;
    }

    // Absent and null are none.
    std::optional<int> optionalInteger(std::string_view name, long long low, long long high) {
        if (!has(name)) return std::nullopt;
        return integer(name, low, high);
    }

    // Keeps `message` unless an earlier refusal is kept already.
    void refuse(std::string message) {
        if (!error_) error_ = std::move(message);
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    const Json& object_;
    std::optional<std::string> error_;
};

}  // namespace pimlow::detail

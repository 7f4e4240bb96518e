// Reads the members of a JSON object one after another and keeps the first refusal: each wire
// form is checked in its own field order, and the error names the first field at fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "pimlow/exercise_result.h"

namespace pimlow::detail {

class FieldReader {
public:
    explicit FieldReader(const nlohmann::json& body) : body_(body) {
        if (!body.is_object()) error_ = FieldError{"Body must be a JSON object"};
    }

    // Members beyond `known` are refused, for forms that are replaced whole.
    template <std::size_t N>
    void onlyKnown(const std::string_view (&known)[N]) {
        if (error_) return;
        for (const auto& [name, value] : body_.items()) {
            bool found = false;
            for (std::string_view k : known) found = found || k == name;
            if (!found) return fail("Unknown field: " + name);
        }
    }

    int integer(const char* name, long long low, long long high) {
        if (error_) return 0;
        auto value = integerInRange(body_, name, low, high);
        if (!value) {
            fail(std::string(name) + " must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
            return 0;
        }
        return static_cast<int>(*value);
    }

    // Absent and null are both "none".
    std::optional<int> optionalInteger(const char* name, long long low, long long high) {
        if (error_) return std::nullopt;
        auto it = body_.find(name);
        if (it == body_.end() || it->is_null()) return std::nullopt;
        return integer(name, low, high);
    }

    bool boolean(const char* name) {
        if (error_) return false;
        auto it = body_.find(name);
        if (it == body_.end() || !it->is_boolean()) {
            fail(std::string(name) + " must be true or false");
            return false;
        }
        return it->get<bool>();
    }

    // A text that `parse` turns into a value; `allowed` lists the texts for the refusal.
    template <class Parse>
    auto identifier(const char* name, Parse parse, const char* allowed) -> typename decltype(parse(""))::value_type {
        using Value = typename decltype(parse(""))::value_type;
        if (error_) return Value{};
        auto it = body_.find(name);
        if (it != body_.end() && it->is_string()) {
            if (auto parsed = parse(it->template get_ref<const std::string&>())) return *parsed;
        }
        fail(std::string(name) + " must be one of " + allowed);
        return Value{};
    }

    const std::optional<FieldError>& error() const { return error_; }

private:
    void fail(std::string message) {
        if (!error_) error_ = FieldError{std::move(message)};
    }

    const nlohmann::json& body_;
    std::optional<FieldError> error_;
};

}  // namespace pimlow::detail

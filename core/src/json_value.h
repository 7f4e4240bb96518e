// Reading typed members out of parsed JSON without exceptions (the WebAssembly build has none).
#pragma once

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace pimlow::detail {

// A JSON number with no fractional part, as JavaScript's Number.isInteger sees it.
inline std::optional<long long> integerValue(const nlohmann::json& value) {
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

inline std::optional<long long> integerInRange(const nlohmann::json& object, const char* member, long long low,
                                               long long high) {
    auto it = object.find(member);
    if (it == object.end()) return std::nullopt;
    auto value = integerValue(*it);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace pimlow::detail

// Parameters of a request target's query ("?a=1&b=2").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow::server {

// The raw value of a parameter given exactly once; none when it is absent or repeated.
std::optional<std::string> queryParameter(std::string_view target, std::string_view name);
// Whether the parameter is there at all, with or without a value, once or more.
bool hasQueryParameter(std::string_view target, std::string_view name);

// A decimal integer, optionally negative, with at most `maxDigits` digits, nothing else.
std::optional<int> parseSmallInteger(std::string_view text, std::size_t maxDigits = 6);

}  // namespace pimlow::server

// The id a client gives an exercise result, so that a result sent again is stored once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow::server {

// A UUID in its text form, 8-4-4-4-12 hexadecimal digits in either case, in lower case; none for
// any other text, so that one id has one spelling.
std::optional<std::string> canonicalUuid(std::string_view text);

}  // namespace pimlow::server

// Text a person types for others to read: user names, class names, and passwords' length. One rule
// for the server and the interface, which once counted different units (code points and UTF-16
// units). Text is UTF-8 (the JSON parser and the browser have checked it).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pimlow {

// Marks (accents and the like) one character of a name may carry: enough for the writing of any
// script, few enough that a name cannot draw over the lines around it. The server's name rule
// counts them, on the name's folded form.
inline constexpr int kMaxMarksPerCharacter = 4;

// The characters (Unicode code points) of `text`, or none when it holds a control character (C0,
// DEL or C1), which no name or password may hold.
std::optional<std::size_t> printableChars(std::string_view text);

// `text` without the white space at either end: every character Unicode calls White_Space, blanks
// of every width (U+3000 IDEOGRAPHIC SPACE included) and line breaks.
std::string_view trimmedWhiteSpace(std::string_view text);

}  // namespace pimlow

/*
 * Counts and trims UTF-8 text by code point without validating it. codePointAt decodes from a lead
 * byte and stops at the first missing continuation byte. codePointBefore steps back over at most
 * three continuation bytes to find where the code point starts. printableChars refuses control
 * characters and otherwise counts code points, and trimmedWhiteSpace strips Unicode White_Space
 * from both ends.
 */
#include "pimlow/printable_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pimlow {
namespace {

// Unicode's White_Space property (PropList.txt), which has not changed since Unicode 6.3.
constexpr std::array<std::uint32_t, 25> kWhiteSpace{
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point that starts at `at`, and its length in bytes.
std::pair<std::uint32_t, std::size_t> codePointAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The sequence length comes from the lead byte alone. A stray continuation byte, 0x80 to 0xBF,
    // counts as a one-byte code point.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Masks off the length marker: lead 0xE2 has length 3 and mask 0x7F >> 3 = 0x0F, leaving 2.
    std::uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        // A cut-short sequence reports only the bytes it actually consumed, at least 1, so the
        // callers' loops always advance.
        if (at + k >= text.size() || !isContinuation(static_cast<unsigned char>(text[at + k]))) return {value, k};
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    }
    return {value, length};
}

// The code point that ends just before `end`, and its length in bytes.
std::pair<std::uint32_t, std::size_t> codePointBefore(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
    return {codePointAt(text, start).first, end - start};
}

bool isWhiteSpace(std::uint32_t c) {
    return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), c) != kWhiteSpace.end();
}

}  // namespace

std::optional<std::size_t> printableChars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const auto [c, length] = codePointAt(text, at);
        // Refuses the C0 controls, tab and newline included, as well as DEL and the C1 range.
        // Empty text counts 0.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
        at += length;
    }
    return count;
}

std::string_view trimmedWhiteSpace(std::string_view text) {
    while (!text.empty()) {
        const auto [c, length] = codePointAt(text, 0);
        if (!isWhiteSpace(c)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const auto [c, length] = codePointBefore(text, text.size());
        if (!isWhiteSpace(c)) break;
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace pimlow

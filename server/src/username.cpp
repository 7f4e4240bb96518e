/*
 * Decides whether a proposed account name may be registered, and reduces a name to the form on
 * which names are compared, both using ICU. usernameRefusal walks the UTF-8 one code point at a
 * time and returns the text of the first rule broken, or nullopt. foldedUsername NFKC case-folds
 * the name and trims it.
 */
#include "username.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <string>

namespace pimlow::server {
namespace {

// One text serves an empty name, a name that is too long, control characters and bytes that are
// not UTF-8.
const std::string kLengthRefusal =
    "Username must be 1 to " + std::to_string(kMaxUsernameChars) + " characters, without control characters";

// Control, format and unassigned characters, and everything Unicode calls invisible or
// direction-changing: they would let two names that read the same be two accounts.
bool isHidden(UChar32 c) {
    // The general category is checked first, then the binary properties that categories do not
    // cover.
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR: return true;
        default: break;
    }
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
           u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR);
}

}  // namespace

std::optional<std::string> usernameRefusal(std::string_view name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    // Counts code points, not bytes: 64 two-byte "é" count as 64 and are allowed.
    std::size_t count = 0;
    bool controls = false, hidden = false;
    UChar32 first = U_SENTINEL, last = U_SENTINEL;
    for (int32_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) return std::string(kLengthRefusal);  // not UTF-8: cannot come through the JSON parser
        if (first == U_SENTINEL) first = c;
        last = c;
        ++count;
        // Control characters are checked before isHidden, so they give the length text rather than
        // the invisible-character text.
        if (u_charType(c) == U_CONTROL_CHAR) {
            controls = true;
        } else if (isHidden(c)) {
            hidden = true;
        }
    }
    // Refusals are checked in a fixed order: length or control characters, then hidden characters,
    // then white space at the ends.
    if (count == 0 || count > kMaxUsernameChars || controls) return std::string(kLengthRefusal);
    if (hidden) {
        return std::string(
            "Username must not contain invisible characters or characters that change the text's direction");
    }
    // Only the first and last code points are tested, so an inner space as in "Anna Lee" is
    // allowed. Unicode white space includes the no-break space and the ideographic space.
    if (u_isUWhiteSpace(first) || u_isUWhiteSpace(last)) {
        return std::string("Username must not begin or end with a space");
    }
    return std::nullopt;
}

std::string foldedUsername(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    icu::UnicodeString folded;
    if (U_SUCCESS(status)) folded = fold->normalize(text, status);
    // If ICU cannot supply the normaliser, the name is only case-folded, with no NFKC step, so
    // full-width letters then stay distinct.
    if (U_FAILURE(status)) {
        folded = text;
        folded.foldCase();
    }
    std::string out;
    // trim() changes `folded` in place before it is converted back to UTF-8.
    folded.trim().toUTF8String(out);
    return out;
}

}  // namespace pimlow::server

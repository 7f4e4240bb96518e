#include "api/username.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "pimlow/printable_text.h"

namespace pimlow::server {
namespace {

// Control, format and unassigned characters, and everything Unicode calls invisible or
// direction-changing: they would let two names that read the same be two accounts.
bool isHidden(UChar32 c) {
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

icu::UnicodeString fold(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
    icu::UnicodeString folded;
    if (U_SUCCESS(status)) folded = normalizer->normalize(text, status);
    if (U_FAILURE(status)) {
        folded = text;
        folded.foldCase();
    }
    return folded;
}

// The spoof checker of Unicode's security mechanisms (UTS #39), set up once: after that its
// checks may run on any thread. Characters are those of the identifier profile, a space and
// ASCII punctuation; a name's letters must all be of one script (Han with kana counts as
// Japanese, Han with Hangul as Korean).
class NameProfile {
public:
    NameProfile() {
        UErrorCode status = U_ZERO_ERROR;
        allowed_.addAll(*uspoof_getRecommendedUnicodeSet(&status));
        allowed_.addAll(*uspoof_getInclusionUnicodeSet(&status));
        allowed_.add(0x20, 0x7E);
        allowed_.freeze();
        checker_ = uspoof_open(&status);
        uspoof_setAllowedUnicodeSet(checker_, &allowed_, &status);
        uspoof_setRestrictionLevel(checker_, USPOOF_SINGLE_SCRIPT_RESTRICTIVE);
        uspoof_setChecks(checker_, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS, &status);
        if (U_FAILURE(status)) {
            uspoof_close(checker_);
            checker_ = nullptr;
        }
    }
    ~NameProfile() { uspoof_close(checker_); }
    NameProfile(const NameProfile&) = delete;
    NameProfile& operator=(const NameProfile&) = delete;

    // The first character outside the profile, or none.
    std::optional<UChar32> firstOutside(const icu::UnicodeString& text) const {
        const int32_t end = allowed_.span(text, 0, USET_SPAN_CONTAINED);
        if (end >= text.length()) return std::nullopt;
        return text.char32At(end);
    }

    // The checks that failed, as USpoofChecks bits; all of them when ICU itself fails.
    int32_t check(const icu::UnicodeString& text) const {
        if (checker_ == nullptr) return USPOOF_ALL_CHECKS;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t failed = uspoof_check2UnicodeString(checker_, text, nullptr, &status);
        return U_SUCCESS(status) ? failed : USPOOF_ALL_CHECKS;
    }

    icu::UnicodeString skeleton(const icu::UnicodeString& text) const {
        icu::UnicodeString out;
        if (checker_ == nullptr) return text;
        UErrorCode status = U_ZERO_ERROR;
        uspoof_getSkeletonUnicodeString(checker_, 0, text, out, &status);
        return U_SUCCESS(status) ? out : text;
    }

private:
    icu::UnicodeSet allowed_;
    USpoofChecker* checker_ = nullptr;
};

const NameProfile& nameProfile() {
    static const NameProfile profile;
    return profile;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool hasLetterOrDigit(const icu::UnicodeString& text) {
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        if (u_isalnum(text.char32At(at))) return true;
    }
    return false;
}

// The character as it is and its code point, so that one that looks blank can still be told.
std::string describe(UChar32 c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // Appended piece by piece: GCC 12 takes `"\"" + std::string` for an overlapping copy at -O3 (a false
    // -Wrestrict, its bug 105651).
    std::string text(1, '"');
    text += toUtf8(icu::UnicodeString(c));
    text += "\" (";
    text += code;
    text += ')';
    return text;
}

// The longest run of marks (Mn, Mc, Me) on one character, as drawn: a letter that carries an accent of
// its own (ò) counts it, so that composing the first accent earns no extra one.
int mostMarksInARow(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString drawn = icu::Normalizer2::getNFDInstance(status)->normalize(text, status);
    if (U_FAILURE(status)) return std::numeric_limits<int>::max();
    int most = 0, run = 0;
    for (int32_t at = 0; at < drawn.length(); at = drawn.moveIndex32(at, 1)) {
        run = (U_GET_GC_MASK(drawn.char32At(at)) & U_GC_M_MASK) != 0 ? run + 1 : 0;
        most = std::max(most, run);
    }
    return most;
}

// The refusal's text for each kind of name, and its key in the interface's catalogue (none for a
// refusal that a kind of name never meets).
NameRefusal refusal(NameKind kind, std::string rest, const char* classNameCode, const char* usernameCode) {
    if (kind == NameKind::Username) return {"Username " + rest, usernameCode};
    return {"Class name " + rest, classNameCode};
}

}  // namespace

// A class name comes here trimmed and within its length (the core's parseClassName), so the first two
// refusals are a user name's alone.
std::optional<NameRefusal> nameRefusal(std::string_view name, NameKind kind) {
    const auto count = printableChars(name);
    if (!count || *count == 0 || *count > kMaxUsernameChars) {
        return refusal(kind,
                       "must be 1 to " + std::to_string(kMaxUsernameChars) + " characters, without control characters",
                       "", "serverErrorUsernameLength");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    bool hidden = false;
    UChar32 first = U_SENTINEL, last = U_SENTINEL;
    for (int32_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (first == U_SENTINEL) first = c;
        last = c;
        hidden = hidden || c < 0 || isHidden(c);
    }
    if (hidden) {
        return refusal(kind, "must not contain invisible characters or characters that change the text's direction",
                       "serverErrorClassNameHidden", "serverErrorUsernameInvisible");
    }
    if (u_isUWhiteSpace(first) || u_isUWhiteSpace(last)) {
        return refusal(kind, "must not begin or end with a space", "", "serverErrorUsernameSpaces");
    }
    // The rules apply to the folded form, which is what makes two names one: full-width letters
    // fold to ordinary ones and pass, a small capital stays what it is.
    const icu::UnicodeString folded = fold(fromUtf8(name));
    if (!hasLetterOrDigit(folded)) {
        return refusal(kind, "must contain at least one letter or digit", "serverErrorClassNameLetter",
                       "serverErrorUsernameNoLetter");
    }
    const NameProfile& profile = nameProfile();
    if (auto outside = profile.firstOutside(folded)) {
        return refusal(
            kind, "must not contain " + describe(*outside) + ": use letters, digits, spaces and common punctuation",
            "serverErrorClassNameCharacter", "serverErrorUsernameCharacter");
    }
    if (mostMarksInARow(folded) > kMaxMarksPerCharacter) {
        return refusal(kind,
                       "must not stack more than " + std::to_string(kMaxMarksPerCharacter) + " accents on a letter",
                       "serverErrorClassNameMarks", "serverErrorUsernameMarks");
    }
    const int32_t failed = profile.check(folded);
    if (failed & USPOOF_RESTRICTION_LEVEL) {
        return refusal(kind, "must be written in one script, not in letters of several (such as Latin and Cyrillic)",
                       "serverErrorClassNameScript", "serverErrorUsernameScripts");
    }
    if (failed & USPOOF_MIXED_NUMBERS) {
        return refusal(kind, "must not mix digits of different number systems", "serverErrorClassNameDigits",
                       "serverErrorUsernameDigits");
    }
    if (failed != 0) {
        return refusal(kind, "must not repeat an accent on the same letter", "serverErrorClassNameAccent",
                       "serverErrorUsernameAccents");
    }
    return std::nullopt;
}

std::string foldedUsername(std::string_view name) {
    return toUtf8(fold(fromUtf8(name)).trim());
}

std::string usernameSkeleton(std::string_view name) {
    // Of the name as shown, not of its folded form: "aIice" with a capital I must meet "alice",
    // and folding first would make the I an i. Case variants are one account by the folded form.
    return toUtf8(nameProfile().skeleton(fromUtf8(name)));
}

std::string usernameFormsVersion() {
    return U_ICU_VERSION;
}

}  // namespace pimlow::server

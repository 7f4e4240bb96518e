/*
 * Tests two helpers for text that users type. printableChars counts UTF-8 code points and gives
 * nullopt when a C0 control, DEL or a C1 control appears. trimmedWhiteSpace strips white space of
 * any width from both ends and leaves inner characters alone.
 */
#include "pimlow/printable_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pimlow {
namespace {

// Characters are code points, as both the server and the interface count them: an emoji outside
// the first plane is one character, not the two UTF-16 units a browser's maxLength counts.
TEST(PrintableText, CountsCodePointsAndRefusesControlCharacters) {
    struct Case {
        const char* what;
        std::string text;
        // nullopt marks a refused text; the empty string is not refused and counts 0.
        std::optional<std::size_t> chars;
    };
    // U+00A0 sits just past the C1 range U+0080 to U+009F, so it counts as a character here,
    // though the trimmer below removes it as white space.
    const Case cases[] = {
        {"plain letters", "Choir", 5},
        {"accented letters, two bytes each", "Cor\xc3\xa9", 4},
        {"a kanji, three bytes", "\xe5\x90\x88\xe5\x94\xb1", 2},
        {"an emoji, four bytes and two UTF-16 units", "\xf0\x9f\x8e\xb5", 1},
        {"a decomposed accent counts apart", "e\xcc\x81", 2},
        {"empty", "", 0},
        {"a line break", "a\nb", std::nullopt},
        {"a tab", "a\tb", std::nullopt},
        {"DEL", "a\x7f", std::nullopt},
        {"a C1 control (U+0085)", "a\xc2\x85", std::nullopt},
        {"a C1 control (U+009F)", "a\xc2\x9f", std::nullopt},
        {"U+00A0 is no control",
         "a\xc2\xa0"
         "b",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printableChars(c.text), c.chars);
    }
}

TEST(PrintableText, TrimsWhiteSpaceOfEveryWidth) {
    struct Case {
        const char* what;
        std::string text;
        std::string trimmed;
    };
    // The last two cases show that only whole white-space characters are cut: a zero-width space
    // stays, and so does a letter whose bytes are not white space.
    const Case cases[] = {
        {"blanks", "  Choir 2B  ", "Choir 2B"},
        {"ideographic spaces only", "\xe3\x80\x80\xe3\x80\x80", ""},
        {"no-break and thin spaces",
         "\xc2\xa0"
         "Choir\xe2\x80\x89",
         "Choir"},
        {"line breaks", "\nChoir\r\n", "Choir"},
        {"white space inside stays",
         "a\xe3\x80\x80"
         "b",
         "a\xe3\x80\x80"
         "b"},
        {"a zero-width space is no white space", "\xe2\x80\x8b", "\xe2\x80\x8b"},
        {"a letter ending in a three-byte character", "\xe5\x90\x88", "\xe5\x90\x88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trimmedWhiteSpace(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace pimlow

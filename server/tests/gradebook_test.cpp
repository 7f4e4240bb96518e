/*
 * Checks that csvText writes cells that spreadsheets read back as plain text, and that
 * gradebookDisposition builds a download header from a class name. Cells with a comma, quote or
 * line break are quoted, with inner quotes doubled. Cells that begin with a formula sign, or with
 * a tab or carriage return before one, get a leading apostrophe. Output begins with a byte order
 * mark and ends every row with CRLF.
 */
#include "api/gradebook.h"

#include <gtest/gtest.h>

namespace pimlow::server {
namespace {

// Each cell as the CSV text writes it, between the byte order mark and the line's end.
TEST(CsvText, QuotesWhereNeededAndDisarmsFormulas) {
    // `threat` goes only into the trace, so a failing case reports what the escaping guards
    // against.
    struct Case {
        const char* cell;
        const char* written;
        const char* threat;
    };
    const Case cases[] = {
        {"Ana", "Ana", ""},
        {"", "", ""},
        {"Level 2, lesson 3", "\"Level 2, lesson 3\"", "a comma would start a new column"},
        {"The \"best\" class", "\"The \"\"best\"\" class\"", "a quote would end the cell"},
        {"two\nlines", "\"two\nlines\"", "a line break would start a new row"},
        {"=1+1", "'=1+1", "a formula run on opening the file"},
        {"+Zed", "'+Zed", "a name read as a formula"},
        {"-2+3", "'-2+3", "a name read as a formula"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)", "a name read as a formula"},
        {"\t=1", "'\t=1", "a tab before a formula, dropped by some spreadsheets"},
        {"\r=1", "\"'\r=1\"", "a carriage return before a formula"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
         "a link that sends data away"},
        {"a=1", "a=1", "a sign inside a cell is harmless"},
        {"Chœur", "Chœur", ""},
    };
    // Each case is one row of one cell, so the expected text is the mark, the written cell and a
    // single CRLF.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + ": " + c.threat);
        EXPECT_EQ(csvText({{c.cell}}), std::string("\xEF\xBB\xBF") + c.written + "\r\n");
    }
    // Cells of a row are joined by commas, and every row ends with CRLF, the last one included.
    EXPECT_EQ(csvText({{"a", "b"}, {"1", "2"}}),
              "\xEF\xBB\xBF"
              "a,b\r\n1,2\r\n");
}

TEST(GradebookDisposition, AnAttachmentNamedAfterTheClass) {
    // The plain filename never changes; only the percent-encoded filename* carries the class name,
    // with its space as %20.
    EXPECT_EQ(gradebookDisposition("Choir 2B"),
              "attachment; filename=\"gradebook.csv\"; filename*=UTF-8''Choir%202B%20gradebook.csv");
    // Nothing of the name can end the header or reach another folder.
    EXPECT_EQ(gradebookDisposition("a\"; b/../c"),
              "attachment; filename=\"gradebook.csv\"; filename*=UTF-8''a%22%3B%20b%2F..%2Fc%20gradebook.csv");
}

}  // namespace
}  // namespace pimlow::server

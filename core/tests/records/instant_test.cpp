/*
 * Tests both directions between milliseconds since the Unix epoch and ISO 8601 text.
 * parseIsoInstant takes a date and time with Z or a ±hh:mm offset, in either letter case, with
 * optional seconds and one to nine fraction digits, and gives nullopt for every other form shown.
 * isoInstant writes UTC with exactly three fraction digits, and the last test feeds one into the
 * other.
 */
#include "pimlow/instant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pimlow {
namespace {

// 2026-03-05T17:30:00Z
constexpr long long kInstant = 1'772'731'800'000;

TEST(IsoInstant, ReadsADateTimeWithItsOffset) {
    struct Case {
        const char* text;
        std::optional<long long> expected;
    };
    // An offset is subtracted to reach UTC: 12:00-05:30 adds 5:30 to give 17:30, and 03:15+09:45
    // falls back across midnight to 17:30 the day before. A nine-digit fraction yields 123 ms, and
    // .2 yields 200.
    const Case cases[] = {
        {"2026-03-05T17:30:00Z", kInstant},
        {"2026-03-05T17:30Z", kInstant},
        {"2026-03-05t17:30:00z", kInstant},
        {"2026-03-05T18:30:00+01:00", kInstant},
        {"2026-03-05T12:00:00-05:30", kInstant},
        {"2026-03-06T03:15:00+09:45", kInstant},
        {"2026-03-05T17:30:00.250Z", kInstant + 250},
        {"2026-03-05T17:30:00.2Z", kInstant + 200},
        {"2026-03-05T17:30:00.123456789Z", kInstant + 123},
        {"2026-03-05T23:59:59+23:59", kInstant + (6 * 60 + 29) * 60'000LL + 59'000 - (23 * 60 + 59) * 60'000LL},
        {"1970-01-01T00:00:00Z", 0},
        // A local time alone could be any of 26 hours.
        {"2026-03-05T17:30:00", std::nullopt},
        {"2026-03-05", std::nullopt},
        {"2026-03-05 17:30:00Z", std::nullopt},
        {"2026-02-29T10:00:00Z", std::nullopt},
        {"2026-13-01T10:00:00Z", std::nullopt},
        {"2026-03-05T24:00:00Z", std::nullopt},
        {"2026-03-05T17:60:00Z", std::nullopt},
        {"2026-03-05T17:30:60Z", std::nullopt},
        {"2026-03-05T17:30:00+24:00", std::nullopt},
        {"2026-03-05T17:30:00+0100", std::nullopt},
        {"2026-03-05T17:30:00+01", std::nullopt},
        {"2026-03-05T17:30:00.Z", std::nullopt},
        {"2026-03-05T17:30:00.1234567890Z", std::nullopt},
        {"2026-03-05T17:30:00Z ", std::nullopt},
        {"2026-03-05T7:30:00Z", std::nullopt},
        {"+2026-03-05T17:30:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIsoInstant(c.text), c.expected);
    }
}

TEST(IsoInstant, WritesUtcWithMillisecondsAndReadsItBack) {
    EXPECT_EQ(isoInstant(kInstant), "2026-03-05T17:30:00.000Z");
    EXPECT_EQ(isoInstant(kInstant + 86'399'999 - 17 * 3'600'000LL - 30 * 60'000LL), "2026-03-05T23:59:59.999Z");
    // A negative count is floored into the preceding day, so -1 is the last millisecond before the
    // epoch.
    EXPECT_EQ(isoInstant(-1), "1969-12-31T23:59:59.999Z");
    for (long long ms : {0LL, kInstant, kInstant + 7, -86'400'001LL}) EXPECT_EQ(parseIsoInstant(isoInstant(ms)), ms);
}

}  // namespace
}  // namespace pimlow

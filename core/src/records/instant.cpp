/*
 * Converts between ISO 8601 instant text and a count of milliseconds since the epoch. The date
 * half goes through dayNumberOf and isoDate, and this file handles only the time of day and the
 * zone offset. Parsing accepts an optional seconds field, an optional fraction and either Z or a
 * ±HH:MM offset, and refuses anything left over. Formatting always writes UTC with exactly three
 * fraction digits.
 */
#include "pimlow/instant.h"

#include <cstdio>

#include "pimlow/progress_stats.h"

namespace pimlow {
namespace {

constexpr long long kMsPerDay = 86'400'000;

long long floorDiv(long long a, long long b) {
    // Rounds toward negative infinity where C++ division truncates toward zero, so a negative
    // remainder takes one off: floorDiv(-1, 86400000) is 0 - 1 = -1, not 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Reads exactly `count` decimal digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    // Refuses when fewer than `count` characters remain, and leaves `at` where it was on any
    // refusal.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    at += count;
    return value;
}

bool takes(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<long long> parseIsoInstant(std::string_view text) {
    // The shortest accepted form is "YYYY-MM-DDTHH:MMZ", which is 10 + 1 + 5 + 1 = 17 characters.
    if (text.size() < 17) return std::nullopt;
    // The first ten characters must form a date that dayNumberOf accepts, and the separator may be
    // 'T' or 't'.
    auto day = dayNumberOf(text.substr(0, 10));
    std::size_t at = 10;
    if (!day || !(takes(text, at, 'T') || takes(text, at, 't'))) return std::nullopt;
    auto hour = digits(text, at, 2);
    if (!hour || !takes(text, at, ':')) return std::nullopt;
    auto minute = digits(text, at, 2);
    if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
    int second = 0;
    int millisecond = 0;
    if (takes(text, at, ':')) {
        auto s = digits(text, at, 2);
        if (!s || *s > 59) return std::nullopt;
        second = *s;
        if (takes(text, at, '.')) {
            std::size_t places = 0;
            // Every fraction digit is consumed, but only the first three count and the rest are
            // dropped without rounding, so ".9999" gives 999.
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++places) {
                if (places < 3) millisecond = millisecond * 10 + (text[at] - '0');
            }
            // A dot needs at least one digit, and more than nine are refused.
            if (places == 0 || places > 9) return std::nullopt;
            // Scales a short fraction up to milliseconds: ".5" reads as 5 and becomes 500.
            for (std::size_t p = places; p < 3; ++p) millisecond *= 10;
        }
    }
    long long offsetMinutes = 0;
    if (!(takes(text, at, 'Z') || takes(text, at, 'z'))) {
        const bool east = takes(text, at, '+');
        if (!east && !takes(text, at, '-')) return std::nullopt;
        auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !takes(text, at, ':')) return std::nullopt;
        auto offsetMinute = digits(text, at, 2);
        if (!offsetMinute || *offsetHours > 23 || *offsetMinute > 59) return std::nullopt;
        // East offsets are positive, and the result below subtracts them to reach UTC: 12:00+02:00
        // gives offsetMinutes 120 and so 10:00 UTC.
        offsetMinutes = (east ? 1 : -1) * (*offsetHours * 60LL + *offsetMinute);
    }
    // Trailing text after the zone refuses the whole input.
    if (at != text.size()) return std::nullopt;
    return *day * kMsPerDay + *hour * 3'600'000LL + *minute * 60'000LL + second * 1000LL + millisecond -
           offsetMinutes * 60'000;
}

std::string isoInstant(long long msSinceEpoch) {
    // Floor division keeps the time of day in 0..86399999 even before the epoch, so -1 ms gives
    // day -1 and inDay 86399999, written as "T23:59:59.999Z".
    const long long day = floorDiv(msSinceEpoch, kMsPerDay);
    const long long inDay = msSinceEpoch - day * kMsPerDay;
    char time[32];
    std::snprintf(time, sizeof time, "T%02lld:%02lld:%02lld.%03lldZ", inDay / 3'600'000, inDay / 60'000 % 60,
                  inDay / 1000 % 60, inDay % 1000);
    return isoDate(day) + time;
}

}  // namespace pimlow

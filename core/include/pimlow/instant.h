// Instants as the API writes them: ISO 8601 date-times with their offset from UTC, kept as
// milliseconds since 1970-01-01T00:00:00Z.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow {

// "2026-03-05T18:30:00+01:00", "2026-03-05T17:30Z", seconds and up to nine digits of their fraction
// optional, the offset required ("Z" or ±HH:MM up to 23:59): a local time without one could be any of
// 26 hours. None for anything else, a day that no month has included.
std::optional<long long> parseIsoInstant(std::string_view text);

// In UTC with milliseconds: 2026-03-05T17:30:00.000Z.
std::string isoInstant(long long msSinceEpoch);

}  // namespace pimlow

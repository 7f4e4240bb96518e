/*
 * Handles calendar arithmetic and daily and per-degree statistics. Epoch milliseconds map to local
 * day numbers, where day 0 is the local day holding epoch 0, and day numbers map to and from
 * YYYY-MM-DD text. countsByLocalDay sums timed counts inside a window of local days, and toJson
 * writes them with the per-degree counts. dailyChart and degreeTable read that JSON back
 * defensively into a chart and a table. Both use modeSortKey, so known modes come in level order
 * and unknown names follow.
 */
#include "pimlow/progress_stats.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "pimlow/mastery.h"
#include "pimlow/melody_stats.h"
#include "pimlow/pitch.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using nlohmann::json;

constexpr long long kMsPerDay = 86'400'000;

long long floorDiv(long long a, long long b) {
    // Division that rounds toward negative infinity, so floorDiv(-1, kMsPerDay) is -1 and a
    // millisecond before midnight falls on the earlier day; b must not be 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Howard Hinnant's days_from_civil and civil_from_days (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counting Jan and Feb as the end of the previous year puts the leap day last in the year.
    y -= m <= 2 ? 1 : 0;
    const long long era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
    long long year;
    unsigned month, day;
};

Civil civilFromDays(long long z) {
    z += 719468;
    const long long era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::string memberText(const json& entry, const char* name) {
    // A missing member reads as empty text, which fails both dayNumberOf and parseMode.
    return detail::textMember(entry, name).value_or(std::string());
}

// Counts below 0 read as none.
long long memberCount(const json& entry, const char* name) {
    return std::max(detail::integerMember(entry, name).value_or(0), 0LL);
}

// Level order, then any other mode by name.
std::pair<int, std::string> modeSortKey(const std::string& mode) {
    auto parsed = parseMode(mode);
    // Unknown modes rank after every known one and among themselves by name.
    return {parsed ? static_cast<int>(*parsed) : static_cast<int>(kAllModes.size()), mode};
}

struct Counts {
    long long exercises = 0, successes = 0;
};

}  // namespace

bool isValidTzOffset(long long offsetMinutes) {
    // The offset must lie within the allowed range and be a whole number of steps.
    return offsetMinutes >= -kMaxTzOffsetMinutes && offsetMinutes <= kMaxTzOffsetMinutes &&
           offsetMinutes % kTzOffsetStepMinutes == 0;
}

long long localDayNumber(long long epochMs, int offsetMinutes) {
    // Shifting by the offset before dividing gives the local day: with offset 60, 23:30 UTC falls
    // on the next local day.
    return floorDiv(epochMs + static_cast<long long>(offsetMinutes) * 60'000, kMsPerDay);
}

std::string isoDate(long long dayNumber) {
    const Civil c = civilFromDays(dayNumber);
    char text[32];
    // Four digits are a minimum; years outside 0–9999 print in a form dayNumberOf refuses.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", c.year, c.month, c.day);
    return text;
}

std::optional<long long> dayNumberOf(std::string_view text) {
    // Only the exact shape YYYY-MM-DD, with digits in every other place, is accepted.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count) -> std::optional<unsigned> {
        unsigned value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value;
    };
    auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // The upper bound of the day is checked by the round trip below.
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    const long long day = daysFromCivil(*y, *m, *d);
    const Civil back = civilFromDays(day);
    if (back.month != *m || back.day != *d) return std::nullopt;  // 31 April and the like
    return day;
}

long long statsWindowStartMs(long long nowMs, int offsetMinutes, int days) {
    // The window is today and the days - 1 before it: with days 7 it starts six local days back.
    const long long firstDay = localDayNumber(nowMs, offsetMinutes) - (days - 1);
    // Converts that local midnight back to UTC milliseconds.
    return firstDay * kMsPerDay - static_cast<long long>(offsetMinutes) * 60'000;
}

std::vector<DailyCount> countsByLocalDay(const std::vector<TimedCount>& counts, long long nowMs, int offsetMinutes,
                                         int days) {
    const long long startMs = statsWindowStartMs(nowMs, offsetMinutes, days);
    // Keys order by day, then by mode rank, so the output is day-major; counts of modes with the
    // same name merge.
    std::map<std::pair<long long, std::pair<int, std::string>>, Counts> byDay;
    for (const TimedCount& count : counts) {
        if (count.epochMs < startMs) continue;
        Counts& sum = byDay[{localDayNumber(count.epochMs, offsetMinutes), modeSortKey(count.mode)}];
        sum.exercises += count.exercises;
        sum.successes += count.successes;
    }
    std::vector<DailyCount> daily;
    daily.reserve(byDay.size());
    for (const auto& [key, sum] : byDay) {
        daily.push_back({isoDate(key.first), key.second.second, sum.exercises, sum.successes});
    }
    return daily;
}

void sortDegreeCounts(std::vector<DegreeCount>& counts) {
    auto degreeKey = [](const std::string& note) {
        auto degree = parseDegree(note);
        return std::pair(degree ? static_cast<int>(*degree) : static_cast<int>(kAllDegrees.size()), note);
    };
    std::sort(counts.begin(), counts.end(), [&](const DegreeCount& a, const DegreeCount& b) {
        // Unknown modes and degrees sort after the known ones, then by name.
        return std::pair(modeSortKey(a.mode), degreeKey(a.note)) < std::pair(modeSortKey(b.mode), degreeKey(b.note));
    });
}

nlohmann::json toJson(const ResultsStats& stats) {
    json daily = json::array();
    for (const DailyCount& d : stats.daily) {
        daily.push_back({{"date", d.date}, {"mode", d.mode}, {"exercises", d.exercises}, {"successes", d.successes}});
    }
    json byDegree = json::array();
    for (const DegreeCount& d : stats.byDegree) {
        byDegree.push_back(
            {{"mode", d.mode}, {"note", d.note}, {"exercises", d.exercises}, {"successes", d.successes}});
    }
    json out = {{"daily", daily}, {"byDegree", byDegree}};
    // The melodies member is written only when there are melody counts.
    if (!stats.melodies.empty()) out["melodies"] = toJson(stats.melodies);
    return out;
}

DailyChart dailyChart(const nlohmann::json& daily) {
    DailyChart chart;
    std::map<std::pair<int, std::string>, std::map<long long, Counts>> byMode;
    std::optional<long long> first, last;
    if (daily.is_array()) {
        for (const json& entry : daily) {
            if (!entry.is_object()) continue;
            auto day = dayNumberOf(memberText(entry, "date"));
            const long long exercises = memberCount(entry, "exercises");
            // Entries with a bad date or no exercises are skipped and do not widen the day range.
            if (!day || exercises == 0) continue;
            Counts& counts = byMode[modeSortKey(memberText(entry, "mode"))][*day];
            counts.exercises += exercises;
            // Successes are capped at exercises so each point stays at or below 100 percent.
            counts.successes += std::min(memberCount(entry, "successes"), exercises);
            first = first ? std::min(*first, *day) : *day;
            last = last ? std::max(*last, *day) : *day;
        }
    }
    if (!first) return chart;
    // The chart shows only when the entries span at least two distinct days.
    chart.visible = *last > *first;
    chart.firstDay = isoDate(*first);
    chart.lastDay = isoDate(*last);
    chart.daySpan = *last - *first;
    for (const auto& [sortKey, days] : byMode) {
        ChartSeries series{sortKey.second, std::string(modeTextKey(sortKey.second)), {}};
        for (const auto& [day, counts] : days) {
            // Days are offsets from the first day: days 100 and 103 give points at 0 and 3, with
            // daySpan 3.
            series.points.push_back(
                {day - *first, successPercentage(counts.successes, counts.exercises), counts.exercises});
        }
        chart.series.push_back(std::move(series));
    }
    return chart;
}

DegreeTable degreeTable(const nlohmann::json& byDegree) {
    DegreeTable table;
    // Columns always list every degree in order, whatever the data holds.
    for (Degree degree : kAllDegrees) table.notes.emplace_back(degreeName(degree));
    std::map<std::pair<int, std::string>, std::map<Degree, Counts>> byMode;
    if (byDegree.is_array()) {
        for (const json& entry : byDegree) {
            if (!entry.is_object()) continue;
            auto degree = parseDegree(memberText(entry, "note"));
            const long long exercises = memberCount(entry, "exercises");
            if (!degree || exercises == 0) continue;
            Counts& counts = byMode[modeSortKey(memberText(entry, "mode"))][*degree];
            counts.exercises += exercises;
            counts.successes += std::min(memberCount(entry, "successes"), exercises);
        }
    }
    for (const auto& [sortKey, degrees] : byMode) {
        DegreeRow row{sortKey.second, std::string(modeTextKey(sortKey.second)), {}};
        for (Degree degree : kAllDegrees) {
            auto it = degrees.find(degree);
            if (it == degrees.end()) {
                // A degree with no data still gets a cell so that rows line up with the columns.
                row.cells.push_back({std::string(degreeName(degree)), 0, std::nullopt, Rating::NoData});
                continue;
            }
            // The rating comes from the rounded integer percentage.
            const int percentage = successPercentage(it->second.successes, it->second.exercises);
            row.cells.push_back(
                {std::string(degreeName(degree)), it->second.exercises, percentage, ratingOf(percentage)});
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

void to_json(WireJson& j, const ChartPoint& point) {
    j = WireJson{{"day", point.day}, {"successPercentage", point.successPercentage}, {"exercises", point.exercises}};
}
void to_json(WireJson& j, const ChartSeries& series) {
    j = WireJson{{"mode", series.mode}, {"modeTextKey", series.modeTextKey}, {"points", series.points}};
}
void to_json(WireJson& j, const DailyChart& chart) {
    j = WireJson{{"visible", chart.visible},
                 {"firstDay", chart.firstDay},
                 {"lastDay", chart.lastDay},
                 {"daySpan", chart.daySpan},
                 {"series", chart.series}};
}
void to_json(WireJson& j, const DegreeCell& cell) {
    j = WireJson{{"note", cell.note},
                 {"exercises", cell.exercises},
                 {"successPercentage", detail::orNull(cell.successPercentage)},
                 {"rating", cell.rating}};
}
void to_json(WireJson& j, const DegreeRow& row) {
    j = WireJson{{"mode", row.mode}, {"modeTextKey", row.modeTextKey}, {"cells", row.cells}};
}
void to_json(WireJson& j, const DegreeTable& table) {
    j = WireJson{{"notes", table.notes}, {"rows", table.rows}};
}

}  // namespace pimlow

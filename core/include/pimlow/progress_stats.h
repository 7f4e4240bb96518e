// Results over time and by scale degree, for the progress page's charts: the server's grouping of
// stored results by local day, and the page's reading of the grouped counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/progress.h"

namespace pimlow {

// Minutes east of UTC (Central European winter time is 60); a browser's getTimezoneOffset() is the
// negation. Every time zone in use is a whole number of quarter hours from UTC, which lets the
// server keep its counts per quarter hour; other offsets, and those beyond ±14 h, are refused.
inline constexpr int kMaxTzOffsetMinutes = 14 * 60;
inline constexpr int kTzOffsetStepMinutes = 15;
bool isValidTzOffset(long long offsetMinutes);

// Days since 1970-01-01 of the local calendar date of an instant.
long long localDayNumber(long long epochMs, int offsetMinutes);
// "YYYY-MM-DD" of a day number, and back (none for a text that is not such a date).
std::string isoDate(long long dayNumber);
std::optional<long long> dayNumberOf(std::string_view isoDate);

inline constexpr int kStatsDays = 365;

// Counts of one chord type from an instant on (the server keeps them per quarter hour).
struct TimedCount {
    long long epochMs;
    std::string mode;
    long long exercises;
    long long successes;
};

struct DailyCount {
    std::string date;  // "YYYY-MM-DD", local
    std::string mode;
    long long exercises;
    long long successes;

    bool operator==(const DailyCount&) const = default;
};

// Adds the counts up per local day and chord type over the `days` days that end with the local day
// of `nowMs`, by date and then in level order. Later counts (a clock set back) are kept on their
// own days.
std::vector<DailyCount> countsByLocalDay(const std::vector<TimedCount>& counts, long long nowMs, int offsetMinutes,
                                         int days = kStatsDays);
struct DegreeCount {
    std::string mode;
    std::string note;
    long long exercises;
    long long successes;

    bool operator==(const DegreeCount&) const = default;
};
// Level order, then scale-degree order; unknown names after the known ones.
void sortDegreeCounts(std::vector<DegreeCount>& counts);

// Melodies of one length on one local day (melody_stats.h).
struct MelodyDailyCount {
    std::string date;  // "YYYY-MM-DD", local
    int notes;
    long long exercises;
    long long successes;     // melodies right, every place at its first attempt
    long long correctNotes;  // places right at their first attempt

    bool operator==(const MelodyDailyCount&) const = default;
};

// The body of GET "/api/results/stats"; `melodies` only when there are any, so that the body of
// someone who never practised one is what it always was.
struct ResultsStats {
    std::vector<DailyCount> daily;
    std::vector<DegreeCount> byDegree;
    std::vector<MelodyDailyCount> melodies = {};
};
nlohmann::json toJson(const ResultsStats& stats);

// The first instant of the oldest day that countsByLocalDay() keeps.
long long statsWindowStartMs(long long nowMs, int offsetMinutes, int days = kStatsDays);

struct ChartPoint {
    long long day;  // days after the chart's first day
    int successPercentage;
    long long exercises;

    bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
    std::string mode;
    std::string modeTextKey;
    std::vector<ChartPoint> points;  // by day

    bool operator==(const ChartSeries&) const = default;
};

struct DailyChart {
    bool visible = false;  // results on at least two days
    std::string firstDay;  // "YYYY-MM-DD"
    std::string lastDay;
    long long daySpan = 0;            // days from the first to the last
    std::vector<ChartSeries> series;  // in level order; unknown modes after them

    bool operator==(const DailyChart&) const = default;
};

// From `daily` of GET "/api/results/stats": entries {date, mode, exercises, successes}. Entries
// with an unreadable date or no exercises are left out; repeated (date, mode) entries add up.
DailyChart dailyChart(const nlohmann::json& daily);

struct DegreeCell {
    std::string note;
    long long exercises;
    std::optional<int> successPercentage;  // none without exercises
    Rating rating;

    bool operator==(const DegreeCell&) const = default;
};

struct DegreeRow {
    std::string mode;
    std::string modeTextKey;
    std::vector<DegreeCell> cells;  // one per scale degree, Do to HighDo

    bool operator==(const DegreeRow&) const = default;
};

struct DegreeTable {
    std::vector<std::string> notes;  // the column heads: Do … HighDo
    std::vector<DegreeRow> rows;     // chord types with results, in level order

    bool operator==(const DegreeTable&) const = default;
};

// From `byDegree`: entries {mode, note, exercises, successes}; unknown notes are left out.
DegreeTable degreeTable(const nlohmann::json& byDegree);

// The wire form: the same members, none as null.
void to_json(WireJson& j, const ChartPoint& point);
void to_json(WireJson& j, const ChartSeries& series);
void to_json(WireJson& j, const DailyChart& chart);
void to_json(WireJson& j, const DegreeCell& cell);
void to_json(WireJson& j, const DegreeRow& row);
void to_json(WireJson& j, const DegreeTable& table);

}  // namespace pimlow

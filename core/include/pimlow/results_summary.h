// The results summary of the progress page: success rates, average response times and mastery per
// level, chord type and lesson, computed from the stored totals and the latest outcomes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pimlow {

// The running totals of one level, chord type and lesson, as the server keeps them.
struct ResultTotals {
    int level;
    std::string mode;
    int lesson;
    std::int64_t exercises;
    std::int64_t successes;
    std::int64_t responseTimeSum;
    std::int64_t responseTimeCount;  // results that carried a response time
    std::int64_t lastResultId;
    std::string lastKey;  // the key of the latest result
};

// The latest outcomes of one chord type and lesson, newest first: at least the last
// kMasteryWindowMax when there are that many.
struct LessonRecent {
    std::string mode;
    int lesson;
    std::vector<bool> successesNewestFirst;
};

// One stored result as the recent list shows it.
struct RecentResult {
    long long id;
    std::string createdAt;
    int level;
    std::string note;
    std::string key;
    std::string mode;
    std::string octaves;
    bool correct;
    bool timedOut;

    bool operator==(const RecentResult&) const = default;
};

struct LevelSummary {
    int level;
    int successPercentage;

    bool operator==(const LevelSummary&) const = default;
};

struct ModeSummary {
    std::string mode;
    long long exercises;
    int successPercentage;
    std::optional<long long> avgResponseTimeMs;

    bool operator==(const ModeSummary&) const = default;
};

struct LessonSummary {
    std::string mode;
    int lesson;
    std::string key;
    long long exercises;
    int successPercentage;
    std::optional<long long> avgResponseTimeMs;
    bool mastered;

    bool operator==(const LessonSummary&) const = default;
};

struct ResultsSummary {
    std::vector<LevelSummary> summary;        // by level, ascending
    std::vector<ModeSummary> summaryByMode;   // in level order of the chord types, unknown ones last
    std::vector<LessonSummary> summaryByLesson;  // by chord type as above, then lesson
    std::vector<RecentResult> recent;         // as given: newest first

    bool operator==(const ResultsSummary&) const = default;
};

// The mean rounded half up, none when there is nothing to average.
std::optional<long long> roundedMean(long long sum, long long count);

ResultsSummary summarizeResults(const std::vector<ResultTotals>& totals, const std::vector<LessonRecent>& lessons,
                                std::vector<RecentResult> recent);

nlohmann::json toJson(const ResultsSummary& summary);

}  // namespace pimlow

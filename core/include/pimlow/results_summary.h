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

// A melody's members in the recent list: its degrees in order, each place right at its first
// attempt or not, and how many were.
struct MelodyRecord {
    std::vector<std::string> notes;
    std::vector<bool> noteSuccesses;
    int correctNotes;

    bool operator==(const MelodyRecord&) const = default;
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
    std::optional<MelodyRecord> melody = std::nullopt;  // a single note has none, and no such members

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
    std::vector<LevelSummary> summary;           // by level, ascending
    std::vector<ModeSummary> summaryByMode;      // in level order of the chord types, unknown ones last
    std::vector<LessonSummary> summaryByLesson;  // by chord type as above, then lesson
    std::vector<RecentResult> recent;            // as given: newest first

    bool operator==(const ResultsSummary&) const = default;
};

// The mean rounded half up, none when there is nothing to average.
std::optional<long long> roundedMean(long long sum, long long count);

ResultsSummary summarizeResults(const std::vector<ResultTotals>& totals, const std::vector<LessonRecent>& lessons,
                                std::vector<RecentResult> recent);

nlohmann::json toJson(const ResultsSummary& summary);

// ---- The summary as the interface receives it

// The body of GET "/api/results" read without trusting it: a member of another type reads as
// absent, a list that is not an array as empty, and an entry that is not an object as an entry
// with nothing in it.
struct ReceivedLevel {
    std::optional<long long> level;
    std::optional<double> successPercentage;

    bool operator==(const ReceivedLevel&) const = default;
};

struct ReceivedMode {
    std::string mode;  // empty when absent
    std::optional<long long> exercises;
    std::optional<double> successPercentage;
    std::optional<double> avgResponseTimeMs;

    bool operator==(const ReceivedMode&) const = default;
};

struct ReceivedLesson {
    std::string mode;  // empty when absent
    std::optional<long long> lesson;
    std::optional<std::string> key;
    std::optional<long long> exercises;
    std::optional<double> successPercentage;
    std::optional<double> avgResponseTimeMs;
    bool mastered = false;

    bool operator==(const ReceivedLesson&) const = default;
};

struct ReceivedResult {
    std::string createdAt;
    std::optional<long long> level;
    std::string note;
    // Only when present and not empty; a number (an octave count sent as 3) as its decimal text.
    std::optional<std::string> key;
    std::optional<std::string> mode;
    std::optional<std::string> octaves;
    bool correct = false;
    bool timedOut = false;
    std::vector<std::string> notes = {};  // a melody's degrees, its texts only; empty for a single note

    bool operator==(const ReceivedResult&) const = default;
};

struct ReceivedSummary {
    std::vector<ReceivedLevel> summary;
    std::vector<ReceivedMode> summaryByMode;
    std::vector<ReceivedLesson> summaryByLesson;
    std::vector<ReceivedResult> recent;

    bool operator==(const ReceivedSummary&) const = default;
};

ReceivedSummary readResultsSummary(const nlohmann::json& body);

}  // namespace pimlow

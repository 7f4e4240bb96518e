/*
 * Folds per-row result totals into summaries per level, per chord type and per lesson, and decides
 * each lesson's mastery from its recent window. It also writes and reads the summary's JSON wire
 * form. Grouping uses ordered maps keyed by the mode's level order, so output lists come out in
 * level order, with unknown modes after the known ones. The reader is lenient: missing or mistyped
 * members become empty optionals or defaults rather than errors.
 */
#include "pimlow/results_summary.h"

#include <array>
#include <map>
#include <span>
#include <tuple>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "pimlow/mastery.h"
#include "pimlow/pitch.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Chord types in level order; a stored name the core does not know comes after them.
int modeOrder(const std::string& mode) {
    auto parsed = parseMode(mode);
    // All unknown modes share this order, so the name in the map key then sorts them among
    // themselves.
    return parsed ? static_cast<int>(*parsed) : kLevelCount;
}

struct Sum {
    // lastId starts at -1, so the first row with any non-negative id sets lastKey.
    long long exercises = 0, successes = 0, rtSum = 0, rtCount = 0, lastId = -1;
    std::string lastKey;

    void add(const ResultTotals& row) {
        exercises += row.exercises;
        successes += row.successes;
        rtSum += row.responseTimeSum;
        rtCount += row.responseTimeCount;
        // The key of the row with the highest lastResultId wins; on equal ids, the row seen first
        // keeps it.
        if (row.lastResultId > lastId) {
            lastId = row.lastResultId;
            lastKey = row.lastKey;
        }
    }
};

// A present, non-empty text; an integer reads as its decimal text.
std::optional<std::string> presentText(const json& entry, const char* name) {
    // An empty text counts as absent, and an integer member is accepted as its decimal text, so
    // octaves 3 reads as "3".
    if (auto text = detail::textMember(entry, name)) return text->empty() ? std::nullopt : text;
    if (auto integer = detail::integerMember(entry, name)) return std::to_string(*integer);
    return std::nullopt;
}

}  // namespace

std::optional<long long> roundedMean(long long sum, long long count) {
    if (count <= 0) return std::nullopt;
    // Rounds half up for non-negative sums: sum 5 and count 2 give (10 + 2) / 4 = 3.
    return (2 * sum + count) / (2 * count);
}

ResultsSummary summarizeResults(const std::vector<ResultTotals>& totals, const std::vector<LessonRecent>& lessons,
                                std::vector<RecentResult> recent) {
    // Levels are grouped by the row's level, independent of its mode.
    std::map<int, Sum> byLevel;
    std::map<std::pair<int, std::string>, Sum> byMode;          // (mode order, mode)
    std::map<std::tuple<int, std::string, int>, Sum> byLesson;  // (mode order, mode, lesson)
    for (const ResultTotals& row : totals) {
        const int order = modeOrder(row.mode);
        byLevel[row.level].add(row);
        byMode[{order, row.mode}].add(row);
        byLesson[{order, row.mode, row.lesson}].add(row);
    }

    ResultsSummary out;
    for (const auto& [level, sum] : byLevel) {
        out.summary.push_back({level, successPercentage(sum.successes, sum.exercises)});
    }
    for (const auto& [key, sum] : byMode) {
        out.summaryByMode.push_back({key.second, sum.exercises, successPercentage(sum.successes, sum.exercises),
                                     roundedMean(sum.rtSum, sum.rtCount)});
    }
    for (const auto& [key, sum] : byLesson) {
        const auto& [order, mode, lesson] = key;
        // The window holds at most kMasteryWindowMax results, and lessonMastery skips any run
        // longer than the filled count.
        std::array<bool, kMasteryWindowMax> window{};
        std::size_t count = 0;
        // When several entries match, count carries over, so a later entry only fills slots from
        // its own index count onward. For example, after a first entry gives 3 results, the second
        // contributes from its index 3.
        for (const LessonRecent& l : lessons) {
            if (l.mode != mode || l.lesson != lesson) continue;
            for (; count < window.size() && count < l.successesNewestFirst.size(); ++count) {
                window[count] = l.successesNewestFirst[count];
            }
        }
        const LessonMastery mastery =
            lessonMastery(sum.exercises, sum.successes, std::span<const bool>(window.data(), count));
        // The lesson's percentage is mastery's: the best passing run's rate when a run qualified,
        // otherwise the lifetime rate.
        out.summaryByLesson.push_back({mode, lesson, sum.lastKey, sum.exercises, mastery.successPercentage,
                                       roundedMean(sum.rtSum, sum.rtCount), mastery.mastered});
    }
    out.recent = std::move(recent);
    return out;
}

json toJson(const ResultsSummary& s) {
    json summary = json::array();
    for (const auto& e : s.summary) summary.push_back({{"level", e.level}, {"successPercentage", e.successPercentage}});
    json byMode = json::array();
    for (const auto& e : s.summaryByMode) {
        // A missing mean is written as null, not left out.
        byMode.push_back({{"mode", e.mode},
                          {"exercises", e.exercises},
                          {"successPercentage", e.successPercentage},
                          {"avgResponseTimeMs", detail::orNull<json>(e.avgResponseTimeMs)}});
    }
    json byLesson = json::array();
    for (const auto& e : s.summaryByLesson) {
        byLesson.push_back({{"mode", e.mode},
                            {"lesson", e.lesson},
                            {"key", e.key},
                            {"exercises", e.exercises},
                            {"successPercentage", e.successPercentage},
                            {"avgResponseTimeMs", detail::orNull<json>(e.avgResponseTimeMs)},
                            {"mastered", e.mastered}});
    }
    json recent = json::array();
    for (const auto& r : s.recent) {
        json entry = {{"id", r.id},
                      {"createdAt", r.createdAt},
                      {"level", r.level},
                      {"note", r.note},
                      {"key", r.key},
                      {"mode", r.mode},
                      {"octaves", r.octaves},
                      {"correct", r.correct},
                      {"timedOut", r.timedOut}};
        // Melody members are added only for melody results, so single-note entries carry only the
        // nine fixed members.
        if (r.melody) {
            entry["notes"] = r.melody->notes;
            entry["noteSuccesses"] = r.melody->noteSuccesses;
            entry["correctNotes"] = r.melody->correctNotes;
        }
        recent.push_back(std::move(entry));
    }
    return {{"summary", summary}, {"summaryByMode", byMode}, {"summaryByLesson", byLesson}, {"recent", recent}};
}

ReceivedSummary readResultsSummary(const json& body) {
    using namespace detail;
    ReceivedSummary out;
    for (const json& e : listMember(body, "summary")) {
        // Members that are missing or of the wrong type stay empty instead of failing the read.
        out.summary.push_back({integerMember(e, "level"), numberMember(e, "successPercentage")});
    }
    for (const json& e : listMember(body, "summaryByMode")) {
        // A missing mode becomes an empty text.
        out.summaryByMode.push_back({textMember(e, "mode").value_or(""), integerMember(e, "exercises"),
                                     numberMember(e, "successPercentage"), numberMember(e, "avgResponseTimeMs")});
    }
    for (const json& e : listMember(body, "summaryByLesson")) {
        out.summaryByLesson.push_back({textMember(e, "mode").value_or(""), integerMember(e, "lesson"),
                                       textMember(e, "key"), integerMember(e, "exercises"),
                                       numberMember(e, "successPercentage"), numberMember(e, "avgResponseTimeMs"),
                                       booleanMember(e, "mastered").value_or(false)});
    }
    for (const json& e : listMember(body, "recent")) {
        std::vector<std::string> notes;
        for (const json& note : listMember(e, "notes")) {
            // Entries in notes that are not text are dropped.
            if (note.is_string()) notes.push_back(note.get<std::string>());
        }
        // Key, mode and octaves go through presentText, so an empty text reads as absent and a
        // number as its text.
        out.recent.push_back({textMember(e, "createdAt").value_or(""), integerMember(e, "level"),
                              textMember(e, "note").value_or(""), presentText(e, "key"), presentText(e, "mode"),
                              presentText(e, "octaves"), booleanMember(e, "correct").value_or(false),
                              booleanMember(e, "timedOut").value_or(false), std::move(notes)});
    }
    return out;
}

}  // namespace pimlow

#include "pimlow/progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "pimlow/pitch.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using detail::orNull;

constexpr double kMasteredFrom = 95;
constexpr double kNoviceBelow = 70;
constexpr std::string_view kNone = "—";

Rating ratingOrNoData(std::optional<double> percentage) {
    return percentage ? ratingOf(*percentage) : Rating::NoData;
}

}  // namespace

std::string_view ratingName(Rating rating) {
    switch (rating) {
        case Rating::Mastered: return "mastered";
        case Rating::KeepTraining: return "keepTraining";
        case Rating::Novice: return "novice";
        case Rating::NoData: break;
    }
    return "noData";
}

std::string_view ratingTextKey(Rating rating) {
    switch (rating) {
        case Rating::Mastered: return "ratingMastered";
        case Rating::KeepTraining: return "ratingKeepTraining";
        case Rating::Novice: return "ratingNovice";
        case Rating::NoData: break;
    }
    return "ratingNoData";
}

Rating ratingOf(double successPercentage) {
    if (successPercentage >= kMasteredFrom) return Rating::Mastered;
    if (successPercentage < kNoviceBelow) return Rating::Novice;
    return Rating::KeepTraining;
}

Rating overallRating(const std::vector<LevelRate>& summary) {
    std::map<int, Rating> byLevel;
    for (const LevelRate& entry : summary) {
        if (entry.level >= 1 && entry.level <= kLevelCount) byLevel[entry.level] = ratingOf(entry.successPercentage);
    }
    if (byLevel.empty()) return Rating::NoData;
    bool allMastered = static_cast<int>(byLevel.size()) == kLevelCount;
    bool anyNovice = false;
    for (const auto& [level, rating] : byLevel) {
        allMastered = allMastered && rating == Rating::Mastered;
        anyNovice = anyNovice || rating == Rating::Novice;
    }
    if (allMastered) return Rating::Mastered;
    return anyNovice ? Rating::Novice : Rating::KeepTraining;
}

std::string_view modeTextKey(std::string_view mode) {
    auto parsed = parseMode(mode);
    return parsed ? modeTextKey(*parsed) : "modeUnspecified";
}

std::string formatResponseTime(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds)) return std::string(kNone);
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, *milliseconds) / 100.0 + 0.5));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "s";
}

std::string formatMonthDayTime(int month, int day, int hour, int minute) {
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return {};
    }
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    // Appended piece by piece: GCC 12 takes `" " + std::to_string(day)` for an overlapping copy at -O3
    // (a false -Wrestrict, its bug 105651).
    std::string text(kMonths[static_cast<std::size_t>(month - 1)]);
    text += ' ';
    text += std::to_string(day);
    text += ", ";
    text += std::to_string(hour12);
    text += ':';
    if (minute < 10) text += '0';
    text += std::to_string(minute);
    text += hour < 12 ? " AM" : " PM";
    return text;
}

std::string_view outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Correct: return "correct";
        case Outcome::TimedOut: return "timedOut";
        case Outcome::Incorrect: break;
    }
    return "incorrect";
}

ProgressView progressView(const ReceivedSummary& summary, Nomenclature nomenclature) {
    ProgressView view;
    view.hasSummary = !summary.summary.empty();

    std::vector<LevelRate> levels;
    for (const ReceivedLevel& entry : summary.summary) {
        if (entry.level && entry.successPercentage) {
            levels.push_back({static_cast<int>(*entry.level), *entry.successPercentage});
        }
    }
    view.overall = overallRating(levels);

    for (const ReceivedLesson& entry : summary.summaryByLesson) {
        LessonRow row{};
        row.modeTextKey = std::string(modeTextKey(entry.mode));
        if (entry.lesson) row.lesson = static_cast<int>(*entry.lesson);
        if (entry.mode != "unspecified" && row.lesson) row.linkLevel = levelForMode(entry.mode);
        auto key = entry.key ? parseKey(*entry.key) : std::nullopt;
        row.keyLabel = key ? std::string(keyLabel(*key, nomenclature)) : std::string(kNone);
        row.exercises = entry.exercises.value_or(0);
        row.successPercentage = entry.successPercentage.value_or(0);
        row.avgResponse = formatResponseTime(entry.avgResponseTimeMs);
        row.rating = entry.mastered ? Rating::Mastered : ratingOrNoData(entry.successPercentage);
        view.lessons.push_back(std::move(row));
    }

    for (const ReceivedMode& entry : summary.summaryByMode) {
        view.modes.push_back({std::string(modeTextKey(entry.mode)), entry.exercises.value_or(0),
                              entry.successPercentage.value_or(0), formatResponseTime(entry.avgResponseTimeMs),
                              ratingOrNoData(entry.successPercentage)});
    }

    for (const ReceivedResult& entry : summary.recent) {
        view.recent.push_back({entry.createdAt, entry.level, entry.note, entry.key, entry.mode, entry.octaves,
                               entry.correct    ? Outcome::Correct
                               : entry.timedOut ? Outcome::TimedOut
                                                : Outcome::Incorrect});
    }
    return view;
}

void to_json(WireJson& j, Rating rating) {
    j = ratingName(rating);
}
void to_json(WireJson& j, Outcome outcome) {
    j = outcomeName(outcome);
}

void to_json(WireJson& j, const LessonRow& row) {
    j = WireJson{{"modeTextKey", row.modeTextKey},     {"lesson", orNull(row.lesson)},
                 {"linkLevel", orNull(row.linkLevel)}, {"keyLabel", row.keyLabel},
                 {"exercises", row.exercises},         {"successPercentage", row.successPercentage},
                 {"avgResponse", row.avgResponse},     {"rating", row.rating}};
}
void to_json(WireJson& j, const ModeRow& row) {
    j = WireJson{{"modeTextKey", row.modeTextKey},
                 {"exercises", row.exercises},
                 {"successPercentage", row.successPercentage},
                 {"avgResponse", row.avgResponse},
                 {"rating", row.rating}};
}
void to_json(WireJson& j, const RecentRow& row) {
    j = WireJson{{"createdAt", row.createdAt}, {"level", orNull(row.level)}, {"note", row.note},
                 {"key", orNull(row.key)},     {"mode", orNull(row.mode)},   {"octaves", orNull(row.octaves)},
                 {"outcome", row.outcome}};
}
void to_json(WireJson& j, const ProgressView& view) {
    j = WireJson{{"hasSummary", view.hasSummary},
                 {"overallRating", view.overall},
                 {"lessons", view.lessons},
                 {"modes", view.modes},
                 {"recent", view.recent}};
}

}  // namespace pimlow

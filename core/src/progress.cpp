/*
 * Turns a progress summary received as JSON into a ProgressView of display rows, and holds the
 * rating thresholds and text formats those rows use. The member readers return nullopt, an empty
 * string or false on missing or wrongly typed fields, so malformed entries fall back to defaults.
 * progressView reads four lists in turn: level results, which feed the overall rating, then
 * per-lesson rows, per-mode rows and recent exercises.
 */
#include "pimlow/progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "pimlow/curriculum.h"
#include "pimlow/pitch.h"

namespace pimlow {
namespace {

constexpr double kMasteredFrom = 95;
constexpr double kNoviceBelow = 70;
constexpr std::string_view kNone = "—";

using nlohmann::json;

// A non-object, such as null or an array, has no members.
const json* member(const json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<double> numberMember(const json& object, const char* name) {
    const json* value = member(object, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    double d = value->get<double>();
    // Infinite and NaN values count as absent.
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

std::optional<long long> integerMember(const json& object, const char* name) {
    const json* value = member(object, name);
    return value ? detail::integerValue(*value) : std::nullopt;
}

std::string stringMember(const json& object, const char* name) {
    const json* value = member(object, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Only a JSON boolean true counts, not 1 or "true".
bool isTrue(const json& object, const char* name) {
    const json* value = member(object, name);
    return value && value->is_boolean() && value->get<bool>();
}

// A present, non-empty text; numbers (an octave count sent as 3) read as their decimal text.
std::optional<std::string> presentText(const json& object, const char* name) {
    const json* value = member(object, name);
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) {
        auto text = value->get<std::string>();
        return text.empty() ? std::nullopt : std::optional(text);
    }
    if (auto integer = detail::integerValue(*value)) return std::to_string(*integer);
    return std::nullopt;
}

// A static empty array lets a missing or non-array list be returned by reference and iterated as
// empty.
const json& list(const json& summary, const char* name) {
    static const json empty = json::array();
    const json* value = member(summary, name);
    return value && value->is_array() ? *value : empty;
}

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

// Examples: 95 is Mastered, 94.9 and 70 are KeepTraining, and 69.9 is Novice.
Rating ratingOf(double successPercentage) {
    if (successPercentage >= kMasteredFrom) return Rating::Mastered;
    if (successPercentage < kNoviceBelow) return Rating::Novice;
    return Rating::KeepTraining;
}

// Entries outside 1..kLevelCount are ignored, and a later entry for a level replaces an earlier
// one. Mastered needs every level present and mastered, so all-mastered results with one level
// missing give KeepTraining. Any Novice level makes the whole rating Novice.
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
    if (!parsed) return "modeUnspecified";
    switch (*parsed) {
        case Mode::Major: return "chordModeMajor";
        case Mode::Minor: return "chordModeMinor";
        case Mode::Dominant7: return "chordModeDominant7";
        case Mode::Diminished: return "chordModeDiminished";
        case Mode::Augmented: return "chordModeAugmented";
    }
    return "modeUnspecified";
}

std::string formatResponseTime(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds)) return std::string(kNone);
    // Rounds to the nearest tenth of a second, reading negatives as 0. 1234 ms gives 12 tenths,
    // "1.2s", and 1250 ms gives 13, "1.3s".
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, *milliseconds) / 100.0 + 0.5));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "s";
}

std::string formatMonthDayTime(int month, int day, int hour, int minute) {
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each field is checked only against its own range, so any day from 1 to 31 passes for any
    // month. A field out of range yields an empty string.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return {};
    }
    // On the 12-hour clock hour 0 reads as 12 AM and hour 13 as 1 PM, so (3, 5, 0, 7) gives "Mar
    // 5, 12:07 AM".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::string text(kMonths[static_cast<std::size_t>(month - 1)]);
    text += " " + std::to_string(day) + ", " + std::to_string(hour12) + ":";
    if (minute < 10) text += "0";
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

ProgressView progressView(const nlohmann::json& summary, std::string_view nomenclature) {
    ProgressView view;

    std::vector<LevelRate> levels;
    for (const json& entry : list(summary, "summary")) {
        // Set for any entry, even one then skipped for lacking a level or a numeric percentage.
        view.hasSummary = true;
        auto level = integerMember(entry, "level");
        auto percentage = numberMember(entry, "successPercentage");
        if (level && percentage) levels.push_back({static_cast<int>(*level), *percentage});
    }
    view.overall = overallRating(levels);

    for (const json& entry : list(summary, "summaryByLesson")) {
        const std::string mode = stringMember(entry, "mode");
        LessonRow row{};
        row.modeTextKey = std::string(modeTextKey(mode));
        if (auto lesson = integerMember(entry, "lesson")) row.lesson = static_cast<int>(*lesson);
        // The link level is looked up only for a named mode that has a lesson number.
        if (mode != "unspecified" && row.lesson) row.linkLevel = levelForMode(mode);
        auto key = parseKey(stringMember(entry, "key"));
        row.keyLabel = key ? std::string(keyLabel(*key, nomenclature)) : std::string(kNone);
        row.exercises = integerMember(entry, "exercises").value_or(0);
        auto percentage = numberMember(entry, "successPercentage");
        row.successPercentage = percentage.value_or(0);
        row.avgResponse = formatResponseTime(numberMember(entry, "avgResponseTimeMs"));
        // An explicit mastered flag overrides the percentage. Without a percentage the rating is
        // NoData, while the shown percentage reads 0.
        row.rating = isTrue(entry, "mastered") ? Rating::Mastered : ratingOrNoData(percentage);
        view.lessons.push_back(std::move(row));
    }

    for (const json& entry : list(summary, "summaryByMode")) {
        auto percentage = numberMember(entry, "successPercentage");
        view.modes.push_back({std::string(modeTextKey(stringMember(entry, "mode"))),
                              integerMember(entry, "exercises").value_or(0), percentage.value_or(0),
                              formatResponseTime(numberMember(entry, "avgResponseTimeMs")),
                              ratingOrNoData(percentage)});
    }

    for (const json& entry : list(summary, "recent")) {
        RecentRow row{};
        row.createdAt = stringMember(entry, "createdAt");
        row.level = integerMember(entry, "level");
        row.note = stringMember(entry, "note");
        row.key = presentText(entry, "key");
        row.mode = presentText(entry, "mode");
        row.octaves = presentText(entry, "octaves");
        // When both flags are true, correct wins; when neither is true, the outcome is Incorrect.
        row.outcome = isTrue(entry, "correct")    ? Outcome::Correct
                      : isTrue(entry, "timedOut") ? Outcome::TimedOut
                                                  : Outcome::Incorrect;
        view.recent.push_back(std::move(row));
    }
    return view;
}

}  // namespace pimlow

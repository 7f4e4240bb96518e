/*
 * Builds the progress page from a received summary. Level rates are folded into one overall
 * rating. Lesson and mode rows get text keys, key labels, response times rounded to tenths of a
 * second and ratings. Recent results get an outcome and a label named in the chosen nomenclature.
 * The to_json overloads write each row, passing optional fields through orNull.
 */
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

// At 95 and above a rate is Mastered, below 70 it is Novice, so exactly 70 is KeepTraining.
constexpr double kMasteredFrom = 95;
constexpr double kNoviceBelow = 70;
// Shown as a lesson's key label when its key is absent or does not parse.
constexpr std::string_view kNone = "—";
constexpr std::string_view kMelodyJoin = "–";  // an en dash, where a long melody may wrap

// An absent percentage gives NoData instead of being rated as a Novice 0.
Rating ratingOrNoData(std::optional<double> percentage) {
    return percentage ? ratingOf(*percentage) : Rating::NoData;
}

// A degree is named like its note button; without its key, by its syllable, since letters need one.
std::string recentNoteLabel(const std::string& note, std::optional<Key> key, std::optional<Mode> mode,
                            Nomenclature nomenclature) {
    const auto degree = parseDegree(note);
    // A note that does not parse as a degree is shown as it was received.
    if (!degree) return note;
    if (!key && nomenclature == Nomenclature::Anglo) nomenclature = Nomenclature::Latin;
    // When no key or mode is known, C and Major only fill degreeLabel's arguments.
    return degreeLabel(*degree, nomenclature, key.value_or(Key::C), mode.value_or(Mode::Major));
}

// A melody's notes in order, each named like its button.
std::string recentLabel(const ReceivedResult& entry, std::optional<Key> key, std::optional<Mode> mode,
                        Nomenclature nomenclature) {
    // With fewer than two notes the label comes from entry.note, even when notes holds a single
    // item.
    if (entry.notes.size() < 2) return recentNoteLabel(entry.note, key, mode, nomenclature);
    std::string label;
    for (const std::string& note : entry.notes) {
        if (!label.empty()) label += kMelodyJoin;
        label += recentNoteLabel(note, key, mode, nomenclature);
    }
    return label;
}

}  // namespace

std::string_view ratingName(Rating rating) {
    switch (rating) {
        case Rating::Mastered: return "mastered";
        case Rating::KeepTraining: return "keepTraining";
        case Rating::Novice: return "novice";
        // NoData falls through to the shared return, as would any value outside the enumerators.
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

// Mastered needs every level from 1 to kLevelCount present and mastered; otherwise any Novice
// level makes the result Novice. Three mastered levels out of more give KeepTraining.
Rating overallRating(const std::vector<LevelRate>& summary) {
    std::map<int, Rating> byLevel;
    for (const LevelRate& entry : summary) {
        // Levels outside 1..kLevelCount are ignored, and for a duplicated level the later entry
        // wins.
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

std::optional<double> responseTimeSeconds(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds)) return std::nullopt;
    // Rounds half up to tenths and clamps negatives to 0: 1234 ms gives floor(12.84) = 12, so 1.2
    // s, and 1250 ms gives 13, so 1.3 s.
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, *milliseconds) / 100.0 + 0.5));
    return static_cast<double>(tenths) / 10.0;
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
    // hasSummary depends only on the level list, not on the lessons or recent results.
    view.hasSummary = !summary.summary.empty();

    std::vector<LevelRate> levels;
    for (const ReceivedLevel& entry : summary.summary) {
        // Levels missing either their number or their rate play no part in the overall rating.
        if (entry.level && entry.successPercentage) {
            levels.push_back({static_cast<int>(*entry.level), *entry.successPercentage});
        }
    }
    view.overall = overallRating(levels);

    for (const ReceivedLesson& entry : summary.summaryByLesson) {
        LessonRow row{};
        row.modeTextKey = std::string(modeTextKey(entry.mode));
        if (entry.lesson) row.lesson = static_cast<int>(*entry.lesson);
        // A link is offered only for a specified mode that also has a lesson number.
        if (entry.mode != "unspecified" && row.lesson) row.linkLevel = levelForMode(entry.mode);
        auto key = entry.key ? parseKey(*entry.key) : std::nullopt;
        row.keyLabel = key ? std::string(keyLabel(*key, nomenclature)) : std::string(kNone);
        // Absent counts display as 0, but the rating reads the optional percentage, so a missing
        // rate still gives NoData.
        row.exercises = entry.exercises.value_or(0);
        row.successPercentage = entry.successPercentage.value_or(0);
        row.avgResponseSeconds = responseTimeSeconds(entry.avgResponseTimeMs);
        // A stored mastered flag wins over the percentage.
        row.rating = entry.mastered ? Rating::Mastered : ratingOrNoData(entry.successPercentage);
        view.lessons.push_back(std::move(row));
    }

    for (const ReceivedMode& entry : summary.summaryByMode) {
        view.modes.push_back({std::string(modeTextKey(entry.mode)), entry.exercises.value_or(0),
                              entry.successPercentage.value_or(0), responseTimeSeconds(entry.avgResponseTimeMs),
                              ratingOrNoData(entry.successPercentage)});
    }

    for (const ReceivedResult& entry : summary.recent) {
        const auto key = entry.key ? parseKey(*entry.key) : std::nullopt;
        const auto mode = entry.mode ? parseMode(*entry.mode) : std::nullopt;
        // A result that is both correct and timed out counts as Correct.
        view.recent.push_back({entry.createdAt, entry.level, entry.note, entry.key, entry.mode, entry.octaves,
                               entry.correct    ? Outcome::Correct
                               : entry.timedOut ? Outcome::TimedOut
                                                : Outcome::Incorrect,
                               recentLabel(entry, key, mode, nomenclature),
                               key ? std::optional(std::string(keyLabel(*key, nomenclature))) : std::nullopt,
                               entry.mode ? std::optional(std::string(modeTextKey(*entry.mode))) : std::nullopt});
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
    j = WireJson{{"modeTextKey", row.modeTextKey},
                 {"lesson", orNull(row.lesson)},
                 {"linkLevel", orNull(row.linkLevel)},
                 {"keyLabel", row.keyLabel},
                 {"exercises", row.exercises},
                 {"successPercentage", row.successPercentage},
                 {"avgResponseSeconds", orNull(row.avgResponseSeconds)},
                 {"rating", row.rating}};
}
void to_json(WireJson& j, const ModeRow& row) {
    j = WireJson{{"modeTextKey", row.modeTextKey},
                 {"exercises", row.exercises},
                 {"successPercentage", row.successPercentage},
                 {"avgResponseSeconds", orNull(row.avgResponseSeconds)},
                 {"rating", row.rating}};
}
void to_json(WireJson& j, const RecentRow& row) {
    j = WireJson{{"createdAt", row.createdAt},
                 {"level", orNull(row.level)},
                 {"note", row.note},
                 {"key", orNull(row.key)},
                 {"mode", orNull(row.mode)},
                 {"octaves", orNull(row.octaves)},
                 {"outcome", row.outcome},
                 {"noteLabel", row.noteLabel},
                 {"keyLabel", orNull(row.keyLabel)},
                 {"modeTextKey", orNull(row.modeTextKey)}};
}
void to_json(WireJson& j, const ProgressView& view) {
    j = WireJson{{"hasSummary", view.hasSummary},
                 {"overallRating", view.overall},
                 {"lessons", view.lessons},
                 {"modes", view.modes},
                 {"recent", view.recent}};
}

}  // namespace pimlow

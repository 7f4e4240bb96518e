/*
 * Checks the class names and join codes users type, and works out each student's roster row: an
 * overall rating from per-level rates and the weakest degrees from per-degree counts.
 * classRosterView reads such rows back from a server body leniently, skipping entries it cannot
 * use and giving defaults elsewhere. The to_json functions write those rows out again.
 */
#include "pimlow/class_roster.h"

#include <algorithm>
#include <array>
#include <map>

#include <nlohmann/json.hpp>

#include "pimlow/mastery.h"
#include "pimlow/printable_text.h"
#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Texts for the mustBe messages when a class name or join code is refused.
const std::string kClassNameRule =
    "a text of 1 to " + std::to_string(kClassNameMaxChars) + " characters, without control characters";
const std::string kJoinCodeRule =
    std::to_string(kJoinCodeLength) + " characters from " + std::string(kJoinCodeAlphabet);

// Running totals of results and successes for one level or one degree.
struct Counts {
    long long exercises = 0;
    long long successes = 0;
};

// a/b < c/d without rounding; both totals are above 0.
bool lowerRate(const Counts& a, const Counts& b) {
    // Comparing cross products avoids rounding: 1/3 against 2/5 compares 1*5 = 5 with 2*3 = 6, so
    // the first is lower. The products are taken in long double rather than long long, so large
    // counts do not overflow.
    return static_cast<long double>(a.successes) * static_cast<long double>(b.exercises) <
           static_cast<long double>(b.successes) * static_cast<long double>(a.exercises);
}

// No value gives 0, and a negative value is raised to 0.
long long countOrZero(const json& entry, const char* name) {
    return std::max(detail::integerMember(entry, name).value_or(0), 0LL);
}

}  // namespace

std::variant<std::string, FieldError> parseClassName(const json& body) {
    detail::MemberReader in(body, "Body");
    in.onlyKnown({"name"});
    const std::string typed = in.text("name");
    if (in.error()) return FieldError{*in.error()};
    // The check is on the trimmed text and the trimmed text is returned, so leading and trailing
    // white space is neither counted nor kept.
    if (!classNameFits(typed)) return FieldError{mustBe("name", kClassNameRule), "serverErrorClassName"};
    return std::string(trimmedWhiteSpace(typed));
}

bool classNameFits(std::string_view typed) {
    // The length is the count printableChars gives for the trimmed text; when it gives none, the
    // name does not fit.
    const auto chars = printableChars(trimmedWhiteSpace(typed));
    return chars && *chars >= 1 && *chars <= static_cast<std::size_t>(kClassNameMaxChars);
}

std::variant<std::string, FieldError> parseJoinCode(const json& body) {
    detail::MemberReader in(body, "Body");
    in.onlyKnown({"code"});
    const std::string typed = in.text("code");
    if (in.error()) return FieldError{*in.error()};
    std::string code;
    // Spaces and hyphens are dropped and lowercase ASCII letters raised to uppercase, so "ab-cd"
    // is read as "ABCD". Any other character outside kJoinCodeAlphabet fails at once, and so does
    // a character beyond kJoinCodeLength kept characters.
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kJoinCodeAlphabet.find(c) == std::string_view::npos || code.size() == kJoinCodeLength) {
            return FieldError{mustBe("code", kJoinCodeRule), "serverErrorJoinCodeFormat"};
        }
        code += c;
    }
    // A code that ends short of kJoinCodeLength fails too.
    if (code.size() != kJoinCodeLength) return FieldError{mustBe("code", kJoinCodeRule), "serverErrorJoinCodeFormat"};
    return code;
}

std::vector<WeakDegree> weakestDegrees(const std::vector<DegreeCount>& counts) {
    std::map<Degree, Counts> byDegree;
    for (const DegreeCount& count : counts) {
        auto degree = parseDegree(count.note);
        // Counts whose note does not parse as a degree, or with no exercises, are skipped.
        // Successes are kept within 0..exercises before summing.
        if (!degree || count.exercises <= 0) continue;
        Counts& sum = byDegree[*degree];
        sum.exercises += count.exercises;
        sum.successes += std::clamp(count.successes, 0LL, count.exercises);
    }
    std::vector<std::pair<Degree, Counts>> weak;
    for (const auto& [degree, sum] : byDegree) {
        // Only degrees not rated Mastered are candidates.
        if (ratingOf(successPercentage(sum.successes, sum.exercises)) != Rating::Mastered)
            weak.emplace_back(degree, sum);
    }
    // The map gave them in scale order, which stable sorting keeps among equals.
    std::stable_sort(weak.begin(), weak.end(), [](const auto& a, const auto& b) {
        // Lowest rate comes first; at equal rates the degree with more exercises comes first.
        if (lowerRate(a.second, b.second)) return true;
        if (lowerRate(b.second, a.second)) return false;
        return a.second.exercises > b.second.exercises;
    });
    std::vector<WeakDegree> out;
    // At most kWeakestDegreeCount degrees are returned, each with its percentage from
    // successPercentage and its exercise total.
    for (std::size_t i = 0; i < weak.size() && i < kWeakestDegreeCount; ++i) {
        const auto& [degree, sum] = weak[i];
        out.push_back(
            {std::string(degreeName(degree)), successPercentage(sum.successes, sum.exercises), sum.exercises});
    }
    return out;
}

StudentRow studentRow(const StudentActivity& activity) {
    // Per level as the results summary adds its totals up, then the progress page's rule.
    std::map<int, Counts> byLevel;
    // Counts for the same level are added together before each level gets one rate.
    for (const LevelCount& level : activity.levels) {
        byLevel[level.level].exercises += level.exercises;
        byLevel[level.level].successes += level.successes;
    }
    std::vector<LevelRate> rates;
    for (const auto& [level, sum] : byLevel) {
        rates.push_back({level, static_cast<double>(successPercentage(sum.successes, sum.exercises))});
    }
    return {activity.userId,         activity.username,
            overallRating(rates),    activity.exercisesLast7Days,
            activity.lastPracticeAt, weakestDegrees(activity.degrees)};
}

json toJson(const std::vector<StudentRow>& rows) {
    return json(WireJson{{"students", rows}});
}

ClassRosterView classRosterView(const json& body) {
    using namespace detail;
    // The ratings that may be read from the body; any other name leaves NoData.
    static constexpr std::array<Rating, 4> kRatings{Rating::Mastered, Rating::KeepTraining, Rating::Novice,
                                                    Rating::NoData};
    ClassRosterView view;
    for (const json& entry : listMember(body, "students")) {
        auto userId = integerMember(entry, "userId");
        // Entries without a positive userId are skipped; every other member falls back to a
        // default.
        if (!userId || *userId <= 0) continue;
        StudentRow row;
        row.userId = *userId;
        row.username = textMember(entry, "username").value_or("");
        row.overallRating = identifierMember(entry, "overallRating", kRatings, ratingName).value_or(Rating::NoData);
        row.exercisesLast7Days = countOrZero(entry, "exercisesLast7Days");
        row.lastPracticeAt = textMember(entry, "lastPracticeAt");
        for (const json& weak : listMember(entry, "weakestDegrees")) {
            // Weak degrees with an unknown note are skipped, and no value from the bounded
            // percentage read gives 0.
            auto degree = identifierMember(weak, "note", kAllDegrees, degreeName);
            if (!degree) continue;
            const auto percentage = integerMember(weak, "successPercentage", 0, 100).value_or(0);
            row.weakestDegrees.push_back(
                {std::string(degreeName(*degree)), static_cast<int>(percentage), countOrZero(weak, "exercises")});
        }
        // The current lesson is set only when both level and lesson read within their ranges;
        // otherwise it keeps its default.
        if (const json* current = member(entry, "currentLesson")) {
            auto level = integerMember(*current, "level", 1, kLevelCount);
            auto lesson = integerMember(*current, "lesson", 1, kLessonCount);
            if (level && lesson) row.currentLesson = {static_cast<int>(*level), static_cast<int>(*lesson)};
        }
        view.students.push_back(std::move(row));
    }
    return view;
}

void to_json(WireJson& j, const WeakDegree& degree) {
    j = WireJson{
        {"note", degree.note}, {"successPercentage", degree.successPercentage}, {"exercises", degree.exercises}};
}

void to_json(WireJson& j, const StudentRow& row) {
    j = WireJson{{"userId", row.userId},
                 {"username", row.username},
                 {"overallRating", row.overallRating},
                 {"exercisesLast7Days", row.exercisesLast7Days},
                 {"lastPracticeAt", detail::orNull(row.lastPracticeAt)},
                 {"weakestDegrees", row.weakestDegrees},
                 {"currentLesson", row.currentLesson}};
}

void to_json(WireJson& j, const ClassRosterView& view) {
    j = WireJson{{"students", view.students}};
}

}  // namespace pimlow

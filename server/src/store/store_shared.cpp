// What both stores share: the first schema's account key, the account a log-in means, timestamps, the
// quarter-hour unit, the draw of a free join code and the gathering of each lesson's latest outcomes.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "pimlow/mastery.h"
#include "store/store.h"

namespace pimlow::server {

// Lowers ASCII capitals only and leaves every other byte as it is, so "ÄLICE" becomes "Älice" with
// the Ä untouched.
std::string usernameKey(std::string_view username) {
    std::string key(username);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// A single candidate is returned whatever its name. Among several, an exact match of the typed
// name wins, then the first whose ASCII-lowered key matches, in the order given. No candidates, or
// none matching, gives nullopt.
std::optional<User> pickUser(const std::vector<UserRow>& found, const std::string& username) {
    if (found.size() == 1) return found.front().user;
    for (const auto& row : found) {
        if (row.user.username == username) return row.user;
    }
    const std::string key = usernameKey(username);
    for (const auto& row : found) {
        if (row.usernameKey == key) return row.user;
    }
    return std::nullopt;
}

// Formats the time as a UTC ISO 8601 string with milliseconds: 1500 gives
// "1970-01-01T00:00:01.500Z", since 1500 / 1000 is 1 second and 1500 % 1000 is 500.
std::string isoTimestamp(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// Returns SQL text, not a value: the column divided by the quarter-hour length, for use inside a
// query.
std::string quarterHourSql(std::string_view millisecondsColumn) {
    return std::string(millisecondsColumn) + " / " + std::to_string(kQuarterHourMs);
}

// Rounds up, so a deadline 0.2 ms away still leaves 1 ms rather than 0. A deadline already past
// gives 0, never a negative number.
std::int64_t millisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<std::int64_t>(0, left.count());
}

// Only the first row of each mode and lesson pair counts, and lessons keep the order of `totals`.
// The reader is called once per distinct pair, for at most kMasteryWindowMax outcomes.
std::vector<LessonRecent> lessonWindows(const std::vector<ResultTotals>& totals, const OutcomeReader& newestOutcomes) {
    std::vector<LessonRecent> lessons;
    for (const ResultTotals& row : totals) {
        const bool seen = std::any_of(lessons.begin(), lessons.end(), [&](const LessonRecent& l) {
            return l.mode == row.mode && l.lesson == row.lesson;
        });
        if (seen) continue;
        lessons.push_back({row.mode, row.lesson, newestOutcomes(row.mode, row.lesson, kMasteryWindowMax)});
    }
    return lessons;
}

// Each draw is offered to `useCode`, which returns true once it has claimed the code. After
// kJoinCodeDraws refusals this throws instead of looping on.
void drawFreeJoinCode(const JoinCodeDraw& draw, const std::function<bool(const std::string& code)>& useCode) {
    for (int draws = 0; draws < kJoinCodeDraws; ++draws) {
        if (useCode(draw())) return;
    }
    throw std::runtime_error("no free join code after " + std::to_string(kJoinCodeDraws) + " draws");
}

}  // namespace pimlow::server

/*
 * Turns a class's gathered data into a downloadable gradebook. gradebookTable builds a header row
 * and one row per member, with a state column for each assignment. csvText then serialises those
 * rows as spreadsheet-friendly CSV, and gradebookDisposition names the attachment. The rows from
 * gradebookTable are the input of csvText.
 */
#include "api/gradebook.h"

#include <cstdio>
#include <unordered_map>

#include "pimlow/mastery.h"
#include "pimlow/progress_stats.h"

namespace pimlow::server {
namespace {

constexpr long long kMinuteMs = 60'000;

// The final return only serves a value outside the enumerators, which gives an empty cell.
std::string stateWords(AssignmentState state) {
    switch (state) {
        case AssignmentState::NotStarted: return "not started";
        case AssignmentState::InProgress: return "in progress";
        case AssignmentState::Done: return "done";
        case AssignmentState::Late: return "late";
        case AssignmentState::Missed: return "missed";
    }
    return "";
}

// "2026-03-12 18:00" in the offset's local time.
std::string localDateTime(long long ms, int offsetMinutes) {
    const long long local = ms + offsetMinutes * kMinuteMs;
    const long long day = localDayNumber(ms, offsetMinutes);
    // The minutes since local midnight are the local time less the start of its day. For example,
    // if 66,600,000 ms remain, that is 1110 minutes, printed as " 18:30".
    const long long minutes = (local - day * 86'400'000) / kMinuteMs;
    char time[48];
    std::snprintf(time, sizeof time, " %02lld:%02lld", minutes / 60, minutes % 60);
    return isoDate(day) + time;
}

std::string assignmentColumn(const Assignment& a, int offsetMinutes) {
    // An untitled assignment is named by its place in the curriculum, e.g. "Level 2, lesson 3 (due
    // … 18:00)".
    const std::string name =
        a.title ? *a.title : "Level " + std::to_string(a.level) + ", lesson " + std::to_string(a.lesson);
    return name + " (due " + localDateTime(a.dueMs, offsetMinutes) + ")";
}

bool needsQuotes(const std::string& cell) {
    // These are exactly the characters that force a CSV cell to be quoted: a comma, a double
    // quote, CR or LF.
    return cell.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

std::vector<std::vector<std::string>> gradebookTable(const GradebookData& data, long long nowMs, int tzOffsetMinutes) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"Student",   "Joined",    "Exercises (7 days)", "Exercises (30 days)",
                                       "Exercises", "Success %", "Current level",      "Current lesson"};
    // There are always 8 fixed columns, followed by one column per assignment in the order
    // data.assignments holds them.
    for (const Assignment& a : data.assignments) header.push_back(assignmentColumn(a, tzOffsetMinutes));
    rows.push_back(std::move(header));

    // These maps are keyed by user id and point into data; a member missing from a list keeps the
    // zero counts set below.
    std::unordered_map<long long, const StudentActivity*> week, month;
    for (const StudentActivity& s : data.lastWeek) week[s.userId] = &s;
    for (const StudentActivity& s : data.lastMonth) month[s.userId] = &s;
    std::unordered_map<long long, CurriculumPosition> current(data.currentLessons.begin(), data.currentLessons.end());
    std::vector<long long> userIds;
    for (const ClassMember& m : data.members) userIds.push_back(m.userId);
    // progress is indexed in the same order as userIds, which is the order of data.members, so
    // progress[i] belongs to members[i] in the loop.
    const auto progress = progressTable(userIds, data.assignments, data.outcomes, nowMs);

    for (std::size_t i = 0; i < data.members.size(); ++i) {
        const ClassMember& member = data.members[i];
        long long exercises = 0, successes = 0, inWeek = 0, inMonth = 0;
        if (auto found = week.find(member.userId); found != week.end()) {
            inWeek = found->second->exercisesLast7Days;
            // Exercises and successes are summed over every level of the week record; Success %
            // then comes from those two sums.
            for (const LevelCount& level : found->second->levels) {
                exercises += level.exercises;
                successes += level.successes;
            }
        }
        if (auto found = month.find(member.userId); found != month.end()) inMonth = found->second->exercisesLast7Days;
        const CurriculumPosition at =
            current.contains(member.userId) ? current.at(member.userId) : CurriculumPosition{1, 1};
        std::vector<std::string> row = {
            member.username,           isoDate(localDayNumber(member.joinedAtMs, tzOffsetMinutes)),
            std::to_string(inWeek),    std::to_string(inMonth),
            std::to_string(exercises), std::to_string(successPercentage(successes, exercises)),
            std::to_string(at.level),  std::to_string(at.lesson)};
        for (const AssignmentProgress& p : progress[i]) row.push_back(stateWords(p.state));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string csvText(const std::vector<std::vector<std::string>>& rows) {
    // The UTF-8 byte order mark lets spreadsheet programs read names with accents correctly.
    std::string out = "\xEF\xBB\xBF";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += ',';
            std::string cell = row[i];
            // A cell that starts with a formula character or a control character gets a leading
            // apostrophe, so "=SUM(A1)" becomes "'=SUM(A1)" and is shown as text; this step runs
            // before the quoting check.
            if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
                cell.insert(0, 1, '\'');
            }
            if (!needsQuotes(cell)) {
                out += cell;
                continue;
            }
            out += '"';
            // Inner quotes are doubled inside the quoted cell: a"b becomes "a""b".
            for (char c : cell) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        // Rows end in CRLF, as RFC 4180 CSV expects.
        out += "\r\n";
    }
    return out;
}

std::string gradebookDisposition(const std::string& className) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Each byte of the UTF-8 name is percent-encoded unless it is an unreserved character. "Class
    // 7" gives "Class%207%20gradebook.csv", and "é" gives "%C3%A9".
    for (unsigned char c : className + " gradebook.csv") {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    // The plain filename is a fallback for clients that ignore filename*, which carries the class
    // name.
    return "attachment; filename=\"gradebook.csv\"; filename*=UTF-8''" + encoded;
}

}  // namespace pimlow::server

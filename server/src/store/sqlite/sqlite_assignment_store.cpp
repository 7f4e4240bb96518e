// The SQLite store's queries of assignments and of a class's results at a glance; the PostgreSQL
// store has the same group in its own dialect.
#include <SQLiteCpp/VariadicBind.h>

#include <unordered_map>

#include "pimlow/melody_stats.h"
#include "store/sqlite/sqlite_store.h"

namespace pimlow::server {
namespace {

// The order here is the column order assignmentOf reads, 0 to 8; memberAssignments appends the
// class name and teacher username after it as columns 9 and 10.
constexpr const char* kAssignmentColumns =
    "assignments.id, assignments.class_id, assignments.title, assignments.level, assignments.lesson, "
    "assignments.exercises, assignments.min_success_percent, assignments.set_at, assignments.due_at";

// Reads a row selected with kAssignmentColumns. A NULL title leaves the optional empty, which is
// how createAssignment stores a draft without a title.
Assignment assignmentOf(SQLite::Statement& row) {
    Assignment a;
    a.id = row.getColumn(0).getInt64();
    a.classId = row.getColumn(1).getInt64();
    if (!row.getColumn(2).isNull()) a.title = row.getColumn(2).getString();
    a.level = row.getColumn(3).getInt();
    a.lesson = row.getColumn(4).getInt();
    a.exercises = row.getColumn(5).getInt();
    a.minSuccessPercent = row.getColumn(6).getInt();
    a.setAtMs = row.getColumn(7).getInt64();
    a.dueMs = row.getColumn(8).getInt64();
    return a;
}

// Drains a query whose columns are assignment id, user id, result time, success and result id, in
// the order the query returns them. Any nonzero success reads as true.
std::vector<AssignmentOutcome> outcomesOf(SQLite::Statement& query) {
    std::vector<AssignmentOutcome> out;
    while (query.executeStep()) {
        out.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getInt64(), query.getColumn(2).getInt64(),
                       query.getColumn(3).getInt() != 0, query.getColumn(4).getInt64()});
    }
    return out;
}

// The results of a class's students in its assignments: each assignment's level and lesson from
// its setting on, along the index on (user, level, lesson, time, success), which holds all it reads
// but the id. In no order: the core orders each student's by time and id.
const std::string kOutcomesOfClass =
    "SELECT assignments.id, results.user_id, results.created_at, results.success, results.id FROM assignments "
    "JOIN class_members ON class_members.class_id = assignments.class_id "
    "JOIN results ON results.user_id = class_members.user_id AND results.level = assignments.level "
    "AND results.lesson = assignments.lesson AND results.created_at >= assignments.set_at ";

}  // namespace

// The steps run in order: a missing class gives ClassGone, then a count at or above
// kMaxAssignmentsPerClass gives Full, and only then the insert runs. Both refusals carry an empty
// assignment. set_at is nowMs, and the outcome queries join only results created at or after it,
// so practice done before the assignment was set never counts toward it.
CreatedAssignment SqliteStore::createAssignment(std::int64_t classId, const AssignmentDraft& draft,
                                                std::int64_t nowMs) {
    {
        auto present = statement("SELECT 1 FROM classes WHERE id = ?");
        present->bind(1, classId);
        if (!present->executeStep()) return {AssignmentCreation::ClassGone, {}};
    }
    {
        auto count = statement("SELECT count(*) FROM assignments WHERE class_id = ?");
        count->bind(1, classId);
        count->executeStep();
        if (count->getColumn(0).getInt64() >= kMaxAssignmentsPerClass) return {AssignmentCreation::Full, {}};
    }
    auto insert = statement(
        "INSERT INTO assignments (class_id, title, level, lesson, exercises, min_success_percent, set_at, due_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert->bind(1, classId);
    // Binding no value stores NULL.
    if (draft.title) {
        insert->bind(2, *draft.title);
    } else {
        insert->bind(2);
    }
    insert->bind(3, draft.level);
    insert->bind(4, draft.lesson);
    insert->bind(5, draft.exercises);
    insert->bind(6, draft.minSuccessPercent);
    insert->bind(7, nowMs);
    insert->bind(8, static_cast<std::int64_t>(draft.dueMs));
    // RETURNING id yields one row, so column 0 is the new id. The returned assignment is built
    // from the draft and nowMs rather than read back.
    insert->executeStep();
    return {AssignmentCreation::Created,
            Assignment{insert->getColumn(0).getInt64(), classId, draft.title, draft.level, draft.lesson,
                       draft.exercises, draft.minSuccessPercent, nowMs, draft.dueMs}};
}

// Ordered by due time, with ties broken by id, so the list keeps the same order from call to call.
std::vector<Assignment> SqliteStore::classAssignments(std::int64_t classId) {
    auto query = statement(std::string("SELECT ") + kAssignmentColumns +
                           " FROM assignments WHERE class_id = ? ORDER BY due_at, id");
    query->bind(1, classId);
    std::vector<Assignment> out;
    while (query->executeStep()) out.push_back(assignmentOf(*query));
    return out;
}

// Both ids must match, so an assignment id from another class deletes nothing and gives false.
bool SqliteStore::deleteAssignment(std::int64_t classId, std::int64_t assignmentId) {
    auto del = statement("DELETE FROM assignments WHERE class_id = ? AND id = ?");
    SQLite::bind(*del, classId, assignmentId);
    return del->exec() > 0;
}

// Ordered by folded name, with ties broken by id, so two names that fold alike keep a stable
// order.
std::vector<ClassMember> SqliteStore::classMembers(std::int64_t classId) {
    auto query = statement(
        "SELECT users.id, users.username, class_members.joined_at FROM class_members "
        "JOIN users ON users.id = class_members.user_id WHERE class_members.class_id = ? "
        "ORDER BY users.name_fold, users.id");
    query->bind(1, classId);
    std::vector<ClassMember> out;
    while (query->executeStep()) {
        out.push_back(
            {query->getColumn(0).getInt64(), query->getColumn(1).getString(), query->getColumn(2).getInt64()});
    }
    return out;
}

// The WHERE is appended to kOutcomesOfClass, which ends with a space for this. Because the join
// passes through class_members, a userId that is not a member of the class yields an empty list.
std::vector<AssignmentOutcome> SqliteStore::classAssignmentOutcomes(std::int64_t classId,
                                                                    std::optional<std::int64_t> userId) {
    if (userId) {
        auto query = statement(kOutcomesOfClass + "WHERE assignments.class_id = ? AND class_members.user_id = ?");
        SQLite::bind(*query, classId, *userId);
        return outcomesOf(*query);
    }
    auto query = statement(kOutcomesOfClass + "WHERE assignments.class_id = ?");
    query->bind(1, classId);
    return outcomesOf(*query);
}

// One row per assignment of every class the user belongs to, with the class name at column 9 and
// the teacher's username at column 10, ordered like classAssignments.
std::vector<MemberAssignment> SqliteStore::memberAssignments(std::int64_t userId) {
    auto query = statement(std::string("SELECT ") + kAssignmentColumns +
                           ", classes.name, users.username FROM class_members "
                           "JOIN assignments ON assignments.class_id = class_members.class_id "
                           "JOIN classes ON classes.id = assignments.class_id "
                           "JOIN users ON users.id = classes.teacher_id "
                           "WHERE class_members.user_id = ? ORDER BY assignments.due_at, assignments.id");
    query->bind(1, userId);
    std::vector<MemberAssignment> out;
    while (query->executeStep()) {
        out.push_back({assignmentOf(*query), query->getColumn(9).getString(), query->getColumn(10).getString()});
    }
    return out;
}

// The same join as kOutcomesOfClass, but it starts from the user's memberships, so it covers that
// user's results in every class they belong to.
std::vector<AssignmentOutcome> SqliteStore::memberAssignmentOutcomes(std::int64_t userId) {
    auto query = statement(
        "SELECT assignments.id, results.user_id, results.created_at, results.success, results.id FROM class_members "
        "JOIN assignments ON assignments.class_id = class_members.class_id "
        "JOIN results ON results.user_id = class_members.user_id AND results.level = assignments.level "
        "AND results.lesson = assignments.lesson AND results.created_at >= assignments.set_at "
        "WHERE class_members.user_id = ?");
    query->bind(1, userId);
    return outcomesOf(*query);
}

// Groups the members' results made since sinceMs by mode, note and the two per-note texts, with a
// row count and success sum for each group. No results means no groups, and degreeCounts then gets
// an empty list.
std::vector<DegreeCount> SqliteStore::classDegreeCounts(std::int64_t classId, std::int64_t sinceMs) {
    auto query = statement(
        "SELECT results.mode, results.note, count(*), sum(results.success), results.notes, results.note_successes "
        "FROM class_members JOIN results ON results.user_id = class_members.user_id AND results.created_at >= ? "
        "WHERE class_members.class_id = ? GROUP BY results.mode, results.note, results.notes, results.note_successes");
    SQLite::bind(*query, sinceMs, classId);
    // Every note of a melody counts for its degree (the core's rule): alike results together.
    std::vector<StoredResults> groups;
    // A NULL per-note column becomes an empty optional, so results without per-note data stay
    // distinct from those with it.
    auto text = [](const SQLite::Column& column) {
        return column.isNull() ? std::nullopt : std::optional<std::string>(column.getString());
    };
    while (query->executeStep()) {
        groups.push_back({query->getColumn(0).getString(), query->getColumn(1).getString(),
                          query->getColumn(2).getInt64(), query->getColumn(3).getInt64(), text(query->getColumn(4)),
                          text(query->getColumn(5))});
    }
    return degreeCounts(groups);
}

// Two reads over the class's students, whatever their number: the running totals, and the latest
// outcomes of each lesson, kept beside them.
std::vector<LessonStanding> SqliteStore::classLessonStandings(std::int64_t classId) {
    // index maps a user id to that user's position in standings, so the second read can find where
    // to add each row.
    std::vector<LessonStanding> standings;
    std::unordered_map<std::int64_t, std::size_t> index;
    {
        auto totals = statement(
            "SELECT result_totals.user_id, result_totals.level, result_totals.mode, result_totals.lesson, "
            "result_totals.exercises, result_totals.successes, result_totals.response_time_sum, "
            "result_totals.response_time_count, result_totals.last_result_id, result_totals.last_key "
            "FROM class_members JOIN result_totals ON result_totals.user_id = class_members.user_id "
            "WHERE class_members.class_id = ? ORDER BY result_totals.user_id");
        totals->bind(1, classId);
        while (totals->executeStep()) {
            const std::int64_t userId = totals->getColumn(0).getInt64();
            // try_emplace adds a standing only the first time a user id appears. For example,
            // total rows for users 7, 7 and 9 give standings[0] for 7 with two totals and
            // standings[1] for 9.
            auto [at, added] = index.try_emplace(userId, standings.size());
            if (added) standings.push_back({userId, {}, {}});
            standings[at->second].totals.push_back(
                {totals->getColumn(1).getInt(), totals->getColumn(2).getString(), totals->getColumn(3).getInt(),
                 totals->getColumn(4).getInt64(), totals->getColumn(5).getInt64(), totals->getColumn(6).getInt64(),
                 totals->getColumn(7).getInt64(), totals->getColumn(8).getInt64(), totals->getColumn(9).getString()});
        }
    }
    auto latest = statement(
        "SELECT lesson_recent.user_id, lesson_recent.mode, lesson_recent.lesson, lesson_recent.outcomes, "
        "lesson_recent.count FROM class_members JOIN lesson_recent ON lesson_recent.user_id = class_members.user_id "
        "WHERE class_members.class_id = ?");
    latest->bind(1, classId);
    while (latest->executeStep()) {
        auto found = index.find(latest->getColumn(0).getInt64());
        // A recent-lesson row for a user without any totals finds no standing and is dropped, so
        // only members with totals appear.
        if (found == index.end()) continue;
        standings[found->second].lessons.push_back(
            lessonRecent(latest->getColumn(1).getString(), latest->getColumn(2).getInt(),
                         latest->getColumn(3).getInt64(), latest->getColumn(4).getInt()));
    }
    // Standings come in ascending user id, the order of the first read.
    return standings;
}

}  // namespace pimlow::server

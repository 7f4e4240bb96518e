// The PostgreSQL store's queries of assignments and of a class's results at a glance, as the SQLite
// store has them; their SQL is in postgres_statements.cpp.
#include <pqxx/pqxx>
#include <unordered_map>

#include "pimlow/melody_stats.h"
#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

// Reads the first nine columns of a row, in this order, as an assignment; a NULL title leaves the
// title unset. memberAssignments relies on this order and reads two more text columns, 9 and 10,
// after these.
Assignment assignmentOf(const pqxx::row& row) {
    Assignment a;
    a.id = row[0].as<std::int64_t>();
    a.classId = row[1].as<std::int64_t>();
    if (!row[2].is_null()) a.title = row[2].as<std::string>();
    a.level = row[3].as<int>();
    a.lesson = row[4].as<int>();
    a.exercises = row[5].as<int>();
    a.minSuccessPercent = row[6].as<int>();
    a.setAtMs = row[7].as<std::int64_t>();
    a.dueMs = row[8].as<std::int64_t>();
    return a;
}

// Each row gives five columns in order; the fourth is an integer read as a flag, true when it is
// not zero.
std::vector<AssignmentOutcome> outcomesOf(const pqxx::result& rows) {
    std::vector<AssignmentOutcome> out;
    out.reserve(rows.size());
    for (const pqxx::row& row : rows) {
        out.push_back({row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                       row[3].as<int>() != 0, row[4].as<std::int64_t>()});
    }
    return out;
}

// A text or SQL NULL, as libpqxx binds it.
const char* orNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

}  // namespace

CreatedAssignment PostgresStore::createAssignment(std::int64_t classId, const AssignmentDraft& draft,
                                                  std::int64_t nowMs) {
    // Every statement below runs in the one transaction that open() returns, so the lock taken
    // first still holds while the class's assignments are counted and the new one is added.
    pqxx::transaction_base& tx = open();
    // No row back from the lock means the class no longer exists, so nothing is counted or added
    // and ClassGone is returned.
    if (tx.exec_prepared("lock_assignments_class", classId).empty()) return {AssignmentCreation::ClassGone, {}};
    // A class already holding kMaxAssignmentsPerClass or more gets Full, and nothing is inserted.
    if (tx.exec_prepared1("assignment_count", classId)[0].as<std::int64_t>() >= kMaxAssignmentsPerClass) {
        return {AssignmentCreation::Full, {}};
    }
    // The insert gives back only the new id; the returned assignment is built from the draft and
    // `nowMs`, not read back. `dueMs` is cast to a 64-bit integer for binding.
    const pqxx::row id =
        tx.exec_prepared1("create_assignment", classId, orNull(draft.title), draft.level, draft.lesson, draft.exercises,
                          draft.minSuccessPercent, nowMs, static_cast<std::int64_t>(draft.dueMs));
    return {AssignmentCreation::Created,
            Assignment{id[0].as<std::int64_t>(), classId, draft.title, draft.level, draft.lesson, draft.exercises,
                       draft.minSuccessPercent, nowMs, draft.dueMs}};
}

std::vector<Assignment> PostgresStore::classAssignments(std::int64_t classId) {
    std::vector<Assignment> out;
    // The rows keep the order the statement gives them.
    for (const pqxx::row& row : open().exec_prepared("class_assignments", classId)) out.push_back(assignmentOf(row));
    return out;
}

bool PostgresStore::deleteAssignment(std::int64_t classId, std::int64_t assignmentId) {
    // No row is touched when the class has no assignment of that id, so the answer is false.
    return open().exec_prepared("delete_assignment", classId, assignmentId).affected_rows() > 0;
}

std::vector<ClassMember> PostgresStore::classMembers(std::int64_t classId) {
    std::vector<ClassMember> out;
    for (const pqxx::row& row : open().exec_prepared("class_members", classId)) {
        // Columns are the member's id, name and the time they joined, in the statement's order.
        out.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
    }
    return out;
}

std::vector<AssignmentOutcome> PostgresStore::classAssignmentOutcomes(std::int64_t classId,
                                                                      std::optional<std::int64_t> userId) {
    pqxx::transaction_base& tx = open();
    // Both statements give the same columns; the one with `userId` keeps to that student's
    // results.
    return outcomesOf(userId ? tx.exec_prepared("class_member_assignment_outcomes", classId, *userId)
                             : tx.exec_prepared("class_assignment_outcomes", classId));
}

std::vector<MemberAssignment> PostgresStore::memberAssignments(std::int64_t userId) {
    std::vector<MemberAssignment> out;
    for (const pqxx::row& row : open().exec_prepared("member_assignments", userId)) {
        out.push_back({assignmentOf(row), row[9].as<std::string>(), row[10].as<std::string>()});
    }
    return out;
}

std::vector<AssignmentOutcome> PostgresStore::memberAssignmentOutcomes(std::int64_t userId) {
    return outcomesOf(open().exec_prepared("member_assignment_outcomes", userId));
}

std::vector<DegreeCount> PostgresStore::classDegreeCounts(std::int64_t classId, std::int64_t sinceMs) {
    // Every note of a melody counts for its degree (the core's rule): alike results together.
    std::vector<StoredResults> groups;
    // A NULL field becomes an empty optional rather than an empty string.
    auto text = [](const pqxx::field& field) {
        return field.is_null() ? std::nullopt : std::optional<std::string>(field.as<std::string>());
    };
    // Each row is one group of alike results with its counts, and degreeCounts turns the groups
    // into counts per chord type and degree.
    for (const pqxx::row& row : open().exec_prepared("class_degree_counts", classId, sinceMs)) {
        groups.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<long long>(),
                          row[3].as<long long>(), text(row[4]), text(row[5])});
    }
    return degreeCounts(groups);
}

// Two reads over the class's students, whatever their number, as in the SQLite store.
std::vector<LessonStanding> PostgresStore::classLessonStandings(std::int64_t classId) {
    pqxx::transaction_base& tx = open();
    std::vector<LessonStanding> standings;
    std::unordered_map<std::int64_t, std::size_t> index;
    // The first totals row of a student adds their standing, and `index` maps the user to its
    // place in `standings`; the standings therefore follow the order in which students first
    // appear in this read.
    for (const pqxx::row& row : tx.exec_prepared("class_lesson_totals", classId)) {
        const auto userId = row[0].as<std::int64_t>();
        auto [at, added] = index.try_emplace(userId, standings.size());
        if (added) standings.push_back({userId, {}, {}});
        standings[at->second].totals.push_back({row[1].as<int>(), row[2].as<std::string>(), row[3].as<int>(),
                                                row[4].as<std::int64_t>(), row[5].as<std::int64_t>(),
                                                row[6].as<std::int64_t>(), row[7].as<std::int64_t>(),
                                                row[8].as<std::int64_t>(), row[9].as<std::string>()});
    }
    for (const pqxx::row& row : tx.exec_prepared("class_lesson_latest", classId)) {
        auto found = index.find(row[0].as<std::int64_t>());
        // Latest outcomes of a student with no totals row are dropped, so every standing returned
        // has at least one total.
        if (found == index.end()) continue;
        standings[found->second].lessons.push_back(
            lessonRecent(row[1].as<std::string>(), row[2].as<int>(), row[3].as<std::int64_t>(), row[4].as<int>()));
    }
    return standings;
}

}  // namespace pimlow::server

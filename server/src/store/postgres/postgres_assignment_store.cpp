// The PostgreSQL store's queries of assignments and of a class's results at a glance, as the SQLite
// store has them. Work handed to transact() may run again after a conflict: each run starts afresh.
#include <pqxx/pqxx>
#include <unordered_map>

#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

const std::string kAssignmentColumns =
    "assignments.id, assignments.class_id, assignments.title, assignments.level, assignments.lesson, "
    "assignments.exercises, assignments.min_success_percent, assignments.set_at, assignments.due_at";

// Each student's results in each assignment from its setting on, read from the index that holds them
// (fenced off by OFFSET 0, so that the planner never trades the index for a scan of every result),
// in no order: the core orders each student's by time and id.
const std::string kOutcomesOfClass =
    "SELECT assignments.id, class_members.user_id, latest.created_at, latest.success, latest.id FROM assignments "
    "JOIN class_members ON class_members.class_id = assignments.class_id "
    "CROSS JOIN LATERAL (SELECT results.created_at, results.success, results.id FROM results "
    "WHERE results.user_id = class_members.user_id AND results.level = assignments.level "
    "AND results.lesson = assignments.lesson AND results.created_at >= assignments.set_at OFFSET 0) AS latest ";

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

// The class's row is locked while its assignments are counted, so that servers setting them at once
// keep within the bound.
const std::vector<std::pair<const char*, std::string>>& assignmentStatements() {
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"lock_assignments_class", "SELECT 1 FROM classes WHERE id = $1 FOR NO KEY UPDATE"},
        {"assignment_count", "SELECT count(*) FROM assignments WHERE class_id = $1"},
        {"create_assignment",
         "INSERT INTO assignments (class_id, title, level, lesson, exercises, min_success_percent, set_at, due_at) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id"},
        {"class_assignments",
         "SELECT " + kAssignmentColumns + " FROM assignments WHERE class_id = $1 ORDER BY due_at, id"},
        {"delete_assignment", "DELETE FROM assignments WHERE class_id = $1 AND id = $2"},
        {"class_members",
         "SELECT users.id, users.username, class_members.joined_at FROM class_members "
         "JOIN users ON users.id = class_members.user_id WHERE class_members.class_id = $1 "
         "ORDER BY users.name_fold, users.id"},
        {"class_assignment_outcomes", kOutcomesOfClass + "WHERE assignments.class_id = $1"},
        {"class_member_assignment_outcomes",
         kOutcomesOfClass + "WHERE assignments.class_id = $1 AND class_members.user_id = $2"},
        {"member_assignments",
         "SELECT " + kAssignmentColumns +
             ", classes.name, users.username FROM class_members "
             "JOIN assignments ON assignments.class_id = class_members.class_id "
             "JOIN classes ON classes.id = assignments.class_id JOIN users ON users.id = classes.teacher_id "
             "WHERE class_members.user_id = $1 ORDER BY assignments.due_at, assignments.id"},
        {"member_assignment_outcomes",
         "SELECT assignments.id, class_members.user_id, latest.created_at, latest.success, latest.id FROM "
         "class_members "
         "JOIN assignments ON assignments.class_id = class_members.class_id "
         "CROSS JOIN LATERAL (SELECT results.created_at, results.success, results.id FROM results "
         "WHERE results.user_id = class_members.user_id AND results.level = assignments.level "
         "AND results.lesson = assignments.lesson AND results.created_at >= assignments.set_at OFFSET 0) AS latest "
         "WHERE class_members.user_id = $1"},
        {"class_degree_counts",
         "SELECT results.mode, results.note, count(*), sum(results.success) FROM class_members "
         "JOIN results ON results.user_id = class_members.user_id AND results.created_at >= $2 "
         "WHERE class_members.class_id = $1 GROUP BY results.mode, results.note"},
        {"class_lesson_totals",
         "SELECT result_totals.user_id, result_totals.level, result_totals.mode, result_totals.lesson, "
         "result_totals.exercises, result_totals.successes, result_totals.response_time_sum, "
         "result_totals.response_time_count, result_totals.last_result_id, result_totals.last_key "
         "FROM class_members JOIN result_totals ON result_totals.user_id = class_members.user_id "
         "WHERE class_members.class_id = $1 ORDER BY result_totals.user_id"},
        {"class_lesson_latest",
         "SELECT lesson_recent.user_id, lesson_recent.mode, lesson_recent.lesson, lesson_recent.outcomes, "
         "lesson_recent.count FROM class_members JOIN lesson_recent ON lesson_recent.user_id = class_members.user_id "
         "WHERE class_members.class_id = $1"},
    };
    return all;
}

CreatedAssignment PostgresStore::createAssignment(std::int64_t classId, const AssignmentDraft& draft,
                                                  std::int64_t nowMs) {
    CreatedAssignment created{};
    transact([&](pqxx::transaction_base& tx) {
        created = {AssignmentCreation::Created, {}};
        if (tx.exec_prepared("lock_assignments_class", classId).empty()) {
            created.outcome = AssignmentCreation::ClassGone;
            return;
        }
        if (tx.exec_prepared1("assignment_count", classId)[0].as<std::int64_t>() >= kMaxAssignmentsPerClass) {
            created.outcome = AssignmentCreation::Full;
            return;
        }
        const pqxx::row id =
            tx.exec_prepared1("create_assignment", classId, orNull(draft.title), draft.level, draft.lesson,
                              draft.exercises, draft.minSuccessPercent, nowMs, static_cast<std::int64_t>(draft.dueMs));
        created.assignment =
            Assignment{id[0].as<std::int64_t>(), classId, draft.title, draft.level, draft.lesson, draft.exercises,
                       draft.minSuccessPercent,  nowMs,   draft.dueMs};
    });
    return created;
}

std::vector<Assignment> PostgresStore::classAssignments(std::int64_t classId) {
    std::vector<Assignment> out;
    transact([&](pqxx::transaction_base& tx) {
        out.clear();
        for (const pqxx::row& row : tx.exec_prepared("class_assignments", classId)) out.push_back(assignmentOf(row));
    });
    return out;
}

bool PostgresStore::deleteAssignment(std::int64_t classId, std::int64_t assignmentId) {
    bool deleted = false;
    transact([&](pqxx::transaction_base& tx) {
        deleted = tx.exec_prepared("delete_assignment", classId, assignmentId).affected_rows() > 0;
    });
    return deleted;
}

std::vector<ClassMember> PostgresStore::classMembers(std::int64_t classId) {
    std::vector<ClassMember> out;
    transact([&](pqxx::transaction_base& tx) {
        out.clear();
        for (const pqxx::row& row : tx.exec_prepared("class_members", classId)) {
            out.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
        }
    });
    return out;
}

std::vector<AssignmentOutcome> PostgresStore::classAssignmentOutcomes(std::int64_t classId,
                                                                      std::optional<std::int64_t> userId) {
    std::vector<AssignmentOutcome> out;
    transact([&](pqxx::transaction_base& tx) {
        out = outcomesOf(userId ? tx.exec_prepared("class_member_assignment_outcomes", classId, *userId)
                                : tx.exec_prepared("class_assignment_outcomes", classId));
    });
    return out;
}

std::vector<MemberAssignment> PostgresStore::memberAssignments(std::int64_t userId) {
    std::vector<MemberAssignment> out;
    transact([&](pqxx::transaction_base& tx) {
        out.clear();
        for (const pqxx::row& row : tx.exec_prepared("member_assignments", userId)) {
            out.push_back({assignmentOf(row), row[9].as<std::string>(), row[10].as<std::string>()});
        }
    });
    return out;
}

std::vector<AssignmentOutcome> PostgresStore::memberAssignmentOutcomes(std::int64_t userId) {
    std::vector<AssignmentOutcome> out;
    transact(
        [&](pqxx::transaction_base& tx) { out = outcomesOf(tx.exec_prepared("member_assignment_outcomes", userId)); });
    return out;
}

std::vector<DegreeCount> PostgresStore::classDegreeCounts(std::int64_t classId, std::int64_t sinceMs) {
    std::vector<DegreeCount> out;
    transact([&](pqxx::transaction_base& tx) {
        out.clear();
        for (const pqxx::row& row : tx.exec_prepared("class_degree_counts", classId, sinceMs)) {
            out.push_back(
                {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<long long>(), row[3].as<long long>()});
        }
    });
    return out;
}

// Two reads over the class's students, whatever their number, as in the SQLite store.
std::vector<LessonStanding> PostgresStore::classLessonStandings(std::int64_t classId) {
    std::vector<LessonStanding> standings;
    transact([&](pqxx::transaction_base& tx) {
        standings.clear();
        std::unordered_map<std::int64_t, std::size_t> index;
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
            if (found == index.end()) continue;
            standings[found->second].lessons.push_back(
                lessonRecent(row[1].as<std::string>(), row[2].as<int>(), row[3].as<std::int64_t>(), row[4].as<int>()));
        }
    });
    return standings;
}

}  // namespace pimlow::server

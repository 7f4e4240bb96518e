// The PostgreSQL store's queries of classes; the SQLite store has the same group in its own dialect.
#include <pqxx/pqxx>
#include <unordered_map>

#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

// Columns are the class id, teacher id, teacher name, class name and join code, in this order.
ClassRecord classRecord(const pqxx::row& row) {
    return {row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::string>(), row[3].as<std::string>(),
            row[4].as<std::string>()};
}

}  // namespace

std::optional<ClassRecord> PostgresStore::createClass(std::int64_t teacherId, const std::string& name,
                                                      const JoinCodeDraw& draw, std::int64_t nowMs) {
    pqxx::transaction_base& tx = open();
    // The teacher's lock comes before the count, so that classes being created for one teacher at
    // the same moment are counted one after the other against kMaxClassesTaught.
    tx.exec_prepared("lock_teacher", teacherId);
    if (tx.exec_prepared1("classes_taught_count", teacherId)[0].as<std::int64_t>() >= kMaxClassesTaught) {
        return std::nullopt;
    }
    std::optional<ClassRecord> created;
    drawFreeJoinCode(draw, [&](const std::string& code) {
        // When create_class gives back no row, the code is taken and the callback answers false,
        // so drawFreeJoinCode draws again; it throws after kJoinCodeDraws taken codes in a row.
        const pqxx::result id = tx.exec_prepared("create_class", teacherId, name, code, nowMs);
        if (id.empty()) return false;
        // The teacher's name is left empty here; only the id, name and code are known without
        // another read.
        created = ClassRecord{id[0][0].as<std::int64_t>(), teacherId, "", name, code};
        return true;
    });
    return created;
}

std::optional<ClassRecord> PostgresStore::classById(std::int64_t classId) {
    pqxx::transaction_base& tx = open();
    const pqxx::result row = tx.exec_prepared("class_by_id", classId);
    if (row.empty()) return std::nullopt;
    return classRecord(row[0]);
}

std::optional<ClassRecord> PostgresStore::classByCode(const std::string& joinCode) {
    pqxx::transaction_base& tx = open();
    const pqxx::result row = tx.exec_prepared("class_by_code", joinCode);
    if (row.empty()) return std::nullopt;
    return classRecord(row[0]);
}

ClassesOf PostgresStore::classesOf(std::int64_t userId) {
    // Both reads share one transaction: the classes taught first, then the classes joined.
    pqxx::transaction_base& tx = open();
    ClassesOf out;
    for (const pqxx::row& row : tx.exec_prepared("classes_taught", userId)) {
        out.teaching.push_back(
            {row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<std::int64_t>()});
    }
    for (const pqxx::row& row : tx.exec_prepared("classes_joined", userId)) {
        out.memberOf.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>()});
    }
    return out;
}

JoinOutcome PostgresStore::joinClass(std::int64_t classId, std::int64_t userId, std::int64_t nowMs) {
    pqxx::transaction_base& tx = open();
    // The checks run in this order: gone, already a member, full. So a member of a full class who
    // joins again gets AlreadyMember, not Full.
    if (tx.exec_prepared("lock_class", classId).empty()) return JoinOutcome::Gone;
    if (!tx.exec_prepared("is_class_member", classId, userId).empty()) return JoinOutcome::AlreadyMember;
    // With kMaxClassMembers members already, here 1000, the join is refused as Full and no row is
    // added.
    if (tx.exec_prepared1("class_member_count", classId)[0].as<std::int64_t>() >= kMaxClassMembers) {
        return JoinOutcome::Full;
    }
    tx.exec_prepared("add_class_member", classId, userId, nowMs);
    return JoinOutcome::Joined;
}

bool PostgresStore::isClassMember(std::int64_t classId, std::int64_t userId) {
    return !open().exec_prepared("is_class_member", classId, userId).empty();
}

bool PostgresStore::removeClassMember(std::int64_t classId, std::int64_t userId) {
    // No row is touched when the user was not a member, so the answer is false.
    return open().exec_prepared("remove_class_member", classId, userId).affected_rows() > 0;
}

std::optional<std::string> PostgresStore::renewJoinCode(std::int64_t classId, const JoinCodeDraw& draw) {
    pqxx::transaction_base& tx = open();
    std::optional<std::string> renewed;
    // A code is checked as free before it is set, and a taken one answers false so that another is
    // drawn. When set_join_code touches no row the class is gone: the callback still answers true
    // to stop the drawing, and none is returned.
    drawFreeJoinCode(draw, [&](const std::string& code) {
        if (!tx.exec_prepared("join_code_taken", code).empty()) return false;
        // None when the class was deleted meanwhile.
        if (tx.exec_prepared("set_join_code", classId, code).affected_rows() > 0) renewed = code;
        return true;
    });
    return renewed;
}

void PostgresStore::deleteClass(std::int64_t classId) {
    // Nothing reports whether a class was there to delete.
    open().exec_prepared("delete_class", classId);
}

// Three reads over the class's members, whatever their number, as in the SQLite store.
std::vector<StudentActivity> PostgresStore::classActivity(std::int64_t classId, std::int64_t sinceMs) {
    pqxx::transaction_base& tx = open();
    std::vector<StudentActivity> students;
    std::unordered_map<std::int64_t, std::size_t> index;
    // `sinceMs` is passed in quarter-hour units; the integer division drops any part of a quarter
    // hour, so for a positive time the bound falls at the start of the quarter hour that holds
    // `sinceMs`.
    for (const pqxx::row& row : tx.exec_prepared("class_members_activity", classId, sinceMs / kQuarterHourMs)) {
        StudentActivity student;
        student.userId = row[0].as<std::int64_t>();
        student.username = row[1].as<std::string>();
        // A NULL time of last practice leaves lastPracticeAt unset; otherwise it is written as an
        // ISO 8601 timestamp.
        if (!row[2].is_null()) student.lastPracticeAt = isoTimestamp(row[2].as<std::int64_t>());
        student.exercisesLast7Days = row[3].as<std::int64_t>();
        // `index` maps each member to their place in `students`, so the two later reads can add to
        // the right entry.
        index[student.userId] = students.size();
        students.push_back(std::move(student));
    }
    for (const pqxx::row& row : tx.exec_prepared("class_level_totals", classId)) {
        auto found = index.find(row[0].as<std::int64_t>());
        // Rows for users not given by the first read are skipped.
        if (found == index.end()) continue;
        students[found->second].levels.push_back(
            {row[1].as<int>(), row[2].as<std::int64_t>(), row[3].as<std::int64_t>()});
    }
    for (const pqxx::row& row : tx.exec_prepared("class_degree_totals", classId)) {
        auto found = index.find(row[0].as<std::int64_t>());
        // Degree totals are matched to members the same way, and rows of unknown users are
        // skipped.
        if (found == index.end()) continue;
        students[found->second].degrees.push_back(
            {row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<std::int64_t>(), row[4].as<std::int64_t>()});
    }
    return students;
}

}  // namespace pimlow::server

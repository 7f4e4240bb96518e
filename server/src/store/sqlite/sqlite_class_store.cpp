// The SQLite store's queries of classes; the PostgreSQL store has the same group in its own dialect.
#include <SQLiteCpp/VariadicBind.h>

#include <unordered_map>

#include "store/sqlite/sqlite_store.h"

namespace pimlow::server {
namespace {

// Columns are class id, teacher id, teacher username, class name and join code, which is the order
// classById and classByCode select.
ClassRecord classRecord(SQLite::Statement& row) {
    return {row.getColumn(0).getInt64(), row.getColumn(1).getInt64(), row.getColumn(2).getString(),
            row.getColumn(3).getString(), row.getColumn(4).getString()};
}

}  // namespace

// A teacher already at kMaxClassesTaught gets nullopt before any code is drawn. Otherwise each
// drawn code is tried by the lambda, which returns false to ask for another draw and true once it
// has stored the class in created.
std::optional<ClassRecord> SqliteStore::createClass(std::int64_t teacherId, const std::string& name,
                                                    const JoinCodeDraw& draw, std::int64_t nowMs) {
    {
        auto count = statement("SELECT count(*) FROM classes WHERE teacher_id = ?");
        count->bind(1, teacherId);
        count->executeStep();
        if (count->getColumn(0).getInt64() >= kMaxClassesTaught) return std::nullopt;
    }
    std::optional<ClassRecord> created;
    drawFreeJoinCode(draw, [&](const std::string& code) {
        // A random id, as for accounts; a clash of id or code draws both again. A teacher's classes
        // are listed by creation, so two made within a millisecond are a millisecond apart.
        auto insert = statement(
            std::string("INSERT INTO classes (id, teacher_id, name, join_code, created_at) VALUES (") + kRandomIdSql +
            ", ?, ?, ?, max(?, (SELECT coalesce(max(created_at) + 1, 0) FROM classes "
            "WHERE teacher_id = ?))) ON CONFLICT DO NOTHING RETURNING id");
        // nowMs and teacherId are bound twice because created_at is the later of nowMs and one
        // past the teacher's newest class. With nowMs 1000 and a newest class at 1000 it becomes
        // 1001. With no classes, coalesce gives 0 and nowMs wins.
        SQLite::bind(*insert, teacherId, name, code, nowMs, teacherId);
        // ON CONFLICT DO NOTHING makes a clash return no row, so executeStep fails and the lambda
        // asks for a new draw.
        if (!insert->executeStep()) return false;
        // The teacher's username is left empty here; classById and classByCode fill it in through
        // the join on users.
        created = ClassRecord{insert->getColumn(0).getInt64(), teacherId, "", name, code};
        return true;
    });
    return created;
}

std::optional<ClassRecord> SqliteStore::classById(std::int64_t classId) {
    // The inner join on users means a class whose teacher row is missing is not found.
    auto query = statement(
        "SELECT classes.id, classes.teacher_id, users.username, classes.name, classes.join_code "
        "FROM classes JOIN users ON users.id = classes.teacher_id WHERE classes.id = ?");
    query->bind(1, classId);
    if (!query->executeStep()) return std::nullopt;
    return classRecord(*query);
}

std::optional<ClassRecord> SqliteStore::classByCode(const std::string& joinCode) {
    auto query = statement(
        "SELECT classes.id, classes.teacher_id, users.username, classes.name, classes.join_code "
        "FROM classes JOIN users ON users.id = classes.teacher_id WHERE classes.join_code = ?");
    query->bind(1, joinCode);
    if (!query->executeStep()) return std::nullopt;
    return classRecord(*query);
}

// Taught classes come in created_at order, which createClass keeps distinct per teacher. Each one
// carries its member count, read by a subquery. Classes joined come in membership row id order.
ClassesOf SqliteStore::classesOf(std::int64_t userId) {
    ClassesOf out;
    {
        auto taught = statement(
            "SELECT classes.id, classes.name, classes.join_code, "
            "(SELECT count(*) FROM class_members WHERE class_members.class_id = classes.id) "
            "FROM classes WHERE classes.teacher_id = ? ORDER BY classes.created_at, classes.id");
        taught->bind(1, userId);
        while (taught->executeStep()) {
            out.teaching.push_back({taught->getColumn(0).getInt64(), taught->getColumn(1).getString(),
                                    taught->getColumn(2).getString(), taught->getColumn(3).getInt64()});
        }
    }
    auto joined = statement(
        "SELECT classes.id, classes.name, users.username FROM class_members "
        "JOIN classes ON classes.id = class_members.class_id JOIN users ON users.id = classes.teacher_id "
        "WHERE class_members.user_id = ? ORDER BY class_members.id");
    joined->bind(1, userId);
    while (joined->executeStep()) {
        out.memberOf.push_back(
            {joined->getColumn(0).getInt64(), joined->getColumn(1).getString(), joined->getColumn(2).getString()});
    }
    return out;
}

// Checks run in order: a missing class gives Gone, an existing membership gives AlreadyMember, and
// a count at kMaxClassMembers or above gives Full. Because membership is checked first, a member
// of a full class is told AlreadyMember rather than Full.
JoinOutcome SqliteStore::joinClass(std::int64_t classId, std::int64_t userId, std::int64_t nowMs) {
    {
        auto exists = statement("SELECT 1 FROM classes WHERE id = ?");
        exists->bind(1, classId);
        if (!exists->executeStep()) return JoinOutcome::Gone;
    }
    if (isClassMember(classId, userId)) return JoinOutcome::AlreadyMember;
    {
        auto count = statement("SELECT count(*) FROM class_members WHERE class_id = ?");
        count->bind(1, classId);
        count->executeStep();
        if (count->getColumn(0).getInt64() >= kMaxClassMembers) return JoinOutcome::Full;
    }
    auto insert = statement("INSERT INTO class_members (class_id, user_id, joined_at) VALUES (?, ?, ?)");
    SQLite::bind(*insert, classId, userId, nowMs);
    insert->exec();
    return JoinOutcome::Joined;
}

bool SqliteStore::isClassMember(std::int64_t classId, std::int64_t userId) {
    auto query = statement("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?");
    SQLite::bind(*query, classId, userId);
    return query->executeStep();
}

bool SqliteStore::removeClassMember(std::int64_t classId, std::int64_t userId) {
    auto del = statement("DELETE FROM class_members WHERE class_id = ? AND user_id = ?");
    SQLite::bind(*del, classId, userId);
    return del->exec() > 0;
}

std::optional<std::string> SqliteStore::renewJoinCode(std::int64_t classId, const JoinCodeDraw& draw) {
    std::optional<std::string> renewed;
    // A code already used by any class, this one included, returns false for another draw. Once
    // the code is free, the lambda returns true whether or not the update touched a row, so a
    // class that is gone ends the drawing with nothing renewed.
    drawFreeJoinCode(draw, [&](const std::string& code) {
        {
            auto taken = statement("SELECT 1 FROM classes WHERE join_code = ?");
            taken->bind(1, code);
            if (taken->executeStep()) return false;
        }
        auto update = statement("UPDATE classes SET join_code = ? WHERE id = ?");
        SQLite::bind(*update, code, classId);
        if (update->exec() > 0) renewed = code;  // none: deleted meanwhile
        return true;
    });
    return renewed;
}

void SqliteStore::deleteClass(std::int64_t classId) {
    auto del = statement("DELETE FROM classes WHERE id = ?");
    del->bind(1, classId);
    del->exec();
}

// Three reads over the class's members, whatever their number: the members with their latest
// result and the week's count, then the running totals per level and per degree.
std::vector<StudentActivity> SqliteStore::classActivity(std::int64_t classId, std::int64_t sinceMs) {
    // index maps a user id to that member's position in students, so the later reads can attach
    // levels and degrees to the right member.
    std::vector<StudentActivity> students;
    std::unordered_map<std::int64_t, std::size_t> index;
    {
        // The latest practice time is the creation time of the result with the highest
        // last_result_id across the user's totals. The exercise count sums the user's quarter-hour
        // buckets from the bucket that holds sinceMs onward, and coalesce makes it 0 when there
        // are none.
        auto members = statement(
            "SELECT users.id, users.username, "
            "(SELECT results.created_at FROM results WHERE results.id = "
            "(SELECT max(result_totals.last_result_id) FROM result_totals WHERE result_totals.user_id = users.id)), "
            "(SELECT coalesce(sum(result_quarter_hours.exercises), 0) FROM result_quarter_hours "
            "WHERE result_quarter_hours.user_id = users.id AND result_quarter_hours.quarter >= ?) "
            "FROM class_members JOIN users ON users.id = class_members.user_id "
            "WHERE class_members.class_id = ? ORDER BY users.name_fold, users.id");
        // Integer division gives the bucket that contains sinceMs, so a sinceMs partway through a
        // quarter hour counts that whole bucket.
        SQLite::bind(*members, sinceMs / kQuarterHourMs, classId);
        while (members->executeStep()) {
            StudentActivity student;
            student.userId = members->getColumn(0).getInt64();
            student.username = members->getColumn(1).getString();
            // NULL when the user has no totals or that result row is missing; lastPracticeAt then
            // stays unset.
            if (!members->getColumn(2).isNull())
                student.lastPracticeAt = isoTimestamp(members->getColumn(2).getInt64());
            student.exercisesLast7Days = members->getColumn(3).getInt64();
            index[student.userId] = students.size();
            students.push_back(std::move(student));
        }
    }
    {
        auto levels = statement(
            "SELECT result_totals.user_id, result_totals.level, sum(result_totals.exercises), "
            "sum(result_totals.successes) FROM class_members "
            "JOIN result_totals ON result_totals.user_id = class_members.user_id "
            "WHERE class_members.class_id = ? GROUP BY result_totals.user_id, result_totals.level");
        levels->bind(1, classId);
        while (levels->executeStep()) {
            auto found = index.find(levels->getColumn(0).getInt64());
            // A row whose user was not read as a member above is skipped.
            if (found == index.end()) continue;
            students[found->second].levels.push_back(
                {levels->getColumn(1).getInt(), levels->getColumn(2).getInt64(), levels->getColumn(3).getInt64()});
        }
    }
    auto degrees = statement(
        "SELECT result_degree_totals.user_id, result_degree_totals.mode, result_degree_totals.note, "
        "result_degree_totals.exercises, result_degree_totals.successes FROM class_members "
        "JOIN result_degree_totals ON result_degree_totals.user_id = class_members.user_id "
        "WHERE class_members.class_id = ?");
    degrees->bind(1, classId);
    while (degrees->executeStep()) {
        auto found = index.find(degrees->getColumn(0).getInt64());
        // Unmatched users are skipped here as for levels; each member's degree rows are added in
        // the order the query returns them.
        if (found == index.end()) continue;
        students[found->second].degrees.push_back({degrees->getColumn(1).getString(), degrees->getColumn(2).getString(),
                                                   degrees->getColumn(3).getInt64(), degrees->getColumn(4).getInt64()});
    }
    // Members are ordered by folded name, then id, as the first read returned them; their levels
    // and degrees keep query order.
    return students;
}

}  // namespace pimlow::server

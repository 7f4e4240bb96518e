/*
 * Holds every SQL text the PostgreSQL store runs, each paired with the name it is prepared and
 * executed under. Shared fragments, such as the qualified column lists, the random-id and
 * database-clock expressions and the lateral join over results, are spliced into several
 * statements. PostgresStore::connection prepares the whole list on each new connection, and the
 * store's methods call exec_prepared with these names. A name, its $n placeholders and the order
 * of its returned columns must therefore agree with its caller. Statements that take FOR UPDATE,
 * FOR NO KEY UPDATE or an advisory transaction lock hold it until the caller's transaction commits
 * or rolls back.
 */
#include "store/postgres/postgres_statements.h"

namespace pimlow::server {
namespace {

// An advisory lock of this database ("PIML" less one) taken by the creation of an account, whose name
// checks must not interleave between servers.
constexpr long long kNewAccountLock = 0x50494D4B;
// Milliseconds since the Unix epoch on the database server's own clock. clock_timestamp() is the
// time of the call itself, not the transaction's start as now() would be, so a transaction that
// first waited for locks still reads the time after the wait. extract gives seconds with a
// fraction, so 1.2346 s becomes 1234.6, and the bigint cast rounds that to 1235.
constexpr const char* kDatabaseNowMs = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";
// A new account's or class's id: random from 1 to 2^53 - 1 (JavaScript's safe integers).
constexpr const char* kRandomIdSql = "(floor(random() * 9007199254740991)::bigint + 1)";

// Each assignment column is qualified by its table and spliced into class_assignments and
// member_assignments, so both return the same nine columns first and in the same order. The
// qualification matters in member_assignments, which also joins classes and users; each of those
// has an id column of its own, so an unqualified id there would be ambiguous.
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

}  // namespace

// Built on the first call and kept until the program ends; a function-local static is initialised
// once even when threads call together, so every connection prepares from the same vector. Each
// name is prepared on a connection as a statement of its own, and PostgreSQL refuses a second
// statement of one name there, so the names stay distinct. lock_class and lock_assignments_class
// carry the same SQL under two names. Statements that insert with ON CONFLICT DO NOTHING report a
// duplicate only as an empty result or zero affected rows, which each caller checks.
const std::vector<std::pair<const char*, std::string>>& postgresStatements() {
    // The columns of a class together with its teacher's name. It ends in a space, so that
    // class_by_id and class_by_code can append their WHERE clause straight after it. Because of
    // the inner join, a class whose teacher row is missing yields no row.
    static const std::string kClassColumns =
        "SELECT classes.id, classes.teacher_id, users.username, classes.name, classes.join_code "
        "FROM classes JOIN users ON users.id = classes.teacher_id ";
    // In name_clash, bool_or is NULL when no user has the fold or the skeleton, true when one has
    // the same fold, and false when only a skeleton matches. create_user and create_class return
    // no row on any unique conflict, and their callers tell a taken name or code from a drawn id
    // that clashed. create_class stamps the later of $4 and one past the teacher's newest class,
    // so classes_taught lists classes in the order they were made even when servers' clocks
    // differ. For example, a teacher whose newest class is at 5000 gets 5001 for a class stamped
    // 4000, while a first class keeps $4.
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"name_clash", "SELECT bool_or(name_fold = $1) FROM users WHERE name_fold = $1 OR name_skeleton = $2"},
        {"new_account_lock", "SELECT pg_advisory_xact_lock(" + std::to_string(kNewAccountLock) + ")"},
        // Random ids, so that ids tell nothing of how many there are; a clash draws again.
        {"create_user",
         std::string("INSERT INTO users (id, username, username_key, name_fold, name_skeleton, password_hash, "
                     "created_at) VALUES (") +
             kRandomIdSql + ", $1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING id"},
        {"username_key_taken", "SELECT 1 FROM users WHERE username_key = $1"},
        {"set_password_hash", "UPDATE users SET password_hash = $2 WHERE id = $1"},
        {"find_user", "SELECT id, username, password_hash, username_key FROM users WHERE name_fold = $1 ORDER BY id"},
        {"create_session", "INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, $3)"},
        {"purge_sessions", "DELETE FROM sessions WHERE expires_at <= $1"},
        {"session_user",
         "SELECT users.id, users.username FROM sessions JOIN users ON users.id = sessions.user_id "
         "WHERE sessions.token_hash = $1 AND sessions.expires_at > $2"},
        {"delete_session", "DELETE FROM sessions WHERE token_hash = $1"},
        {"account_settings",
         "SELECT default_level, iterations_per_level, response_time_seconds, note_nomenclature "
         "FROM account_settings WHERE user_id = $1"},
        {"save_account_settings",
         "INSERT INTO account_settings (user_id, default_level, iterations_per_level, response_time_seconds, "
         "note_nomenclature) VALUES ($1, $2, $3, $4, $5) ON CONFLICT (user_id) DO UPDATE SET "
         "default_level = excluded.default_level, iterations_per_level = excluded.iterations_per_level, "
         "response_time_seconds = excluded.response_time_seconds, note_nomenclature = excluded.note_nomenclature"},
        {"add_result",
         "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, "
         "response_time_ms, octaves, key, mode, success, client_id, notes, note_successes, correct_notes) VALUES "
         "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17) "
         "ON CONFLICT (user_id, client_id) DO NOTHING"},
        {"add_degree_outcome",
         "INSERT INTO result_degree_totals AS t (user_id, mode, note, exercises, successes) VALUES ($1, $2, $3, 1, $4) "
         "ON CONFLICT (user_id, mode, note) DO UPDATE "
         "SET exercises = t.exercises + 1, successes = t.successes + excluded.successes"},
        {"add_melody_count",
         "INSERT INTO melody_quarter_hours AS t (user_id, quarter, notes, exercises, successes, correct_notes) "
         "VALUES ($1, $2, $3, 1, $4, $5) ON CONFLICT (user_id, quarter, notes) DO UPDATE "
         "SET exercises = t.exercises + 1, successes = t.successes + excluded.successes, "
         "correct_notes = t.correct_notes + excluded.correct_notes"},
        {"result_totals",
         "SELECT level, mode, lesson, exercises, successes, response_time_sum, response_time_count, "
         "last_result_id, last_key FROM result_totals WHERE user_id = $1"},
        {"lesson_window",
         "SELECT success FROM results WHERE user_id = $1 AND mode = $2 AND lesson = $3 AND notes IS NULL "
         "ORDER BY id DESC LIMIT $4"},
        {"latest_results",
         "SELECT id, created_at, level, note, key, mode, octaves, correct, timed_out, notes, note_successes, "
         "correct_notes FROM results WHERE user_id = $1 ORDER BY id DESC LIMIT 50"},
        {"quarter_hours",
         "SELECT quarter, mode, exercises, successes FROM result_quarter_hours WHERE user_id = $1 AND quarter >= $2"},
        {"degree_totals", "SELECT mode, note, exercises, successes FROM result_degree_totals WHERE user_id = $1"},
        {"degree_counts_since",
         "SELECT mode, note, count(*), sum(success), notes, note_successes FROM results "
         "WHERE user_id = $1 AND created_at >= $2 GROUP BY mode, note, notes, note_successes"},
        {"melody_quarter_hours",
         "SELECT quarter, notes, exercises, successes, correct_notes FROM melody_quarter_hours "
         "WHERE user_id = $1 AND quarter >= $2"},
        // Classes. A teacher's row, or a class's, is locked for the length of a change that counts
        // before it inserts, so that servers adding at the same time keep within the bounds.
        {"lock_teacher", "SELECT 1 FROM users WHERE id = $1 FOR NO KEY UPDATE"},
        {"classes_taught_count", "SELECT count(*) FROM classes WHERE teacher_id = $1"},
        {"create_class",
         std::string("INSERT INTO classes (id, teacher_id, name, join_code, created_at) VALUES (") + kRandomIdSql +
             ", $1, $2, $3, greatest($4, (SELECT coalesce(max(created_at) + 1, 0) FROM classes WHERE teacher_id = "
             "$1))) ON CONFLICT DO NOTHING RETURNING id"},
        {"class_by_id", kClassColumns + "WHERE classes.id = $1"},
        {"class_by_code", kClassColumns + "WHERE classes.join_code = $1"},
        {"classes_taught",
         "SELECT classes.id, classes.name, classes.join_code, "
         "(SELECT count(*) FROM class_members WHERE class_members.class_id = classes.id) "
         "FROM classes WHERE classes.teacher_id = $1 ORDER BY classes.created_at, classes.id"},
        {"classes_joined",
         "SELECT classes.id, classes.name, users.username FROM class_members "
         "JOIN classes ON classes.id = class_members.class_id JOIN users ON users.id = classes.teacher_id "
         "WHERE class_members.user_id = $1 ORDER BY class_members.id"},
        {"lock_class", "SELECT 1 FROM classes WHERE id = $1 FOR NO KEY UPDATE"},
        {"is_class_member", "SELECT 1 FROM class_members WHERE class_id = $1 AND user_id = $2"},
        {"class_member_count", "SELECT count(*) FROM class_members WHERE class_id = $1"},
        {"add_class_member",
         "INSERT INTO class_members (class_id, user_id, joined_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
        {"remove_class_member", "DELETE FROM class_members WHERE class_id = $1 AND user_id = $2"},
        {"join_code_taken", "SELECT 1 FROM classes WHERE join_code = $1"},
        {"set_join_code", "UPDATE classes SET join_code = $2 WHERE id = $1"},
        {"delete_class", "DELETE FROM classes WHERE id = $1"},
        {"class_members_activity",
         "SELECT users.id, users.username, "
         // The latest result through the running totals: a scan of results by id for a student who
         // has not practised for long would pass everyone else's since.
         "(SELECT results.created_at FROM results WHERE results.id = "
         "(SELECT max(result_totals.last_result_id) FROM result_totals WHERE result_totals.user_id = users.id)), "
         "(SELECT coalesce(sum(result_quarter_hours.exercises), 0) FROM result_quarter_hours "
         "WHERE result_quarter_hours.user_id = users.id AND result_quarter_hours.quarter >= $2) "
         "FROM class_members JOIN users ON users.id = class_members.user_id "
         "WHERE class_members.class_id = $1 ORDER BY users.name_fold, users.id"},
        {"class_level_totals",
         "SELECT result_totals.user_id, result_totals.level, sum(result_totals.exercises), "
         "sum(result_totals.successes) FROM class_members "
         "JOIN result_totals ON result_totals.user_id = class_members.user_id "
         "WHERE class_members.class_id = $1 GROUP BY result_totals.user_id, result_totals.level"},
        {"class_degree_totals",
         "SELECT result_degree_totals.user_id, result_degree_totals.mode, result_degree_totals.note, "
         "result_degree_totals.exercises, result_degree_totals.successes FROM class_members "
         "JOIN result_degree_totals ON result_degree_totals.user_id = class_members.user_id "
         "WHERE class_members.class_id = $1"},
        // Assignments. The class's row is locked while its assignments are counted, so that servers
        // setting them at once keep within the bound.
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
         "SELECT results.mode, results.note, count(*), sum(results.success), results.notes, results.note_successes "
         "FROM class_members JOIN results ON results.user_id = class_members.user_id AND results.created_at >= $2 "
         "WHERE class_members.class_id = $1 GROUP BY results.mode, results.note, results.notes, "
         "results.note_successes"},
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
        // Guards (postgres_guard_store.cpp), counted on the database's clock so that servers whose
        // clocks differ count alike. A throttle's row is made first, so that a server counting the
        // same key at the same time waits for its lock.
        {"database_now_ms", std::string("SELECT ") + kDatabaseNowMs},
        {"throttle_row",
         "INSERT INTO throttles (key, count, locked_until, last_failure_at) VALUES ($1, 0, 0, 0) "
         "ON CONFLICT (key) DO NOTHING"},
        {"lock_throttle", "SELECT count, locked_until, last_failure_at FROM throttles WHERE key = $1 FOR UPDATE"},
        {"set_throttle", "UPDATE throttles SET count = $2, locked_until = $3, last_failure_at = $4 WHERE key = $1"},
        {"purge_throttles", "DELETE FROM throttles WHERE last_failure_at < $1 AND locked_until < $2"},
        {"forget_throttle", "DELETE FROM throttles WHERE key = $1"},
        {"nth_newest_result", "SELECT created_at FROM results WHERE user_id = $1 ORDER BY id DESC LIMIT 1 OFFSET $2"},
    };
    // Among the statements returned here, add_degree_outcome and add_melody_count add one
    // exercise, plus the given success, to an existing row, or start a new row at those values.
    // throttle_row makes a key's row before lock_throttle runs, so a new key has a row to lock.
    // purge_throttles keeps any row that is still locked or that failed since its cutoff.
    // nth_newest_result skips $2 rows: a caller's nth of 3 becomes OFFSET 2 and yields the
    // third-highest id's time, or no row when there are fewer results.
    return all;
}

}  // namespace pimlow::server

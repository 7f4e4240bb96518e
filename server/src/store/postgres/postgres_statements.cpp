#include "store/postgres/postgres_statements.h"

namespace pimlow::server {
namespace {

// An advisory lock of this database ("PIML" less one) taken by the creation of an account, whose name
// checks must not interleave between servers.
constexpr long long kNewAccountLock = 0x50494D4B;
constexpr const char* kDatabaseNowMs = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";

}  // namespace

const std::vector<std::pair<const char*, std::string>>& postgresStatements() {
    static const std::string kClassColumns =
        "SELECT classes.id, classes.teacher_id, users.username, classes.name, classes.join_code "
        "FROM classes JOIN users ON users.id = classes.teacher_id ";
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"name_clash", "SELECT bool_or(name_fold = $1) FROM users WHERE name_fold = $1 OR name_skeleton = $2"},
        {"new_account_lock", "SELECT pg_advisory_xact_lock(" + std::to_string(kNewAccountLock) + ")"},
        {"create_user",
         "INSERT INTO users (username, username_key, name_fold, name_skeleton, password_hash, created_at) "
         "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (username_key) DO NOTHING RETURNING id"},
        {"set_password_hash", "UPDATE users SET password_hash = $2 WHERE id = $1"},
        {"find_user", "SELECT id, username, password_hash, username_key FROM users WHERE name_fold = $1 ORDER BY id"},
        {"create_session", "INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, $3)"},
        {"purge_sessions", "DELETE FROM sessions WHERE expires_at <= $1"},
        {"session_user",
         "SELECT users.id, users.username FROM sessions JOIN users ON users.id = sessions.user_id "
         "WHERE sessions.token_hash = $1 AND sessions.expires_at > $2"},
        {"delete_session", "DELETE FROM sessions WHERE token_hash = $1"},
        {"login_wait", std::string("SELECT locked_until, ") + kDatabaseNowMs + " FROM login_failures WHERE name = $1"},
        {"count_login_failure",
         std::string("INSERT INTO login_failures AS f (name, failures, locked_until, last_failure_at) VALUES ($1, 1, "
                     "0, ") +
             kDatabaseNowMs +
             ") ON CONFLICT (name) DO UPDATE SET failures = f.failures + 1, last_failure_at = excluded.last_failure_at "
             "RETURNING failures, last_failure_at"},
        {"lock_login", "UPDATE login_failures SET locked_until = $2 WHERE name = $1"},
        {"purge_login_failures", "DELETE FROM login_failures WHERE last_failure_at < $1"},
        {"forget_login_failures", "DELETE FROM login_failures WHERE name = $1"},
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
         "response_time_ms, octaves, key, mode, success, client_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
         "$10, $11, $12, $13, $14) ON CONFLICT (user_id, client_id) DO NOTHING"},
        {"result_totals",
         "SELECT level, mode, lesson, exercises, successes, response_time_sum, response_time_count, "
         "last_result_id, last_key FROM result_totals WHERE user_id = $1"},
        {"lesson_window",
         "SELECT success FROM results WHERE user_id = $1 AND mode = $2 AND lesson = $3 ORDER BY id DESC LIMIT $4"},
        {"latest_results",
         "SELECT id, created_at, level, note, key, mode, octaves, correct, timed_out FROM results "
         "WHERE user_id = $1 ORDER BY id DESC LIMIT 50"},
        {"quarter_hours",
         "SELECT quarter, mode, exercises, successes FROM result_quarter_hours WHERE user_id = $1 AND quarter >= $2"},
        {"degree_totals", "SELECT mode, note, exercises, successes FROM result_degree_totals WHERE user_id = $1"},
        {"degree_counts_since",
         "SELECT mode, note, count(*), sum(success) FROM results WHERE user_id = $1 AND created_at >= $2 "
         "GROUP BY mode, note"},
        // Classes. A teacher's row, or a class's, is locked for the length of a change that counts
        // before it inserts, so that servers adding at the same time keep within the bounds.
        {"lock_teacher", "SELECT 1 FROM users WHERE id = $1 FOR NO KEY UPDATE"},
        {"classes_taught_count", "SELECT count(*) FROM classes WHERE teacher_id = $1"},
        {"create_class",
         "INSERT INTO classes (teacher_id, name, join_code, created_at) VALUES ($1, $2, $3, $4) "
         "ON CONFLICT (join_code) DO NOTHING RETURNING id"},
        {"class_by_id", kClassColumns + "WHERE classes.id = $1"},
        {"class_by_code", kClassColumns + "WHERE classes.join_code = $1"},
        {"classes_taught",
         "SELECT classes.id, classes.name, classes.join_code, "
         "(SELECT count(*) FROM class_members WHERE class_members.class_id = classes.id) "
         "FROM classes WHERE classes.teacher_id = $1 ORDER BY classes.id"},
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

    };
    return all;
}

}  // namespace pimlow::server

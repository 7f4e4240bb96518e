#include "store/sqlite/sqlite_migrations.h"

#include "store/store.h"

namespace pimlow::server {

const std::vector<std::string>& sqliteMigrations() {
    static const std::vector<std::string> steps{
        std::string(R"sql(
    CREATE TABLE users (
      id INTEGER PRIMARY KEY,
      username TEXT NOT NULL,
      username_key TEXT NOT NULL UNIQUE,
      password_hash TEXT NOT NULL,
      created_at INTEGER NOT NULL
    );
    CREATE TABLE sessions (
      token_hash TEXT PRIMARY KEY,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      expires_at INTEGER NOT NULL
    ) WITHOUT ROWID;
    CREATE TABLE account_settings (
      user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
      default_level INTEGER NOT NULL,
      iterations_per_level INTEGER NOT NULL,
      response_time_seconds INTEGER NOT NULL,
      note_nomenclature TEXT NOT NULL
    );
    CREATE TABLE results (
      id INTEGER PRIMARY KEY,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      created_at INTEGER NOT NULL,
      level INTEGER NOT NULL,
      lesson INTEGER NOT NULL,
      note TEXT NOT NULL,
      correct INTEGER NOT NULL,
      timed_out INTEGER NOT NULL,
      attempts INTEGER NOT NULL,
      response_time_ms INTEGER,
      octaves TEXT NOT NULL,
      key TEXT NOT NULL,
      mode TEXT NOT NULL,
      success INTEGER NOT NULL
    );
    CREATE INDEX results_by_user ON results(user_id, id);
    CREATE INDEX results_by_lesson ON results(user_id, mode, lesson, id);
    -- Running totals, kept in the same transaction as each result, so that the summary never
    -- has to read a user's whole history.
    CREATE TABLE result_totals (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      level INTEGER NOT NULL,
      mode TEXT NOT NULL,
      lesson INTEGER NOT NULL,
      exercises INTEGER NOT NULL,
      successes INTEGER NOT NULL,
      response_time_sum INTEGER NOT NULL,
      response_time_count INTEGER NOT NULL,
      last_result_id INTEGER NOT NULL,
      last_key TEXT NOT NULL,
      PRIMARY KEY (user_id, level, mode, lesson)
    ) WITHOUT ROWID;
    )sql"),
        // Names are unique by their NFKC case-folded form; the code fills it in for existing accounts.
        std::string(R"sql(
    ALTER TABLE users ADD COLUMN name_fold TEXT;
    CREATE INDEX users_by_fold ON users(name_fold);
    )sql"),
        // Counts behind the progress charts, kept by a trigger in the transaction of each result so
        // that the statistics never read a user's whole history. Per quarter hour, because every time
        // zone in use is a whole number of quarter hours from UTC: any local day is a run of them.
        std::string(R"sql(
    CREATE TABLE result_quarter_hours (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      quarter INTEGER NOT NULL,
      mode TEXT NOT NULL,
      exercises INTEGER NOT NULL,
      successes INTEGER NOT NULL,
      PRIMARY KEY (user_id, quarter, mode)
    ) WITHOUT ROWID;
    CREATE TABLE result_degree_totals (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      mode TEXT NOT NULL,
      note TEXT NOT NULL,
      exercises INTEGER NOT NULL,
      successes INTEGER NOT NULL,
      PRIMARY KEY (user_id, mode, note)
    ) WITHOUT ROWID;
    INSERT INTO result_quarter_hours (user_id, quarter, mode, exercises, successes)
      SELECT user_id, )sql" +
                    quarterHourSql("created_at") + R"sql(, mode, count(*), sum(success) FROM results GROUP BY 1, 2, 3;
    INSERT INTO result_degree_totals (user_id, mode, note, exercises, successes)
      SELECT user_id, mode, note, count(*), sum(success) FROM results GROUP BY 1, 2, 3;
    CREATE TRIGGER results_counted AFTER INSERT ON results BEGIN
      INSERT INTO result_quarter_hours (user_id, quarter, mode, exercises, successes)
        VALUES (NEW.user_id, )sql" +
                    quarterHourSql("NEW.created_at") + R"sql(, NEW.mode, 1, NEW.success)
        ON CONFLICT (user_id, quarter, mode) DO UPDATE
        SET exercises = exercises + 1, successes = successes + excluded.successes;
      INSERT INTO result_degree_totals (user_id, mode, note, exercises, successes)
        VALUES (NEW.user_id, NEW.mode, NEW.note, 1, NEW.success)
        ON CONFLICT (user_id, mode, note) DO UPDATE
        SET exercises = exercises + 1, successes = successes + excluded.successes;
    END;
    )sql"),
        // Names are also unique by their confusable skeleton. Accounts made before may share one, so
        // the index is not unique; the code fills the column in, and makes both name forms again when
        // the ICU data they come from changes (the version it used is kept in store_facts).
        std::string(R"sql(
    ALTER TABLE users ADD COLUMN name_skeleton TEXT;
    CREATE INDEX users_by_skeleton ON users(name_skeleton);
    CREATE TABLE store_facts (
      name TEXT PRIMARY KEY,
      value TEXT NOT NULL
    ) WITHOUT ROWID;
    )sql"),
        // The id a client gives a result, so that a result sent again is stored once. Per user; older
        // clients send none, and NULLs never clash.
        std::string(R"sql(
    ALTER TABLE results ADD COLUMN client_id TEXT;
    CREATE UNIQUE INDEX results_by_client_id ON results(user_id, client_id);
    )sql"),
        // The per-lesson totals are kept by a trigger too, so that every running total is kept one way.
        std::string(R"sql(
    CREATE TRIGGER results_totalled AFTER INSERT ON results BEGIN
      INSERT INTO result_totals (user_id, level, mode, lesson, exercises, successes, response_time_sum,
          response_time_count, last_result_id, last_key)
        VALUES (NEW.user_id, NEW.level, NEW.mode, NEW.lesson, 1, NEW.success, coalesce(NEW.response_time_ms, 0),
          NEW.response_time_ms IS NOT NULL, NEW.id, NEW.key)
        ON CONFLICT (user_id, level, mode, lesson) DO UPDATE SET exercises = exercises + 1,
          successes = successes + excluded.successes,
          response_time_sum = response_time_sum + excluded.response_time_sum,
          response_time_count = response_time_count + excluded.response_time_count,
          last_result_id = excluded.last_result_id, last_key = excluded.last_key;
    END;
    )sql"),
        // Failed log-ins per folded name, kept with the data so that every server on it counts them
        // alike; a name quiet for a day is forgotten.
        std::string(R"sql(
    CREATE TABLE login_failures (
      name TEXT PRIMARY KEY,
      failures INTEGER NOT NULL,
      locked_until INTEGER NOT NULL,
      last_failure_at INTEGER NOT NULL
    ) WITHOUT ROWID;
    CREATE INDEX login_failures_by_age ON login_failures(last_failure_at);
    )sql"),
        // Classes: members go with their class, and classes and memberships with their accounts. A
        // membership's id keeps the order of joining, which two joins in one millisecond would lose.
        std::string(R"sql(
    CREATE TABLE classes (
      id INTEGER PRIMARY KEY,
      teacher_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      name TEXT NOT NULL,
      join_code TEXT NOT NULL UNIQUE,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX classes_by_teacher ON classes(teacher_id);
    CREATE TABLE class_members (
      id INTEGER PRIMARY KEY,
      class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      joined_at INTEGER NOT NULL,
      UNIQUE (class_id, user_id)
    );
    CREATE INDEX class_members_by_user ON class_members(user_id);
    )sql"),
        // Assignments go with their class. Times are milliseconds since the epoch, UTC. The results are
        // read by lesson from an assignment's setting on (the index holds what is read), and by time for
        // the class's last days.
        std::string(R"sql(
    CREATE TABLE assignments (
      id INTEGER PRIMARY KEY,
      class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
      title TEXT,
      level INTEGER NOT NULL,
      lesson INTEGER NOT NULL,
      exercises INTEGER NOT NULL,
      min_success_percent INTEGER NOT NULL,
      set_at INTEGER NOT NULL,
      due_at INTEGER NOT NULL
    );
    CREATE INDEX assignments_by_class ON assignments(class_id, due_at);
    CREATE INDEX results_by_level_lesson_time ON results(user_id, level, lesson, created_at, success);
    CREATE INDEX results_by_time ON results(user_id, created_at);
    -- The latest outcomes of each lesson, the newest in the lowest bit, 32 at most: kept by a trigger
    -- in each result's transaction, so that where a class's students stand reads no results.
    CREATE TABLE lesson_recent (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      mode TEXT NOT NULL,
      lesson INTEGER NOT NULL,
      outcomes INTEGER NOT NULL,
      count INTEGER NOT NULL,
      PRIMARY KEY (user_id, mode, lesson)
    ) WITHOUT ROWID;
    INSERT INTO lesson_recent (user_id, mode, lesson, outcomes, count)
      SELECT user_id, mode, lesson, sum(success << (newest - 1)), count(*) FROM
        (SELECT user_id, mode, lesson, success,
          row_number() OVER (PARTITION BY user_id, mode, lesson ORDER BY id DESC) AS newest FROM results)
      WHERE newest <= 32 GROUP BY user_id, mode, lesson;
    CREATE TRIGGER results_recent AFTER INSERT ON results BEGIN
      INSERT INTO lesson_recent (user_id, mode, lesson, outcomes, count)
        VALUES (NEW.user_id, NEW.mode, NEW.lesson, NEW.success, 1)
        ON CONFLICT (user_id, mode, lesson) DO UPDATE
        SET outcomes = ((outcomes << 1) | excluded.outcomes) & 4294967295, count = min(count + 1, 32);
    END;
    )sql"),
        // Throttles of guessing, per key (a name from an address, an account, an address), with what
        // their rules count; login_failures, which counted by name alone, is left for servers of the
        // version before that may still be running on the data during an upgrade.
        std::string(R"sql(
    CREATE TABLE throttles (
      key TEXT PRIMARY KEY,
      count REAL NOT NULL,
      locked_until INTEGER NOT NULL,
      last_failure_at INTEGER NOT NULL
    ) WITHOUT ROWID;
    CREATE INDEX throttles_by_age ON throttles(last_failure_at);
    )sql"),
        // Melodies: their members beside the single note's, none for a single note. Mastery and
        // unlocking read single notes only, so the lesson totals and latest outcomes leave melodies
        // out, and so do the counts per quarter hour, which sit beside those totals on every page
        // (a week's exercises never outnumber all of them); the melodies have counts of their own per
        // quarter hour and length. The per-degree counts take every note of a melody, which the store
        // adds from the core's rule (noteOutcomes) instead of a trigger.
        std::string(R"sql(
    ALTER TABLE results ADD COLUMN notes TEXT;
    ALTER TABLE results ADD COLUMN note_successes TEXT;
    ALTER TABLE results ADD COLUMN correct_notes INTEGER;
    CREATE TABLE melody_quarter_hours (
      user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      quarter INTEGER NOT NULL,
      notes INTEGER NOT NULL,
      exercises INTEGER NOT NULL,
      successes INTEGER NOT NULL,
      correct_notes INTEGER NOT NULL,
      PRIMARY KEY (user_id, quarter, notes)
    ) WITHOUT ROWID;
    DROP TRIGGER results_counted;
    CREATE TRIGGER results_counted AFTER INSERT ON results WHEN NEW.notes IS NULL BEGIN
      INSERT INTO result_quarter_hours (user_id, quarter, mode, exercises, successes)
        VALUES (NEW.user_id, )sql" +
                    quarterHourSql("NEW.created_at") + R"sql(, NEW.mode, 1, NEW.success)
        ON CONFLICT (user_id, quarter, mode) DO UPDATE
        SET exercises = exercises + 1, successes = successes + excluded.successes;
    END;
    DROP TRIGGER results_totalled;
    CREATE TRIGGER results_totalled AFTER INSERT ON results WHEN NEW.notes IS NULL BEGIN
      INSERT INTO result_totals (user_id, level, mode, lesson, exercises, successes, response_time_sum,
          response_time_count, last_result_id, last_key)
        VALUES (NEW.user_id, NEW.level, NEW.mode, NEW.lesson, 1, NEW.success, coalesce(NEW.response_time_ms, 0),
          NEW.response_time_ms IS NOT NULL, NEW.id, NEW.key)
        ON CONFLICT (user_id, level, mode, lesson) DO UPDATE SET exercises = exercises + 1,
          successes = successes + excluded.successes,
          response_time_sum = response_time_sum + excluded.response_time_sum,
          response_time_count = response_time_count + excluded.response_time_count,
          last_result_id = excluded.last_result_id, last_key = excluded.last_key;
    END;
    DROP TRIGGER results_recent;
    CREATE TRIGGER results_recent AFTER INSERT ON results WHEN NEW.notes IS NULL BEGIN
      INSERT INTO lesson_recent (user_id, mode, lesson, outcomes, count)
        VALUES (NEW.user_id, NEW.mode, NEW.lesson, NEW.success, 1)
        ON CONFLICT (user_id, mode, lesson) DO UPDATE
        SET outcomes = ((outcomes << 1) | excluded.outcomes) & 4294967295, count = min(count + 1, 32);
    END;
    -- The latest single notes of a lesson, which mastery reads.
    CREATE INDEX results_single_by_lesson ON results(user_id, mode, lesson, id) WHERE notes IS NULL;
    )sql"),
    };
    return steps;
}

}  // namespace pimlow::server

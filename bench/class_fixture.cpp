/*
 * Builds what the class benchmarks measure against. setUpClass registers a teacher and students
 * through the running server's HTTP routes and joins them to one class, and storePractice then
 * writes each student's results straight into the store behind that server. The two meet on
 * usernames: storePractice finds each user by the name "student k" that setUpClass registered, so
 * the class must be set up first. practice derives every row from its indexes and now alone, so
 * the SQLite and PostgreSQL paths write the same values.
 */
#include "class_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pqxx/pqxx>

#include "bench_server.h"

namespace pimlow::bench {

namespace fs = std::filesystem;

namespace {

// Used only to register, before any session cookie exists; later requests send asUser's headers.
const httplib::Headers kJson{{"Content-Type", "application/json"}};

// One stored result of the year of practice: the n-th of a student's, oldest first.
struct Practice {
    std::int64_t createdAt;
    int level;
    int lesson;
    const char* note;
    bool correct;
    int responseTimeMs;
    const char* mode;
};

// Level cycles 1 to 5 and lesson 1 to 6, so n = 7 gives level 3, lesson 2. A result is correct
// unless n + student is a multiple of 4, and response times run from 800 to 2799 ms.
Practice practice(int n, int student, int resultsEach, std::int64_t now) {
    static const char* const notes[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
    static const char* const modes[] = {"major", "minor", "dominant7", "diminished", "augmented"};
    const std::int64_t year = std::int64_t{365} * 24 * 60 * 60 * 1000;
    // With resultsEach 2000, result 1000 of student 3 lands half a year before now plus 3 ms; the
    // student offset keeps results at the same n apart.
    return {now - year + year * n / resultsEach + student,
            n % 5 + 1,
            n / 5 % 6 + 1,
            notes[(n * 3 + student) % 8],
            (n + student) % 4 != 0,
            800 + n % 2000,
            modes[n % 5]};
}

// A year of practice, written straight into the store (the server's triggers keep the totals, as
// for every post), in the order the students would have posted it.
}  // namespace

void storePractice(const fs::path& data, const std::string& databaseUrl, int students, int resultsEach,
                   std::int64_t now) {
    if (databaseUrl.empty()) {
        // The server holds this file open too, so the busy timeout lets these writes wait up to 10
        // s for its locks rather than fail at once.
        SQLite::Database db((data / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10'000);
        SQLite::Transaction tx(db);
        // The user id comes from a subquery on the registered name, and success is bound to the
        // same value as correct.
        SQLite::Statement insert(db,
                                 "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, "
                                 "attempts, response_time_ms, octaves, key, mode, success) "
                                 "VALUES ((SELECT id FROM users WHERE username = ?), ?, ?, ?, ?, ?, 0, 1, ?, '1', 'C', "
                                 "?, ?)");
        // With n outside and student inside, created_at rises throughout, because the step between
        // one student's results (a year over resultsEach) far exceeds the offsets of a few
        // milliseconds.
        for (int n = 0; n < resultsEach; ++n) {
            for (int student = 0; student < students; ++student) {
                const Practice p = practice(n, student, resultsEach, now);
                insert.bind(1, "student " + std::to_string(student));
                insert.bind(2, p.createdAt);
                insert.bind(3, p.level);
                insert.bind(4, p.lesson);
                insert.bind(5, p.note);
                insert.bind(6, p.correct ? 1 : 0);
                insert.bind(7, p.responseTimeMs);
                insert.bind(8, p.mode);
                insert.bind(9, p.correct ? 1 : 0);
                insert.exec();
                insert.reset();
            }
        }
        tx.commit();
        return;
    }
    // In batches of rows written out: the values are this program's own numbers and names.
    pqxx::connection connection(databaseUrl);
    pqxx::work tx(connection);
    std::vector<std::int64_t> ids;
    for (int student = 0; student < students; ++student) {
        // Each id is looked up once instead of once per row; exec1 throws unless exactly one user
        // has that name.
        ids.push_back(tx.exec1("SELECT id FROM users WHERE username = 'student " + std::to_string(student) + "'")[0]
                          .as<std::int64_t>());
    }
    std::string batch;
    // Sends the gathered rows as one INSERT. An empty batch sends nothing, so the final call is
    // harmless when the row count is a multiple of 1000.
    auto flush = [&] {
        if (batch.empty()) return;
        tx.exec(
            "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, "
            "response_time_ms, octaves, key, mode, success) VALUES " +
            batch);
        batch.clear();
    };
    int rows = 0;
    for (int n = 0; n < resultsEach; ++n) {
        for (int student = 0; student < students; ++student) {
            const Practice p = practice(n, student, resultsEach, now);
            const char* correct = p.correct ? "1" : "0";
            batch += (batch.empty() ? "(" : ", (") + std::to_string(ids[static_cast<std::size_t>(student)]) + ", " +
                     std::to_string(p.createdAt) + ", " + std::to_string(p.level) + ", " + std::to_string(p.lesson) +
                     ", '" + p.note + "', " + correct + ", 0, 1, " + std::to_string(p.responseTimeMs) +
                     ", '1', 'C', '" + p.mode + "', " + correct + ")";
            // With 40 students of 2000 results, the 80,000 rows go out as 80 statements of 1000
            // rows; any remainder goes in the flush after the loop.
            if (++rows % 1000 == 0) flush();
        }
    }
    flush();
    // Committed before the VACUUM ANALYZE, which PostgreSQL refuses inside a transaction block and
    // so is run through a nontransaction.
    tx.commit();
    // As autovacuum leaves a database after a year of use: the running totals' superseded row
    // versions gone, the planner's statistics made.
    pqxx::nontransaction(connection).exec("VACUUM ANALYZE");
}

httplib::Headers asUser(const std::string& cookie) {
    return {{"Content-Type", "application/json"}, {"Cookie", cookie}};
}

ClassFixture setUpClass(int port, int students) {
    httplib::Client admin("127.0.0.1", port);
    // Expects 201 and keeps only the session cookie; any failure ends the whole benchmark.
    auto registered = [&](const std::string& name) {
        auto res =
            admin.Post("/api/auth/register", kJson,
                       "{\"username\":\"" + name + "\",\"password\":\"benchmark-password\"}", "application/json");
        if (!res || res->status != 201) {
            std::fprintf(stderr, "registering %s failed\n", name.c_str());
            std::exit(1);
        }
        return cookieOf(res);
    };
    ClassFixture fixture;
    fixture.teacher = registered("teacher");
    auto created =
        admin.Post("/api/classes", asUser(fixture.teacher), R"({"name":"Benchmark class"})", "application/json");
    if (!created || created->status != 201) {
        std::fprintf(stderr, "creating the class failed\n");
        std::exit(1);
    }
    const std::string body = created->body;
    // The reply is read as text. For a body starting {"id":7, the id is whatever follows "id": up
    // to the next ',' or '}', here 7. The join code is the 8 characters after "joinCode":".
    const auto idAt = body.find("\"id\":") + 5;
    fixture.classId = body.substr(idAt, body.find_first_of(",}", idAt) - idAt);
    const auto codeAt = body.find("\"joinCode\":\"") + 12;
    const std::string code = body.substr(codeAt, 8);
    // Cookies are pushed in registration order, so the n-th cookie belongs to the user "student n"
    // that storePractice looks up.
    for (int s = 0; s < students; ++s) {
        const std::string cookie = registered("student " + std::to_string(s));
        auto joined =
            admin.Post("/api/classes/join", asUser(cookie), "{\"code\":\"" + code + "\"}", "application/json");
        if (!joined || joined->status != 200) {
            std::fprintf(stderr, "joining failed\n");
            std::exit(1);
        }
        fixture.students.push_back(cookie);
    }
    return fixture;
}

void execOnStore(const fs::path& data, const std::string& databaseUrl, const std::string& sql) {
    // An empty URL means the SQLite file in the data folder; otherwise a nontransaction runs the
    // SQL outside a transaction block, which VACUUM needs.
    if (databaseUrl.empty()) {
        SQLite::Database db((data / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10'000);
        db.exec(sql);
        return;
    }
    pqxx::connection connection(databaseUrl);
    pqxx::nontransaction(connection).exec(sql);
}

std::int64_t wallClockMs() {
    // Milliseconds since the epoch from the system clock, the scale of the timestamps written
    // here; steady_clock has no fixed epoch.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pimlow::bench

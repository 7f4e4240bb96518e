// The Class tab's request, GET "/api/classes/{id}/students", measured on the real server over
// loopback, on SQLite and then on PostgreSQL: a teacher with 40 students of 2,000 results each,
// their practice spread over the past year as a real class's would be. Prints the median, p95 and
// slowest of 300 requests on each store; the target is 50 ms.
//
//   pimlow-class-roster PIMLOW_SERVER DIST_DIR DATABASE_URL [STUDENTS [RESULTS_EACH]]
//
// DATABASE_URL names a database it may make a schema in (bench/run.sh gives it a throwaway cluster).

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bench_server.h"

namespace {

using namespace pimlow::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const httplib::Headers kJson{{"Content-Type", "application/json"}};

httplib::Headers as(const std::string& cookie) {
    return {{"Content-Type", "application/json"}, {"Cookie", cookie}};
}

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

Practice practice(int n, int student, int resultsEach, std::int64_t now) {
    static const char* const notes[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
    static const char* const modes[] = {"major", "minor", "dominant7", "diminished", "augmented"};
    const std::int64_t year = std::int64_t{365} * 24 * 60 * 60 * 1000;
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
void storePractice(const fs::path& data, const std::string& databaseUrl, int students, int resultsEach) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (databaseUrl.empty()) {
        SQLite::Database db((data / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10'000);
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, "
                                 "attempts, response_time_ms, octaves, key, mode, success) "
                                 "VALUES ((SELECT id FROM users WHERE username = ?), ?, ?, ?, ?, ?, 0, 1, ?, '1', 'C', "
                                 "?, ?)");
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
        ids.push_back(tx.exec1("SELECT id FROM users WHERE username = 'student " + std::to_string(student) + "'")[0]
                          .as<std::int64_t>());
    }
    std::string batch;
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
            if (++rows % 1000 == 0) flush();
        }
    }
    flush();
    tx.commit();
    // As autovacuum leaves a database after a year of use: the running totals' superseded row
    // versions gone, the planner's statistics made.
    pqxx::nontransaction(connection).exec("VACUUM ANALYZE");
}

// The median of the roster request on one store, after printing its figures.
double measureRoster(const char* store, const std::string& binary, const fs::path& dist, const fs::path& work,
                     const std::string& databaseUrl, int students, int resultsEach) {
    const fs::path data = work / "data";
    Server server = startServer(binary, data, dist, ServerOptions{databaseUrl, 0});
    const int port = server.port;

    httplib::Client admin("127.0.0.1", port);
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
    const std::string teacher = registered("teacher");
    auto created = admin.Post("/api/classes", as(teacher), R"({"name":"Benchmark class"})", "application/json");
    if (!created || created->status != 201) {
        std::fprintf(stderr, "creating the class failed\n");
        std::exit(1);
    }
    const std::string body = created->body;
    const auto idAt = body.find("\"id\":") + 5;
    const std::string classId = body.substr(idAt, body.find_first_of(",}", idAt) - idAt);
    const auto codeAt = body.find("\"joinCode\":\"") + 12;
    const std::string code = body.substr(codeAt, 8);

    for (int s = 0; s < students; ++s) {
        const std::string cookie = registered("student " + std::to_string(s));
        auto joined = admin.Post("/api/classes/join", as(cookie), "{\"code\":\"" + code + "\"}", "application/json");
        if (!joined || joined->status != 200) {
            std::fprintf(stderr, "joining failed\n");
            std::exit(1);
        }
    }

    const auto t0 = Clock::now();
    storePractice(data, databaseUrl, students, resultsEach);
    std::printf("%s: stored %d results for %d students in %.1f s\n", store, students * resultsEach, students,
                std::chrono::duration<double>(Clock::now() - t0).count());

    httplib::Client reader("127.0.0.1", port);
    reader.set_keep_alive(true);
    reader.set_tcp_nodelay(true);
    const std::string path = "/api/classes/" + classId + "/students";
    std::vector<double> latencies;
    std::size_t bytes = 0;
    for (int i = 0; i < 300; ++i) {
        const auto r0 = Clock::now();
        auto res = reader.Get(path, as(teacher));
        if (!res || res->status != 200) {
            std::fprintf(stderr, "GET %s failed\n", path.c_str());
            std::exit(1);
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
        bytes = res->body.size();
    }
    std::printf(
        "%s: GET %s, %d students of %d results each: median %.2f ms, p95 %.2f ms, slowest %.2f ms (300 requests, "
        "%zu bytes; target 50 ms)\n",
        store, "/api/classes/{id}/students", students, resultsEach, percentile(latencies, 0.5),
        percentile(latencies, 0.95), percentile(latencies, 1.0), bytes);
    std::fflush(stdout);

    stopServer(server);
    return percentile(latencies, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PIMLOW_SERVER DIST_DIR DATABASE_URL [STUDENTS [RESULTS_EACH]]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const int students = argc > 4 ? std::atoi(argv[4]) : 40;
    const int resultsEach = argc > 5 ? std::atoi(argv[5]) : 2000;
    const fs::path work = fs::temp_directory_path() / ("pimlow-class-bench-" + std::to_string(getpid()));
    bool withinTarget = true;
    withinTarget &= measureRoster("SQLite", argv[1], argv[2], work / "sqlite", "", students, resultsEach) <= 50;
    withinTarget &= measureRoster("PostgreSQL", argv[1], argv[2], work / "postgres",
                                  freshSchema(argv[3], "class_roster"), students, resultsEach) <= 50;
    fs::remove_all(work);
    return withinTarget ? 0 : 1;
}

// A class's assignments as the teacher reads them, GET "/api/classes/{id}/assignments", measured on
// the real server over loopback, on SQLite and then on PostgreSQL: 40 students with a year of
// practice (2,000 results each, as the roster's benchmark stores them) and 20 assignments set through
// that year, three weeks each, the last ones still open. Prints the median, p95 and slowest of 300
// requests on each store (the target is 50 ms), and beside them a student's GET "/api/assignments"
// and the gradebook's GET "/api/classes/{id}/export.csv".
//
//   pimlow-assignments-list PIMLOW_SERVER DIST_DIR DATABASE_URL [STUDENTS [RESULTS_EACH [ASSIGNMENTS]]]
//
// DATABASE_URL names a database it may make a schema in (bench/run.sh gives it a throwaway cluster).

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <httplib.h>

#include "bench_server.h"
#include "class_fixture.h"

namespace {

using namespace pimlow::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

struct Figures {
    double median, p95, slowest;
    std::size_t bytes;
    double cpuMs;  // the server process's CPU time per request: what a loaded machine's waits leave out
};

// User and system time of a process, in milliseconds.
double cpuMsOf(pid_t pid) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return 0;
    char text[1024] = {};
    const std::size_t read = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const char* rest = std::strrchr(text, ')');
    if (read == 0 || rest == nullptr) return 0;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Figures measure(const Server& server, const std::string& path, const std::string& cookie, int requests) {
    const int port = server.port;
    httplib::Client reader("127.0.0.1", port);
    reader.set_keep_alive(true);
    reader.set_tcp_nodelay(true);
    std::vector<double> latencies;
    std::size_t bytes = 0;
    const double cpu0 = cpuMsOf(server.pid);
    for (int i = 0; i < requests; ++i) {
        const auto r0 = Clock::now();
        auto res = reader.Get(path, asUser(cookie));
        if (!res || res->status != 200) {
            std::fprintf(stderr, "GET %s failed\n", path.c_str());
            std::exit(1);
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
        bytes = res->body.size();
    }
    return {percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0), bytes,
            (cpuMsOf(server.pid) - cpu0) / requests};
}

// The median of the teacher's list on one store, after printing the figures.
double measureStore(const char* store, const std::string& binary, const fs::path& dist, const fs::path& work,
                    const std::string& databaseUrl, int students, int resultsEach, int assignments) {
    const fs::path data = work / "data";
    Server server = startServer(binary, data, dist, ServerOptions{databaseUrl, 0});
    const ClassFixture fixture = setUpClass(server.port, students);
    const std::int64_t now = wallClockMs();
    const auto t0 = Clock::now();
    storePractice(data, databaseUrl, students, resultsEach, now);
    // Set through the year, the n-th on lesson n of the curriculum's first lessons; written straight
    // into the store, as the routes take no due time in the past.
    std::string values;
    for (int k = 0; k < assignments; ++k) {
        const std::int64_t setAt = now - static_cast<std::int64_t>(assignments - k) * 18 * kDayMs;
        values += (values.empty() ? "(" : ", (") + fixture.classId + ", 'Assignment " + std::to_string(k + 1) + "', " +
                  std::to_string(k % 5 + 1) + ", " + std::to_string(k / 5 % 6 + 1) + ", 20, 70, " +
                  std::to_string(setAt) + ", " + std::to_string(setAt + 21 * kDayMs) + ")";
    }
    execOnStore(data, databaseUrl,
                "INSERT INTO assignments (class_id, title, level, lesson, exercises, min_success_percent, set_at, "
                "due_at) VALUES " +
                    values);
    if (!databaseUrl.empty()) execOnStore(data, databaseUrl, "VACUUM ANALYZE");
    std::printf("%s: stored %d results for %d students and %d assignments in %.1f s\n", store, students * resultsEach,
                students, assignments, std::chrono::duration<double>(Clock::now() - t0).count());

    const std::string classPath = "/api/classes/" + fixture.classId;
    const Figures list = measure(server, classPath + "/assignments", fixture.teacher, 300);
    std::printf(
        "%s: GET /api/classes/{id}/assignments, %d students × %d assignments, %d results each: median %.2f ms, "
        "p95 %.2f ms, slowest %.2f ms, server CPU %.2f ms a request (300 requests, %zu bytes; target 50 ms)\n",
        store, students, assignments, resultsEach, list.median, list.p95, list.slowest, list.cpuMs, list.bytes);
    const Figures own = measure(server, "/api/assignments", fixture.students.front(), 300);
    std::printf(
        "%s: GET /api/assignments, one student: median %.2f ms, p95 %.2f ms, slowest %.2f ms, server CPU %.2f ms "
        "(%zu bytes)\n",
        store, own.median, own.p95, own.slowest, own.cpuMs, own.bytes);
    const Figures csv = measure(server, classPath + "/export.csv?tzOffsetMinutes=60", fixture.teacher, 100);
    std::printf(
        "%s: GET /api/classes/{id}/export.csv: median %.2f ms, p95 %.2f ms, slowest %.2f ms, server CPU %.2f ms (100 "
        "requests, %zu bytes)\n",
        store, csv.median, csv.p95, csv.slowest, csv.cpuMs, csv.bytes);
    std::fflush(stdout);
    stopServer(server);
    return list.median;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PIMLOW_SERVER DIST_DIR DATABASE_URL [STUDENTS [RESULTS_EACH [ASSIGNMENTS]]]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int students = argc > 4 ? std::atoi(argv[4]) : 40;
    const int resultsEach = argc > 5 ? std::atoi(argv[5]) : 2000;
    const int assignments = argc > 6 ? std::atoi(argv[6]) : 20;
    const fs::path work = fs::temp_directory_path() / ("pimlow-assignments-bench-" + std::to_string(getpid()));
    bool withinTarget = true;
    withinTarget &=
        measureStore("SQLite", argv[1], argv[2], work / "sqlite", "", students, resultsEach, assignments) <= 50;
    withinTarget &= measureStore("PostgreSQL", argv[1], argv[2], work / "postgres",
                                 freshSchema(argv[3], "assignments_list"), students, resultsEach, assignments) <= 50;
    fs::remove_all(work);
    return withinTarget ? 0 : 1;
}

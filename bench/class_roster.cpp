// The Class tab's request, GET "/api/classes/{id}/students", measured on the real server over
// loopback, on SQLite and then on PostgreSQL: a teacher with 40 students of 2,000 results each,
// their practice spread over the past year as a real class's would be. Prints the median, p95 and
// slowest of 300 requests on each store; the target is 50 ms.
//
//   pimlow-class-roster PIMLOW_SERVER DIST_DIR DATABASE_URL [STUDENTS [RESULTS_EACH]]
//
// DATABASE_URL names a database it may make a schema in (bench/run.sh gives it a throwaway cluster).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The median of the roster request on one store, after printing its figures.
double measureRoster(const char* store, const std::string& binary, const fs::path& dist, const fs::path& work,
                     const std::string& databaseUrl, int students, int resultsEach) {
    const fs::path data = work / "data";
    Server server = startServer(binary, data, dist, ServerOptions{databaseUrl, 0});
    const int port = server.port;

    const ClassFixture fixture = setUpClass(port, students);
    const std::string& teacher = fixture.teacher;
    const std::string& classId = fixture.classId;

    const auto t0 = Clock::now();
    storePractice(data, databaseUrl, students, resultsEach, wallClockMs());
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
        auto res = reader.Get(path, asUser(teacher));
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

// The Class tab's request, GET "/api/classes/{id}/students", measured on the real server over
// loopback: a teacher with 40 students of 2,000 results each, their practice spread over the past
// year as a real class's would be. Prints the median, p95 and slowest of 300 requests; the target
// is 50 ms. Usage: pimlow-class-roster PIMLOW_SERVER DIST_DIR [STUDENTS [RESULTS_EACH]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

pid_t startServer(const std::string& binary, const fs::path& dataDir, const fs::path& dist, int port) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOST", "127.0.0.1", 1);
        setenv("PORT", std::to_string(port).c_str(), 1);
        setenv("DATA_DIR", dataDir.c_str(), 1);
        setenv("DIST_DIR", dist.c_str(), 1);
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    httplib::Client probe("127.0.0.1", port);
    for (int i = 0; i < 500; ++i) {
        if (auto res = probe.Get("/api/auth/session")) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "server did not start\n");
    std::exit(1);
}

std::string cookieOf(const httplib::Result& res) {
    const std::string header = res->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

const httplib::Headers kJson{{"Content-Type", "application/json"}};

httplib::Headers as(const std::string& cookie) {
    return {{"Content-Type", "application/json"}, {"Cookie", cookie}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PIMLOW_SERVER DIST_DIR [STUDENTS [RESULTS_EACH]]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const int students = argc > 3 ? std::atoi(argv[3]) : 40;
    const int resultsEach = argc > 4 ? std::atoi(argv[4]) : 2000;
    const fs::path work = fs::temp_directory_path() / ("pimlow-class-bench-" + std::to_string(getpid()));
    const fs::path data = work / "data";
    const int port = freePort();
    pid_t server = startServer(argv[1], data, argv[2], port);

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
        return 1;
    }
    const std::string body = created->body;
    const auto idAt = body.find("\"id\":") + 5;
    const std::string classId = body.substr(idAt, body.find_first_of(",}", idAt) - idAt);
    const auto codeAt = body.find("\"joinCode\":\"") + 12;
    const std::string code = body.substr(codeAt, 8);

    std::vector<std::string> cookies;
    for (int s = 0; s < students; ++s) {
        cookies.push_back(registered("student " + std::to_string(s)));
        auto joined =
            admin.Post("/api/classes/join", as(cookies.back()), "{\"code\":\"" + code + "\"}", "application/json");
        if (!joined || joined->status != 200) {
            std::fprintf(stderr, "joining failed\n");
            return 1;
        }
    }

    // A year of practice, written straight into the file (the server's triggers keep the totals, as
    // for every post): each student's results spread over the past 365 days, oldest first.
    const auto t0 = Clock::now();
    {
        SQLite::Database db((data / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10'000);
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, "
                                 "attempts, response_time_ms, octaves, key, mode, success) "
                                 "VALUES ((SELECT id FROM users WHERE username = ?), ?, ?, ?, ?, ?, 0, 1, ?, '1', 'C', "
                                 "?, ?)");
        const char* notes[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
        const char* modes[] = {"major", "minor", "dominant7", "diminished", "augmented"};
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const std::int64_t year = std::int64_t{365} * 24 * 60 * 60 * 1000;
        for (int n = 0; n < resultsEach; ++n) {
            for (int student = 0; student < students; ++student) {
                const bool correct = (n + student) % 4 != 0;
                insert.bind(1, "student " + std::to_string(student));
                insert.bind(2, now - year + year * n / resultsEach + student);
                insert.bind(3, n % 5 + 1);
                insert.bind(4, n / 5 % 6 + 1);
                insert.bind(5, notes[(n * 3 + student) % 8]);
                insert.bind(6, correct ? 1 : 0);
                insert.bind(7, 800 + n % 2000);
                insert.bind(8, modes[n % 5]);
                insert.bind(9, correct ? 1 : 0);
                insert.exec();
                insert.reset();
            }
        }
        tx.commit();
    }
    std::printf("stored %d results for %d students in %.1f s\n", students * resultsEach, students,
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
            return 1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
        bytes = res->body.size();
    }
    std::printf(
        "GET %s, %d students of %d results each: median %.2f ms, p95 %.2f ms, slowest %.2f ms (300 requests, "
        "%zu bytes; target 50 ms)\n",
        "/api/classes/{id}/students", students, resultsEach, percentile(latencies, 0.5), percentile(latencies, 0.95),
        percentile(latencies, 1.0), bytes);

    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    fs::remove_all(work);
    return percentile(latencies, 0.5) <= 50 ? 0 : 1;
}

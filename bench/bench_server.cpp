/*
 * Starts the server under test as a child process and provides the helpers the benchmarks share.
 * startServer gets a port from freePort, forks and execs the binary with a fixed environment, and
 * then polls accepts until the port answers. Each start needs a stopServer so that the child is
 * reaped. percentile and cookieOf work on what the requests return, and freshSchema points a
 * PostgreSQL URL at a newly emptied schema.
 */
#include "bench_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pqxx/pqxx>

namespace pimlow::bench {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

// Binding to port 0 makes the kernel choose a free port, and getsockname reads that port back. The
// socket is then closed so the server can bind the same number.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(port);
    // A connect succeeds only once something is listening, so startServer polls this as its
    // readiness test.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

Server startServer(const std::string& binary, const std::filesystem::path& dataDir,
                   const std::filesystem::path& distDir, const ServerOptions& options) {
    using Clock = std::chrono::steady_clock;
    Server s;
    s.port = freePort();
    // This list is the child's whole environment: execve passes on nothing of the benchmark's own.
    std::vector<std::string> env{"HOST=127.0.0.1", "PORT=" + std::to_string(s.port), "DATA_DIR=" + dataDir.string(),
                                 "DIST_DIR=" + distDir.string(), "PATH=/usr/bin:/bin"};
    if (!options.databaseUrl.empty()) env.push_back("DATABASE_URL=" + options.databaseUrl);
    // envp points into the strings of env, so env must outlive the execve, and execve requires the
    // list to end with a null.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = binary;
    char* argv[] = {program.data(), nullptr};
    std::filesystem::create_directories(dataDir.parent_path());
    // With dataDir /tmp/b/sqlite/data and port 41234, the log is /tmp/b/sqlite/data-41234.log,
    // beside the data folder whose parent is created just above.
    const std::string log = dataDir.string() + "-" + std::to_string(s.port) + ".log";
    const rlimit files{static_cast<rlim_t>(options.fileLimit), static_cast<rlim_t>(options.fileLimit)};
    // The clock starts before the fork, so startMs covers process creation as well as the server's
    // own start-up.
    const auto t0 = Clock::now();
    s.pid = fork();
    if (s.pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (s.pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (options.fileLimit > 0) setrlimit(RLIMIT_NOFILE, &files);
        execve(program.c_str(), argv, envp.data());
        // Reached only when execve fails; _exit skips the atexit handlers and stdio buffers the
        // child inherited from the parent.
        _exit(127);
    }
    // Polled finely: the start-up time is one of the figures.
    while (!accepts(s.port)) {
        if (Clock::now() - t0 > std::chrono::seconds(20)) {
            std::fprintf(stderr, "the server did not start; see %s\n", log.c_str());
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s.startMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return s;
}

void stopServer(Server& server) {
    // waitpid blocks until the child has exited, so the server is gone before the caller reuses or
    // removes its store.
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // With 300 values, p = 0.5 picks index 150 and p = 0.95 index 285; p = 1 gives 300, clamped to
    // 299, the largest.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

std::string cookieOf(const httplib::Result& res) {
    const std::string header = res->get_header_value("Set-Cookie");
    // Everything before the first ';' drops the cookie's attributes; a header with no ';' is kept
    // whole.
    return header.substr(0, header.find(';'));
}

std::string freshSchema(const std::string& url, const std::string& name) {
    pqxx::connection connection(url);
    pqxx::nontransaction(connection).exec("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name);
    // Appends libpq's options parameter, the URL-encoded form of -c search_path=name, after '&'
    // when the URL already has a query.
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name;
}

}  // namespace pimlow::bench

// What the server benchmarks share: a real pimlow-server on a free loopback port, and their figures.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <httplib.h>

namespace pimlow::bench {

int freePort();
// Whether something listens on the loopback port.
bool accepts(int port);

struct Server {
    pid_t pid = -1;
    int port = 0;
    double startMs = 0;  // from fork to the first accepted connection
};

struct ServerOptions {
    std::string databaseUrl;  // empty: SQLite in the data folder
    int fileLimit = 0;        // when set, the descriptor limit (soft and hard) the server starts under
};

// Starts the server and waits until it accepts connections; its output goes to `<dataDir>-<port>.log`.
// Exits the benchmark when it does not start within 20 s.
Server startServer(const std::string& binary, const std::filesystem::path& dataDir,
                   const std::filesystem::path& distDir, const ServerOptions& options = {});
void stopServer(Server& server);

// The value at fraction `p` of the sorted values (p = 1: the largest).
double percentile(std::vector<double> values, double p);
// The `name=value` of a response's Set-Cookie.
std::string cookieOf(const httplib::Result& res);
// A URL that keeps everything in a fresh (emptied) schema `name` of the database at `url`.
std::string freshSchema(const std::string& url, const std::string& name);

}  // namespace pimlow::bench

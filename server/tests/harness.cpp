/*
 * Runs the server binary as a child process for gtest tests and talks HTTP to it, through httplib
 * or through raw sockets. ServerTest::SetUp builds a TempDir, writes DistFiles into it and, on the
 * PostgreSQL pass, makes a TestSchema; it then makes and starts a ServerProcess, whose environment
 * points the server at these. TearDown reverses that order: the server stops before its schema and
 * directory go. Every reply that send and sendRaw receive passes through expectCodedError, which
 * compares error codes with the keys read from the interface's catalogue. ApiClient keeps the
 * session cookie from a successful register or login and sends it on later calls.
 */
#include "harness.h"

#include <arpa/inet.h>
#include <brotli/encode.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <pqxx/pqxx>

#ifndef PIMLOW_SERVER_PATH
#error "PIMLOW_SERVER_PATH must name the server binary"
#endif

// The process environment, which start copies into the child's before adding its own variables.
extern char** environ;

namespace pimlow::test {
namespace {

using nlohmann::json;

// Parent directories are created first; the stream is checked after writing, so a failed open
// throws too.
void writeFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// The buffer starts at the encoder's worst-case size; `size` goes in as that capacity and comes
// back as the bytes written, which the resize keeps.
std::string brotli(const std::string& text) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE, text.size(),
                               reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        throw std::runtime_error("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

// Port 0 lets the kernel choose a free loopback port, and getsockname reads back which one. The
// socket is closed before the server binds, so another process can take the port in between; start
// retries for that reason.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Returns -1 instead of throwing, so that callers can poll until the server listens.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Anything but exactly "postgres", an unset variable included, selects SQLite.
StoreKind storeUnderTest() {
    const char* store = std::getenv("PIMLOW_TEST_STORE");
    return store != nullptr && std::string(store) == "postgres" ? StoreKind::Postgres : StoreKind::Sqlite;
}

namespace {

std::string testClusterUrl() {
    const char* url = std::getenv("PIMLOW_TEST_DATABASE_URL");
    if (url == nullptr || *url == '\0') {
        throw std::runtime_error(
            "the PostgreSQL pass needs a cluster: run it through scripts/test-postgres.sh run ctest ...");
    }
    return url;
}

std::string withParameter(const std::string& url, const std::string& parameter) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + parameter;
}

// The output of a command that must succeed.
std::string commandOutput(const std::string& command) {
    // Only standard output is collected; pclose gives a nonzero status when the command fails, and
    // the output so far goes into the exception.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed:\n" + out);
    return out;
}

std::string clusterScript() {
    return std::string("bash ") + PIMLOW_SOURCE_DIR + "/scripts/test-postgres.sh";
}

}  // namespace

// The name joins the process id with a random number below a million, so test processes sharing
// one cluster get distinct schemas. The URL sets the connection's search_path to the schema (%3D
// is an encoded "="), so the server's unqualified tables are created there.
TestSchema::TestSchema() {
    const std::string base = testClusterUrl();
    std::random_device random;
    name_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(random() % 1000000);
    pqxx::connection connection(base);
    pqxx::nontransaction(connection).exec("CREATE SCHEMA " + name_);
    url_ = withParameter(base, "options=-csearch_path%3D" + name_);
}

// Connects again with the base URL; a failure becomes a test failure, because a destructor must
// not throw.
TestSchema::~TestSchema() {
    try {
        pqxx::connection connection(testClusterUrl());
        pqxx::nontransaction(connection).exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "dropping the test schema: " << e.what();
    }
}

// Runs in a committed transaction; the answer is "" when there is no row, no column, or a NULL
// first value.
std::string TestSchema::exec(const std::string& sql) const {
    pqxx::connection connection(url_);
    pqxx::work tx(connection);
    const pqxx::result rows = tx.exec(sql);
    tx.commit();
    return rows.empty() || rows.columns() == 0 || rows[0][0].is_null() ? "" : rows[0][0].as<std::string>();
}

// mkdtemp replaces the six X characters with a unique suffix in place. The script's create command
// prints the cluster's URL, and the trailing line ending is stripped from it.
PostgresCluster::PostgresCluster() {
    // Beside the run's own cluster, so that stopping the run stops this one too.
    const char* parent = std::getenv("PIMLOW_TEST_POSTGRES_DIR");
    std::string pattern = std::string(parent != nullptr && *parent != '\0' ? parent : "/tmp") + "/cluster-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    url_ = commandOutput(clusterScript() + " create " + dir_);
    while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
}

PostgresCluster::~PostgresCluster() {
    // A destroy that fails is reported rather than thrown, since this runs in a destructor.
    if (std::system((clusterScript() + " destroy " + dir_).c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
}

// Throws through commandOutput when the script fails.
void PostgresCluster::stop() {
    commandOutput(clusterScript() + " stop " + dir_);
}

void PostgresCluster::start() {
    commandOutput(clusterScript() + " start " + dir_);
}

// An empty PIMLOW_SERVER counts as unset.
std::string serverProgram() {
    const char* other = std::getenv("PIMLOW_SERVER");
    return other != nullptr && *other != '\0' ? other : PIMLOW_SERVER_PATH;
}

int connectLoopback(int port) {
    return connectTo(port);
}

namespace {

// Each char is cast to unsigned char first, because std::tolower is undefined for negative values
// other than EOF.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pimlow-server-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // The canonical form resolves any symlink in the temporary directory's path.
    path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a removal that fails from throwing in a destructor.
    fs::remove_all(path_, ec);
}

// Writes a small interface build under parent/dist, and beside it a secret file that no request
// may reach.
DistFiles DistFiles::createIn(const fs::path& parent) {
    DistFiles files;
    files.dir = parent / "dist";
    files.secretFile = parent / "secret.txt";
    std::random_device random;
    // Random digits make the secret text unique, so finding it in any reply proves it came from
    // the file.
    files.secret = "not-for-clients-" + std::to_string(random()) + std::to_string(random());
    files.page = "<!doctype html><html><head><title>Pimlow test page</title></head><body></body></html>\n";
    // Long and repetitive, so that its Brotli form is clearly different and smaller.
    for (int i = 0; i < 200; ++i) files.script += "console.log('asset line " + std::to_string(i) + "');\n";
    files.scriptBrotli = brotli(files.script);
    // Built with explicit lengths because the bytes contain zeros, where a plain C string would
    // end.
    files.wasm = std::string("\0asm\x01\0\0\0", 8) + std::string("\0\x01\x02\xff", 4);

    writeFile(files.dir / "index.html", files.page);
    writeFile(files.dir / "assets" / "index-abc123.js", files.script);
    writeFile(files.dir / "assets" / "index-abc123.js.br", files.scriptBrotli);
    writeFile(files.dir / "assets" / "index-def456.css", "body { margin: 0; }\n");
    writeFile(files.dir / "assets" / "core-0f1e2d.wasm", files.wasm);
    writeFile(files.dir / "manifest.webmanifest", R"({"name":"Pimlow","start_url":"/"})");
    writeFile(files.dir / "sw.js", "self.addEventListener('fetch', () => {});\n");
    writeFile(files.dir / "registerSW.js", "navigator.serviceWorker.register('/sw.js');\n");
    writeFile(files.dir / "favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    writeFile(files.secretFile, files.secret);
    // A link inside the interface files that points out of them.
    fs::create_symlink(files.secretFile, files.dir / "assets" / "leak-123abc.txt");
    return files;
}

ServerProcess::ServerProcess(fs::path dataDir, fs::path distDir, fs::path logFile, std::string sessionSecret)
    : dataDir_(std::move(dataDir)),
      distDir_(std::move(distDir)),
      logFile_(std::move(logFile)),
      secret_(std::move(sessionSecret)) {}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) signalAndReap(SIGKILL);
}

// Each attempt forks and execs the server, then waits for it to accept a connection. With a picked
// port, a child that exits before accepting is taken to have lost the port, and a new port is
// tried, up to ten times.
void ServerProcess::start(int port) {
    if (pid_ > 0) throw std::runtime_error("the server is already running");
    const bool pickPort = port == 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        port_ = pickPort ? freePort() : port;
        std::vector<std::string> env;
        // Variables the harness sets itself are dropped from the inherited environment, so the
        // test runner's own values cannot reach the server.
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "HOST" && name != "PORT" && name != "DATA_DIR" && name != "DIST_DIR" &&
                name != "SESSION_SECRET" && name != "DATABASE_URL" && name != "DATABASE_POOL" &&
                name != "PUBLIC_ORIGIN" && name != "TRUSTED_PROXIES") {
                env.push_back(entry);
            }
        }
        for (const auto& [name, value] : environment_) env.push_back(name + "=" + value);
        env.push_back("HOST=127.0.0.1");
        env.push_back("PORT=" + std::to_string(port_));
        env.push_back("DATA_DIR=" + dataDir_.string());
        env.push_back("DIST_DIR=" + distDir_.string());
        env.push_back("SESSION_SECRET=" + secret_);
        // envp and argv point into the strings of env and args, which live until the end of this
        // attempt, past the fork and exec.
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = serverProgram();
        // The launcher's words come before the program; execve runs argv[0] as a path, with no
        // PATH search.
        std::vector<std::string> args = launcher_;
        args.push_back(program);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The limit is built before the fork because the child may only make async-signal-safe
        // calls.
        const rlimit files{static_cast<rlim_t>(fileLimit_), static_cast<rlim_t>(fileLimit_)};

        const std::string logPath = logFile_.string();
        // The parent's pid is taken before the fork so the child can tell whether the parent died
        // before prctl took effect.
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
        if (pid_ == 0) {
            // Only async-signal-safe calls here. The server dies with the tests, however they end.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent ended before the death signal was set, that signal would never come,
            // so the child leaves at once.
            if (::getppid() != parent) ::_exit(127);
            // Appending keeps the output of every start of this server in one log; stdout and
            // stderr both go there.
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
            }
            // A limit of 0 leaves the inherited descriptor limit unchanged.
            if (fileLimit_ > 0 && ::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }

        // Wait for the first accepted connection; a server that exits lost its port to someone else.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every 2 ms for up to 20 seconds.
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // The child has exited and is reaped here; pid_ is cleared so that a further attempt
            // can fork.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            // Only an accepted connection counts as started; it is closed at once.
            if (int fd = connectTo(port_); fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A server that runs without accepting is killed, and its log goes into the exception.
        if (pid_ > 0) {
            signalAndReap(SIGKILL);
            throw std::runtime_error("the server did not accept connections:\n" + log());
        }
        // A port chosen by the caller is not retried.
        if (!pickPort) break;
    }
    // Reached after a fixed port's server exits, or after ten picked ports all fail.
    throw std::runtime_error("the server did not start:\n" + log());
}

// The blocking waitpid reaps the child, so no zombie is left and pid_ can be reset.
void ServerProcess::signalAndReap(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Does not reap; follow with waitForExit or running.
void ServerProcess::signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

// Returns the raw wait status, for WIFEXITED and WEXITSTATUS; checks every 20 ms. It also returns
// none when no child is running, an already reaped one included.
std::optional<int> ServerProcess::waitForExit(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// An earlier value of the same name is replaced; the change is read only by the next start, which
// builds the environment.
void ServerProcess::setEnvironment(const std::string& name, const std::string& value) {
    std::erase_if(environment_, [&](const auto& entry) { return entry.first == name; });
    environment_.emplace_back(name, value);
}

void ServerProcess::stop() {
    signalAndReap(SIGTERM);
}
void ServerProcess::crash() {
    signalAndReap(SIGKILL);
}

// Reaps a child that has ended, so later calls see it as stopped.
bool ServerProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

std::string ServerProcess::log() const {
    return readWholeFile(logFile_);
}

std::string Reply::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
}

// With exceptions turned off, text that is not JSON gives a discarded value instead of throwing.
json Reply::parsed() const {
    return json::parse(body, nullptr, false);
}

// "" unless the body is an object whose `error` is a string.
std::string Reply::error() const {
    const json value = parsed();
    if (!value.is_object() || !value.contains("error") || !value["error"].is_string()) return "";
    return value["error"].get<std::string>();
}

std::string Reply::code() const {
    const json value = parsed();
    if (!value.is_object() || !value.contains("code") || !value["code"].is_string()) return "";
    return value["code"].get<std::string>();
}

namespace {

// The text keys of the interface's catalogue: the lines that open an entry, "  name: {".
const std::set<std::string>& catalogueKeys() {
    // Read once and kept for all tests. Only lines indented by exactly two spaces match, so deeper
    // entries are not taken as keys. A catalogue that cannot be read gives an empty set, and then
    // every code check fails.
    static const std::set<std::string> keys = [] {
        std::set<std::string> found;
        std::ifstream file(std::string(PIMLOW_SOURCE_DIR) + "/web/src/i18n/catalogue.ts");
        static const std::regex entry(R"(^  ([A-Za-z0-9]+): \{$)");
        std::string line;
        std::smatch match;
        while (std::getline(file, line)) {
            if (std::regex_match(line, match, entry)) found.insert(match[1]);
        }
        return found;
    }();
    return keys;
}

}  // namespace

// Only statuses of 400 and up with an object holding `error` are checked. The code must start with
// "serverError" (rfind at position 0 tests for a prefix) and appear exactly once among the
// catalogue's keys. ASSERT_TRUE returns from this function only, not from the calling test.
void expectCodedError(int status, const std::string& body) {
    if (status < 400) return;
    const json value = json::parse(body, nullptr, false);
    if (!value.is_object() || !value.contains("error")) return;  // no body (HEAD), or not one answer
    ASSERT_TRUE(value.contains("code") && value["code"].is_string()) << "an error without a code: " << body;
    const std::string code = value["code"].get<std::string>();
    EXPECT_EQ(code.rfind("serverError", 0), 0U) << body;
    EXPECT_EQ(catalogueKeys().count(code), 1U) << "no text in the catalogue for " << body;
}

// A transport failure throws with the method and path; an HTTP error status does not.
Reply send(httplib::Client& client, const std::string& method, const std::string& path, const std::string& body,
           const httplib::Headers& headers) {
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.headers = headers;
    req.body = body;
    auto res = client.send(req);
    if (!res) throw std::runtime_error(method + " " + path + ": " + httplib::to_string(res.error()));
    expectCodedError(res->status, res->body);
    return {res->status, res->headers, res->body};
}

// Matches the name case-insensitively at the start of each line and returns the first matching
// value, without leading spaces: for "Content-Type", the line "content-type: text/plain" gives
// "text/plain". The status line has no "name:" and is never matched.
std::string RawReply::header(const std::string& name) const {
    const std::string wanted = lower(name) + ":";
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return "";
}

// Ten-second timeouts on both directions keep a silent server from hanging the test.
RawReply sendRaw(int port, const std::string& bytes, int endInputAfterMs) {
    const int fd = connectTo(port);
    if (fd < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a socket the server has closed into an error return,
        // instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may answer and close before reading everything
        sent += static_cast<std::size_t>(n);
    }
    // poll returns when the answer begins to arrive or after the given time, whichever comes
    // first; only then is the sending side shut.
    if (endInputAfterMs >= 0) {
        // Tell a server that still waits for the rest of a broken request that nothing more is coming.
        // Not at once: input that ends before the server has read it is dropped unanswered.
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, endInputAfterMs);
        ::shutdown(fd, SHUT_WR);
    }
    std::string response;
    char buffer[16384];
    // Reads until the server closes or the receive timeout passes, which is why a request kept
    // open would take ten seconds here.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        response.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    RawReply reply;
    const std::size_t end = response.find("\r\n\r\n");
    // Anything without an HTTP/1 status line and a blank line after the head is returned as not
    // answered.
    if (response.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return reply;
    reply.answered = true;
    reply.head = response.substr(0, end);
    reply.body = response.substr(end + 4);
    // The number after the first space: "HTTP/1.1 404 Not Found" gives 404.
    reply.status = std::atoi(response.c_str() + response.find(' ') + 1);
    expectCodedError(reply.status, reply.body);
    return reply;
}

RawReply sendRaw(int port, const std::string& method, const std::string& target,
                 const std::vector<std::string>& headers, const std::string& body) {
    std::string request = method + " " + target + " HTTP/1.1\r\n";
    bool hasHost = false;
    // Case-insensitive, so "host:" given by the caller in any case replaces the default.
    for (const auto& header : headers) hasHost = hasHost || lower(header).rfind("host:", 0) == 0;
    if (!hasHost) request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& header : headers) request += header + "\r\n";
    // Content-Length is added only for a non-empty body.
    if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n" + body;
    return sendRaw(port, request);
}

// The text before the first ';' is the pair; with no Set-Cookie the header is "" and so is the
// result.
std::string cookiePair(const Reply& reply) {
    const std::string header = reply.header("Set-Cookie");
    return header.substr(0, header.find(';'));
}

ApiClient::ApiClient(int port, bool keepAlive) : port_(port), client_("127.0.0.1", port) {
    client_.set_keep_alive(keepAlive);
    client_.set_tcp_nodelay(true);  // headers and body go out in two writes: never wait for a delayed ACK
    client_.set_read_timeout(30, 0);
    client_.set_write_timeout(30, 0);
}

void ApiClient::comeFrom(const std::string& loopbackAddress) {
    // Runs for each new socket before it connects: binding it to the given local address makes the
    // connection come from there. A bad address or a failed bind throws from the callback.
    client_.set_socket_options([loopbackAddress](socket_t fd) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = 0;
        if (::inet_pton(AF_INET, loopbackAddress.c_str(), &addr.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("cannot connect from " + loopbackAddress);
        }
    });
}

Reply ApiClient::callText(const std::string& method, const std::string& path, const std::string& body,
                          httplib::Headers extra) {
    // A Cookie given by the caller wins over the stored one.
    if (!cookie.empty() && extra.find("Cookie") == extra.end()) extra.emplace("Cookie", cookie);
    if (!forwardedFor.empty()) extra.emplace("X-Forwarded-For", forwardedFor);
    // Requests other than GET and HEAD default to a JSON body type.
    if (method != "GET" && method != "HEAD" && extra.find("Content-Type") == extra.end()) {
        extra.emplace("Content-Type", "application/json");
    }
    return send(client_, method, path, body, extra);
}

Reply ApiClient::call(const std::string& method, const std::string& path, const json& body) {
    // A null body is sent as an empty body, not as the text "null".
    return callText(method, path, body.is_null() ? "" : body.dump());
}

// The cookie is kept only on 201, so a failed registration leaves the previous session in place.
Reply ApiClient::registerAs(const std::string& username, const std::string& password) {
    Reply reply = call("POST", "/api/auth/register", {{"username", username}, {"password", password}});
    if (reply.status == 201) cookie = cookiePair(reply);
    return reply;
}

// The cookie is kept only on 200.
Reply ApiClient::logIn(const std::string& username, const std::string& password) {
    Reply reply = call("POST", "/api/auth/login", {{"username", username}, {"password", password}});
    if (reply.status == 200) cookie = cookiePair(reply);
    return reply;
}

// Throws unless the reply is 200 with a JSON object.
json ApiClient::summary() {
    Reply reply = call("GET", "/api/results");
    if (reply.status != 200 || !reply.parsed().is_object()) {
        throw std::runtime_error("GET /api/results answered " + std::to_string(reply.status) + ": " + reply.body);
    }
    return reply.parsed();
}

// Starts from a complete valid result and applies each member of `changes`: result({{"note",
// nullptr}, {"level", 2}}) has no note and a level of 2.
json result(const json& changes) {
    json r = {{"level", 1},        {"lesson", 1},    {"note", "Do"},           {"correct", true},
              {"timedOut", false}, {"attempts", 1},  {"responseTimeMs", 1200}, {"octaves", "1"},
              {"key", "C"},        {"mode", "major"}};
    for (const auto& [name, value] : changes.items()) {
        if (value.is_null()) {
            r.erase(name);
        } else {
            r[name] = value;
        }
    }
    return r;
}

// The store check comes before anything is made, so a skipped test creates no files and no schema.
void ServerTest::SetUp() {
    if (const auto only = onlyOn(); only && *only != storeUnderTest()) {
        GTEST_SKIP() << "a test of the " << (*only == StoreKind::Sqlite ? "SQLite" : "PostgreSQL")
                     << " store: it runs in that pass";
    }
    root = std::make_unique<TempDir>();
    // Nested and absent: the server makes its data directory itself.
    dataDir = root->path() / "data" / "pimlow";
    dist = DistFiles::createIn(root->path());
    // The schema comes before makeServer, because makeServer hands the URL on to the server.
    if (storeUnderTest() == StoreKind::Postgres) {
        schema = std::make_unique<TestSchema>();
        databaseUrl = schema->url();
    }
    server = makeServer(dataDir, "server.log");
    server->start();
}

// The server is stopped before the schema is dropped and the directory removed, since it uses
// both.
void ServerTest::TearDown() {
    // A server that died during the test failed it, whatever the test looked at.
    if (server) {
        EXPECT_TRUE(server->running()) << "the server exited during the test:\n" << server->log();
        server->stop();
    }
    server.reset();
    schema.reset();
    root.reset();
}

// Each server made here shares the interface files, the session secret and, on PostgreSQL, the
// database URL; only its data directory and log name differ.
std::unique_ptr<ServerProcess> ServerTest::makeServer(const fs::path& dir, const std::string& logName) {
    auto made = std::make_unique<ServerProcess>(dir, dist.dir, root->path() / logName, secret);
    if (databaseUrl) made->setEnvironment("DATABASE_URL", *databaseUrl);
    return made;
}

void ServerTest::execSql(const std::string& sql) {
    querySql(sql);
}

// On SQLite the store file in the data directory is opened read-write without creating it, so the
// server must have made it already.
std::string ServerTest::querySql(const std::string& sql) {
    if (schema) return schema->exec(sql);
    SQLite::Database db((dataDir / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(10'000);  // a running server may be writing
    SQLite::Statement query(db, sql);
    // Only the first statement of the text is prepared, and only its first row is read.
    if (!query.executeStep() || query.getColumnCount() == 0) return "";
    return query.getColumn(0).getString();
}

// The quarter is created_at divided by 15 × 60,000 = 900,000, so a created_at of 1,800,000 falls
// in quarter 2.
void ServerTest::undoMelodySchema() {
    const std::string quarter = "NEW.created_at / " + std::to_string(15 * 60'000);
    // The PostgreSQL path runs everything in one exec, which accepts several statements at once.
    // Its triggers are dropped and made again, the function is replaced, and the version is set
    // back to 10.
    if (!onSqlite()) {
        execSql(R"sql(
    DROP INDEX results_single_by_lesson;
    DROP TRIGGER results_counted ON results;
    CREATE TRIGGER results_counted AFTER INSERT ON results FOR EACH ROW EXECUTE FUNCTION results_counted();
    DROP TRIGGER results_totalled ON results;
    CREATE TRIGGER results_totalled AFTER INSERT ON results FOR EACH ROW EXECUTE FUNCTION results_totalled();
    DROP TRIGGER results_recent ON results;
    CREATE TRIGGER results_recent AFTER INSERT ON results FOR EACH ROW EXECUTE FUNCTION results_recent();
    CREATE OR REPLACE FUNCTION results_counted() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
      INSERT INTO result_quarter_hours AS t (user_id, quarter, mode, exercises, successes)
        VALUES (NEW.user_id, )sql" +
                quarter +
                R"sql(, NEW.mode, 1, NEW.success)
        ON CONFLICT (user_id, quarter, mode) DO UPDATE
        SET exercises = t.exercises + 1, successes = t.successes + excluded.successes;
      INSERT INTO result_degree_totals AS t (user_id, mode, note, exercises, successes)
        VALUES (NEW.user_id, NEW.mode, NEW.note, 1, NEW.success)
        ON CONFLICT (user_id, mode, note) DO UPDATE
        SET exercises = t.exercises + 1, successes = t.successes + excluded.successes;
      RETURN NULL;
    END $$;
    DROP TABLE melody_quarter_hours;
    ALTER TABLE results DROP COLUMN notes, DROP COLUMN note_successes, DROP COLUMN correct_notes;
    UPDATE pimlow_schema SET version = 10;
    )sql");
        return;
    }
    // One statement per call, because querySql prepares only the first statement of its text.
    for (const char* statement :
         {"DROP INDEX results_single_by_lesson", "DROP TRIGGER results_counted", "DROP TRIGGER results_totalled",
          "DROP TRIGGER results_recent", "DROP TABLE melody_quarter_hours", "ALTER TABLE results DROP COLUMN notes",
          "ALTER TABLE results DROP COLUMN note_successes", "ALTER TABLE results DROP COLUMN correct_notes"}) {
        execSql(statement);
    }
    // The dropped triggers are made again in their older form; on SQLite a trigger cannot be
    // replaced in place.
    execSql(R"sql(CREATE TRIGGER results_counted AFTER INSERT ON results BEGIN
      INSERT INTO result_quarter_hours (user_id, quarter, mode, exercises, successes)
        VALUES (NEW.user_id, )sql" +
            quarter + R"sql(, NEW.mode, 1, NEW.success)
        ON CONFLICT (user_id, quarter, mode) DO UPDATE
        SET exercises = exercises + 1, successes = successes + excluded.successes;
      INSERT INTO result_degree_totals (user_id, mode, note, exercises, successes)
        VALUES (NEW.user_id, NEW.mode, NEW.note, 1, NEW.success)
        ON CONFLICT (user_id, mode, note) DO UPDATE
        SET exercises = exercises + 1, successes = successes + excluded.successes;
    END)sql");
    execSql(R"sql(CREATE TRIGGER results_totalled AFTER INSERT ON results BEGIN
      INSERT INTO result_totals (user_id, level, mode, lesson, exercises, successes, response_time_sum,
          response_time_count, last_result_id, last_key)
        VALUES (NEW.user_id, NEW.level, NEW.mode, NEW.lesson, 1, NEW.success, coalesce(NEW.response_time_ms, 0),
          NEW.response_time_ms IS NOT NULL, NEW.id, NEW.key)
        ON CONFLICT (user_id, level, mode, lesson) DO UPDATE SET exercises = exercises + 1,
          successes = successes + excluded.successes,
          response_time_sum = response_time_sum + excluded.response_time_sum,
          response_time_count = response_time_count + excluded.response_time_count,
          last_result_id = excluded.last_result_id, last_key = excluded.last_key;
    END)sql");
    execSql(R"sql(CREATE TRIGGER results_recent AFTER INSERT ON results BEGIN
      INSERT INTO lesson_recent (user_id, mode, lesson, outcomes, count)
        VALUES (NEW.user_id, NEW.mode, NEW.lesson, NEW.success, 1)
        ON CONFLICT (user_id, mode, lesson) DO UPDATE
        SET outcomes = ((outcomes << 1) | excluded.outcomes) & 4294967295, count = min(count + 1, 32);
    END)sql");
    // user_version 10 marks the file as the older schema, so the next start migrates it again.
    execSql("PRAGMA user_version = 10");
}

// Throws unless registration answers 201, so a returned client always holds a session cookie.
ApiClient ServerTest::signedIn(const std::string& username, bool keepAlive) {
    ApiClient client(port(), keepAlive);
    Reply reply = client.registerAs(username, kPassword);
    if (reply.status != 201) throw std::runtime_error("registering " + username + " answered " + reply.body);
    return client;
}

}  // namespace pimlow::test

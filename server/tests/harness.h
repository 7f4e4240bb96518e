// Runs the real pimlow-server on a free loopback port with throwaway data and interface files,
// and speaks HTTP to it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pimlow::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// What the interface's build puts in DIST_DIR, small, and one secret file beside it that no
// request may reach.
struct DistFiles {
    fs::path dir;
    fs::path secretFile;
    std::string secret;
    std::string page;
    std::string script;
    std::string scriptBrotli;
    std::string wasm;
    static DistFiles createIn(const fs::path& parent);
};

// The store a pass of the tests runs on: PIMLOW_TEST_STORE=postgres, or SQLite. The PostgreSQL pass
// needs the cluster that scripts/test-postgres.sh starts (PIMLOW_TEST_DATABASE_URL).
enum class StoreKind { Sqlite, Postgres };
StoreKind storeUnderTest();

// A schema of its own in the test cluster's database, dropped with everything in it.
class TestSchema {
public:
    TestSchema();
    ~TestSchema();
    TestSchema(const TestSchema&) = delete;
    TestSchema& operator=(const TestSchema&) = delete;
    const std::string& url() const { return url_; }  // a DATABASE_URL whose tables go into it
    // Runs SQL in the schema, for what no request can do; the first column of its first row.
    std::string exec(const std::string& sql) const;

private:
    std::string name_;
    std::string url_;
};

// A PostgreSQL cluster of a test's own, which it may stop and start.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    const std::string& url() const { return url_; }
    void stop();
    void start();

private:
    std::string dir_;
    std::string url_;
};

class ServerProcess {
public:
    ServerProcess(fs::path dataDir, fs::path distDir, fs::path logFile, std::string sessionSecret);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts on `port`, or on a free one when 0, and returns once it accepts connections.
    void start(int port = 0);
    void stop();   // SIGTERM, then reaped
    void crash();  // SIGKILL, then reaped
    bool running();
    void signal(int signal);
    // The wait status once the process has ended, none if it is still running after `seconds`.
    std::optional<int> waitForExit(int seconds);
    // A command (and its arguments) that runs the server: it ends by executing its first argument.
    void setLauncher(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }
    // The descriptor limit the server starts under, soft and hard.
    void setFileLimit(int limit) { fileLimit_ = limit; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string log() const;
    void setSessionSecret(std::string secret) { secret_ = std::move(secret); }
    // One more variable of its environment (DATABASE_URL, PUBLIC_ORIGIN, ...), from the next start.
    void setEnvironment(const std::string& name, const std::string& value);

private:
    void signalAndReap(int signal);

    fs::path dataDir_;
    fs::path distDir_;
    fs::path logFile_;
    std::string secret_;
    std::vector<std::string> launcher_;
    std::vector<std::pair<std::string, std::string>> environment_;
    int fileLimit_ = 0;
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Reply {
    int status = 0;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;  // "" when absent
    nlohmann::json parsed() const;                      // discarded value when not JSON
    std::string error() const;                          // the `error` text, "" when there is none
    std::string code() const;                           // the `code` of an error, "" when there is none
};

// Every error body the server gives must carry a `code` naming a text of the interface's catalogue
// (web/src/i18n/catalogue.ts) whose key starts with "serverError", so the user reads it in their
// language. `send` and `sendRaw` check each answer they get; a test may check others itself.
void expectCodedError(int status, const std::string& body);

// One request through httplib; an exchange that fails at the transport throws.
Reply send(httplib::Client& client, const std::string& method, const std::string& path, const std::string& body = "",
           const httplib::Headers& headers = {});

// Bytes as written on the wire, for what a well-behaved client would not send.
struct RawReply {
    bool answered = false;
    int status = 0;
    std::string head;
    std::string body;
    std::string header(const std::string& name) const;
};
// With `endInputAfterMs` set, the sending side is closed after that long or once the answer begins,
// for requests that may be incomplete; otherwise they must ask for "Connection: close".
RawReply sendRaw(int port, const std::string& bytes, int endInputAfterMs = -1);
// A request line and headers (CRLF added); the Host is the server's own unless `headers` has one.
RawReply sendRaw(int port, const std::string& method, const std::string& target,
                 const std::vector<std::string>& headers, const std::string& body = "");

// A connected loopback socket, -1 when the connection fails.
int connectLoopback(int port);

// The name=value pair of a Set-Cookie header, "" when none.
std::string cookiePair(const Reply& reply);

// The API as the interface uses it: JSON bodies, the session cookie, and the server's own origin.
class ApiClient {
public:
    explicit ApiClient(int port, bool keepAlive = false);
    Reply call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);
    Reply callText(const std::string& method, const std::string& path, const std::string& body,
                   httplib::Headers extra = {});
    Reply registerAs(const std::string& username, const std::string& password);  // keeps the cookie on 201
    Reply logIn(const std::string& username, const std::string& password);       // keeps the cookie on 200
    Reply postResult(const nlohmann::json& result) { return call("POST", "/api/results", result); }
    nlohmann::json summary();  // GET /api/results, which must succeed

    // Connects from another loopback address ("127.0.0.2"): another client, as the server sees it.
    void comeFrom(const std::string& loopbackAddress);
    std::string cookie;        // name=value, or empty
    std::string forwardedFor;  // an X-Forwarded-For sent with each request, as a proxy would add it; or empty
    httplib::Client& http() { return client_; }

private:
    int port_;
    httplib::Client client_;
};

// A valid exercise result; `changes` replaces or adds members, a null member is removed.
nlohmann::json result(const nlohmann::json& changes = nlohmann::json::object());

inline constexpr const char* kPassword = "correct horse battery";

// The server binary under test: PIMLOW_SERVER when set (to try a test on another build), else this tree's.
std::string serverProgram();

// A running server with fresh data and interface files for each test, on the store of the pass:
// a fresh SQLite file, or a fresh schema in the test cluster.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A test of one store only runs in that store's pass and is skipped in the other.
    virtual std::optional<StoreKind> onlyOn() const { return std::nullopt; }
    bool onSqlite() const { return storeUnderTest() == StoreKind::Sqlite; }

    int port() const { return server->port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::unique_ptr<ServerProcess> makeServer(const fs::path& dataDir, const std::string& logName);

    // SQL run straight on the pass's store, for what no request can do (the server may be running):
    // the statement, and the first column of the first row of a query ("" when none).
    void execSql(const std::string& sql);
    std::string querySql(const std::string& sql);

    // Back to the schema of the version before melodies, its rows kept, as an older server left it;
    // the server must be stopped. The next start migrates it again.
    void undoMelodySchema();

    // A signed-in client with a new account.
    ApiClient signedIn(const std::string& username, bool keepAlive = false);

    std::unique_ptr<TempDir> root;
    fs::path dataDir;
    DistFiles dist;
    std::unique_ptr<ServerProcess> server;
    std::string secret = "test session secret";
    std::unique_ptr<TestSchema> schema;      // on PostgreSQL
    std::optional<std::string> databaseUrl;  // on PostgreSQL: every server makeServer() makes shares it
};

// What only an SQLite file shows: its modes, its damage, a full disk under it.
class SqliteServerTest : public ServerTest {
protected:
    std::optional<StoreKind> onlyOn() const override { return StoreKind::Sqlite; }
};

// What only a shared PostgreSQL database shows.
class PostgresServerTest : public ServerTest {
protected:
    std::optional<StoreKind> onlyOn() const override { return StoreKind::Postgres; }
};

}  // namespace pimlow::test

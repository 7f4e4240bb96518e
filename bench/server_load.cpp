// Load figures of pimlow-server, measured on the real binary over loopback:
// start-up to the first accepted connection, POST throughput with 8 clients, GET "/api/results"
// latency for a user with 100 000 results, GET "/api/results/stats" latency for the same user,
// resident memory idle, after the load and at its peak while 16 clients fail to log in, and a
// request's time beside 500 slow connections; and, each on a fresh server, the peak memory under a
// flood of chunk extensions, a request's wait beside 3,990 silent connections, and a good log-in's
// wait beside 300 failing ones. Then the guessing attacks, on SQLite and, when PIMLOW_TEST_DATABASE_URL
// names a PostgreSQL cluster, on PostgreSQL: join codes guessed by one account and by fresh accounts
// of one address, good log-ins beside a flood of log-ins under fresh names from many addresses, a
// student's log-in from their own address while another address fails it on purpose, and how long a
// refusal takes for a wrong password and for a name without an account. Clients come from addresses
// of their own on the loopback network (127.0.0.x). Given a second binary (an earlier build), it is
// measured the same way in the same run. With GUESSING_ONLY set, only the guessing attacks run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>

#include "bench_server.h"

extern char** environ;

namespace {

using namespace pimlow::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Scans /proc/<pid>/status for the first line that begins with `field` and parses the number after
// it, so "VmHWM:   51200 kB" gives 51200, because strtol skips the blanks and stops at " kB". It
// gives -1 when the file can't be read, for example once the process is gone, or when no line has
// that prefix.
long statusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return -1;
}

// VmRSS is the resident size at the moment of the call; the peak figures elsewhere read VmHWM, the
// high-water mark since the process started.
long rssKiB(pid_t pid) {
    return statusKiB(pid, "VmRSS:");
}

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Each result carries its own id, as the interface sends it (an earlier server ignores it).
std::string resultId(int i) {
    // The fixed part is 24 characters and %012d pads to at least 12 digits, so an int always fits
    // in 40 with the NUL; i = 42 gives "00000000-0000-4000-8000-000000000042".
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    return id;
}

// send may take fewer bytes than asked, so it loops until all are written. MSG_NOSIGNAL turns a
// closed peer into an error return instead of SIGPIPE. A false return is how the flood notices
// that the server has closed the connection.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Elapsed milliseconds on the steady clock, as a double, so fractions of a millisecond are kept.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Shared by the log-in and register calls that pass headers; the content type is also given as
// Post's last argument.
const httplib::Headers kJson{{"Content-Type", "application/json"}};

// A client whose connections come from `address` on the loopback network, as another machine's would.
void comeFrom(httplib::Client& client, const std::string& address) {
    client.set_socket_options([address](socket_t fd) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    });
}

// Builds the JSON by plain concatenation with no escaping, so names and passwords passed here must
// not contain quotes or backslashes.
std::string credentials(const std::string& username, const std::string& password) {
    return "{\"username\":\"" + username + "\",\"password\":\"" + password + "\"}";
}

// A new account's session cookie; empty when registering failed.
std::string registered(int port, const std::string& username, const std::string& from = "127.0.0.1") {
    httplib::Client client("127.0.0.1", port);
    comeFrom(client, from);
    // Tries up to 50 times, 200 ms apart (about 10 s), but only while the server answers 503. A
    // missing answer or any status other than 201 or 503 ends the loop at once, and the caller
    // gets "".
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto res =
            client.Post("/api/auth/register", kJson, credentials(username, "benchmark-password"), "application/json");
        if (res && res->status == 201) return cookieOf(res);
        if (!res || res->status != 503) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::fprintf(stderr, "registering %s failed\n", username.c_str());
    return "";
}

// 0 stands for no answer (connect error or timeout), so counters can compare statuses without
// checking for a null result first.
int statusOf(const httplib::Result& res) {
    return res ? res->status : 0;
}

// One account guesses join codes for 10 s, joining a class of its own after each guess (an earlier
// build took that for a right code and forgave the wrong ones); then 20 fresh accounts of one address
// guess, each until it is refused.
void measureJoinCodeGuessing(int port) {
    const std::string teacher = registered(port, "teacher");
    const std::string guesser = registered(port, "guesser");
    httplib::Client client("127.0.0.1", port);
    client.Post("/api/classes", {{"Cookie", teacher}}, R"({"name":"Choir"})", "application/json");
    auto own = client.Post("/api/classes", {{"Cookie", guesser}}, R"({"name":"Mine"})", "application/json");
    // The body is searched for "joinCode"; adding 11 skips `joinCode":"` (8 + 3 characters) and
    // takes the 8-character code. If the class wasn't created, ownCode is empty and the own-class
    // join sends an empty code.
    const std::string ownCode = own && own->status == 201 ? own->body.substr(own->body.find("joinCode") + 11, 8) : "";
    const std::string wrong = R"({"code":"2222222X"})";
    int tried = 0, refused = 0;
    const auto t0 = Clock::now();
    const std::string joinOwn = "{\"code\":\"" + ownCode + "\"}";
    // Each round makes one wrong guess and then one join to the guesser's own class, whose answer
    // is ignored. Only 404 (code not found) and 429 (refused) are counted; any other status,
    // including 0, is in neither count.
    while (Clock::now() - t0 < std::chrono::seconds(10)) {
        const int status = statusOf(client.Post("/api/classes/join", {{"Cookie", guesser}}, wrong, "application/json"));
        tried += status == 404;
        refused += status == 429;
        client.Post("/api/classes/join", {{"Cookie", guesser}}, joinOwn, "application/json");
    }

    std::printf(
        "wrong join codes from one account in 10 s, joining its own class after each: %d answered 404 "
        "(%.1f a second), %d refused\n",
        tried, tried / 10.0, refused);

    int freshTried = 0;
    const auto t1 = Clock::now();
    // All 20 accounts register and guess from 127.0.0.3. Each makes at most 100 guesses and stops
    // at its first answer other than 404, so freshTried is at most 2000. The figure shows how many
    // guesses one address gets through by switching accounts.
    for (int account = 0; account < 20; ++account) {
        const std::string cookie = registered(port, "fresh" + std::to_string(account), "127.0.0.3");
        httplib::Client fresh("127.0.0.1", port);
        comeFrom(fresh, "127.0.0.3");
        for (int i = 0; i < 100; ++i) {
            const int status =
                statusOf(fresh.Post("/api/classes/join", {{"Cookie", cookie}}, wrong, "application/json"));
            if (status != 404) break;
            ++freshTried;
        }
    }
    std::printf(
        "wrong join codes from 20 fresh accounts of one address, each until refused: %d answered 404 in %.1f s\n",
        freshTried, msSince(t1) / 1000.0);
}

// 16 connections, each from an address of its own, log in under fresh names for 6 s; meanwhile 18
// good log-ins from another address, one every 300 ms, each trying again as Retry-After says.
void measureFreshNameFlood(int port) {
    registered(port, "good");
    std::atomic<bool> done{false};
    std::atomic<int> unknown{0}, busy{0}, other{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 16; ++t) {
        flood.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            comeFrom(client, "127.0.0." + std::to_string(10 + t));
            client.set_keep_alive(true);
            // A 60 s read timeout lets slow answers under load be counted by their status rather
            // than cut off.
            client.set_read_timeout(60, 0);
            for (int i = 0; !done; ++i) {
                const int status = statusOf(
                    client.Post("/api/auth/login", kJson,
                                credentials("fresh " + std::to_string(t) + " " + std::to_string(i), "wrong password"),
                                "application/json"));
                (status == 401 ? unknown : status == 503 ? busy : other)++;
            }
        });
    }
    // Gives the flood a 300 ms head start so the good log-ins meet it already running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int atOnce = 0, within5s = 0;
    std::vector<double> times;
    for (int i = 0; i < 18; ++i) {
        httplib::Client client("127.0.0.1", port);
        comeFrom(client, "127.0.0.2");
        client.set_read_timeout(60, 0);
        const auto t0 = Clock::now();
        // Retries only on 503, waiting as long as Retry-After says; a missing or zero header
        // becomes 1 s through atoi and max. It gives up on no answer, any other non-200 status, or
        // once 5 s have passed. The elapsed time is recorded either way, so failed log-ins are
        // part of the median.
        for (int tries = 0;; ++tries) {
            auto res =
                client.Post("/api/auth/login", kJson, credentials("good", "benchmark-password"), "application/json");
            if (res && res->status == 200) {
                atOnce += tries == 0;
                within5s += msSince(t0) <= 5000;
                break;
            }
            if (!res || res->status != 503 || msSince(t0) > 5000) break;
            const int wait = std::max(1, std::atoi(res->get_header_value("Retry-After").c_str()));
            std::this_thread::sleep_for(std::chrono::seconds(wait));
        }
        times.push_back(msSince(t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Flood threads see `done` only between requests, so joining waits for each thread's request
    // in flight, up to its 60 s read timeout.
    done = true;
    for (auto& thread : flood) thread.join();
    std::printf(
        "good log-ins beside 16 connections logging in under fresh names (from 16 addresses): %d of 18 signed in at "
        "the first try, %d within 5 s (median %.0f ms); the flood: %d answered 401, %d 503, %d else\n",
        atOnce, within5s, percentile(times, 0.5), unknown.load(), busy.load(), other.load());
}

// Eight connections from one address fail a student's log-in for 4 s, on purpose; then, and while
// they go on, the student logs in from their own address.
void measureLockOut(int port) {
    registered(port, "victim");
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, locked{0};
    std::vector<std::thread> attackers;
    for (int t = 0; t < 8; ++t) {
        attackers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            comeFrom(client, "127.0.0.4");
            client.set_keep_alive(true);
            while (!done) {
                const int status = statusOf(
                    client.Post("/api/auth/login", kJson, credentials("victim", "a wrong guess"), "application/json"));
                (status == 429 ? locked : wrong)++;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));
    httplib::Client client("127.0.0.1", port);
    comeFrom(client, "127.0.0.5");
    const auto t0 = Clock::now();
    auto res = client.Post("/api/auth/login", kJson, credentials("victim", "benchmark-password"), "application/json");
    const double ms = msSince(t0);
    done = true;
    for (auto& thread : attackers) thread.join();
    std::printf(
        "a student's log-in from their own address while another fails it on purpose (8 connections, 4 s): %d after "
        "%.0f ms%s; the attacker's answers: %d 401 or 503, %d 429\n",
        statusOf(res), ms,
        res && res->status == 429 ? (" (Retry-After " + res->get_header_value("Retry-After") + " s)").c_str() : "",
        wrong.load(), locked.load());
}

// How long a refusal takes: a wrong password for an account, and a name without one; each try from
// an address of its own, so that no throttle is met.
void measureRefusalTimes(int port) {
    // Each of the 24 rounds uses a fresh client bound to 127.0.1.(i+1), and both of its log-ins
    // come from that address. The answers are ignored; only the durations are kept, so the two
    // medians show whether an unknown name is refused as slowly as a wrong password.
    registered(port, "known");
    std::vector<double> wrongPassword, unknownName;
    for (int i = 0; i < 24; ++i) {
        httplib::Client client("127.0.0.1", port);
        comeFrom(client, "127.0.1." + std::to_string(1 + i));
        const auto t0 = Clock::now();
        client.Post("/api/auth/login", kJson, credentials("known", "wrong password"), "application/json");
        wrongPassword.push_back(msSince(t0));
        const auto t1 = Clock::now();
        client.Post("/api/auth/login", kJson, credentials("nobody " + std::to_string(i), "wrong password"),
                    "application/json");
        unknownName.push_back(msSince(t1));
    }
    std::printf("a log-in's refusal: wrong password median %.0f ms, name without an account median %.0f ms (24 each)\n",
                percentile(wrongPassword, 0.5), percentile(unknownName, 0.5));
}

// `count` results of one account written straight into the SQLite file of a running server (as no
// account may post them so fast), its totals kept by the store's own triggers.
void seedResults(const fs::path& dataDir, const std::string& username, int count) {
    // Opens the server's own database file while the server runs; the 30 s busy timeout waits out
    // the server's locks instead of failing at once.
    SQLite::Database db((dataDir / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(30'000);
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The recursive CTE yields i = 0..count-1, one row each. created_at = now - (count - i) * 1000
    // puts rows one second apart, ending 1 s before now: count 3 gives now-3000, now-2000 and
    // now-1000. Notes and modes cycle through the JSON arrays by i % 8 and i % 5, and every 7th
    // row is marked not correct and not a success. user_id is looked up by username.
    SQLite::Statement seed(
        db,
        "INSERT INTO results (user_id, created_at, level, lesson, note, correct, timed_out, attempts, "
        "response_time_ms, octaves, key, mode, success) "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
        "SELECT (SELECT id FROM users WHERE username = ?), ? - (? - i) * 1000, i % 5 + 1, i / 5 % 6 + 1, "
        "json_extract('[\"Do\",\"Re\",\"Mi\",\"Fa\",\"Sol\",\"La\",\"Si\",\"HighDo\"]', '$[' || (i % 8) || ']'), "
        "i % 7 != 0, 0, 1, 500 + i % 3000, '1', 'C', "
        "json_extract('[\"major\",\"minor\",\"dominant7\",\"diminished\",\"augmented\"]', '$[' || (i % 5) || ']'), "
        "i % 7 != 0 FROM n");
    // Placeholders in order: the CTE's row count, the username, now, and the count again for the
    // time offsets.
    seed.bind(1, count);
    seed.bind(2, username);
    seed.bind(3, static_cast<std::int64_t>(now));
    seed.bind(4, count);
    // One transaction, so every seeded row is committed in a single write.
    SQLite::Transaction tx(db);
    seed.exec();
    tx.commit();
}

// Each of the four measurements gets a fresh server with its own data directory (attack0 to
// attack3) and, on PostgreSQL, a fresh schema of the same name. Throttle state from one
// measurement therefore never carries over to the next. An empty databaseUrl leaves the options at
// their defaults, which is the SQLite run.
void measureAttacks(const std::string& binary, const fs::path& dist, const fs::path& work, const std::string& store,
                    const std::string& databaseUrl) {
    std::printf("-- guessing attacks on %s\n", store.c_str());
    int n = 0;
    for (void (*measureOne)(int) :
         {measureJoinCodeGuessing, measureFreshNameFlood, measureLockOut, measureRefusalTimes}) {
        const std::string name = "attack" + std::to_string(n++);
        ServerOptions options;
        if (!databaseUrl.empty()) options.databaseUrl = freshSchema(databaseUrl, name);
        auto server = startServer(binary, work / (store + "-" + name), dist, options);
        measureOne(server.port);
        stopServer(server);
    }
}

// Four connections each send one chunk extension of 250 MB.
void measureExtensionFlood(const std::string& binary, const fs::path& dist, const fs::path& work) {
    // The head declares a chunk of size 2 and opens the extension ";e=", and the blocks that
    // follow keep extending it without ever ending the line. acceptedMiB counts the 1 MiB blocks
    // the socket accepted, at most 4 x 250 = 1000, before a send fails.
    auto server = startServer(binary, work / "flood", dist);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long idle = rssKiB(server.pid);
    const std::string head = "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                             "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n2;e=";
    const std::string block(1 << 20, 'x');
    std::atomic<long> acceptedMiB{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            const int fd = connectTo(server.port);
            if (fd < 0) return;
            if (sendAll(fd, head.data(), head.size())) {
                for (int mib = 0; mib < 250 && sendAll(fd, block.data(), block.size()); ++mib) ++acceptedMiB;
            }
            close(fd);
        });
    }
    for (auto& sender : senders) sender.join();
    std::printf(
        "chunk-extension flood (4 connections, \"2;e=\" and 250 MB of \"x\" each): peak resident memory %.1f MB "
        "(%.1f MB idle); %ld of 1000 MiB sent before the server closed\n",
        static_cast<double>(statusKiB(server.pid, "VmHWM:")) / 1024.0, static_cast<double>(idle) / 1024.0,
        acceptedMiB.load());
    stopServer(server);
}

// Silent connections that never send a byte, then one request; `fileLimit` 0 keeps the default limit.
void measureIdleSockets(const std::string& binary, const fs::path& dist, const fs::path& work, int fileLimit) {
    // Called with 0 and with 2048. Up to 3990 connections are opened, stopping at the first failed
    // connect, and silent.size() reports how many were made.
    auto server = startServer(binary, work / ("idle-" + std::to_string(fileLimit)), dist, ServerOptions{"", fileLimit});
    std::vector<int> silent;
    for (int i = 0; i < 3990; ++i) {
        const int fd = connectTo(server.port);
        if (fd < 0) break;
        silent.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    httplib::Client client("127.0.0.1", server.port);
    // A 300 s read timeout makes a long wait show up as a time rather than a failure.
    client.set_read_timeout(300, 0);
    const auto t0 = Clock::now();
    auto res = client.Get("/api/auth/session");
    const std::string limit =
        fileLimit > 0 ? "a limit of " + std::to_string(fileLimit) + " descriptors" : "the default descriptor limit";
    std::printf("GET /api/auth/session beside %zu silent connections (server under %s): %.1f ms%s\n", silent.size(),
                limit.c_str(), msSince(t0), res && res->status == 200 ? "" : " (failed)");
    for (int fd : silent) close(fd);
    stopServer(server);
}

// 300 failing log-ins under different names at once, from 30 addresses, then a good one from its own
// address, which retries as Retry-After says.
void measureLogInFlood(const std::string& binary, const fs::path& dist, const fs::path& work) {
    // A fresh server; the good account is registered first, and if that fails the server is
    // stopped and nothing is measured.
    auto server = startServer(binary, work / "logins", dist);
    const httplib::Headers json{{"Content-Type", "application/json"}};
    const std::string good = R"({"username":"good","password":"benchmark-password"})";
    httplib::Client admin("127.0.0.1", server.port);
    auto reg = admin.Post("/api/auth/register", json, good, "application/json");
    if (!reg || reg->status != 201) {
        std::fprintf(stderr, "register failed\n");
        stopServer(server);
        return;
    }
    std::atomic<bool> go{false};
    std::atomic<int> sent{0}, busy{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 300; ++i) {
        guessers.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server.port);
            comeFrom(client, "127.0.0." + std::to_string(20 + i % 30));
            client.set_read_timeout(300, 0);
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // `sent` counts threads past the gate, not answered requests. The main thread waits
            // for all 300 and then 100 ms more, so the failing log-ins are in flight when the good
            // one starts.
            ++sent;
            auto res = client.Post("/api/auth/login", json,
                                   "{\"username\":\"bad " + std::to_string(i) + "\",\"password\":\"wrong password\"}",
                                   "application/json");
            if (res && res->status == 503) ++busy;
        });
    }
    go = true;
    while (sent < 300) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    httplib::Client client("127.0.0.1", server.port);
    comeFrom(client, "127.0.0.2");
    client.set_read_timeout(300, 0);
    const auto t0 = Clock::now();
    double firstMs = -1;
    int firstStatus = 0, tries = 0;
    // Retries only on 503, as long as Retry-After says (at least 1 s), with no limit on tries. The
    // first answer's time and status are kept apart from the time of the final one.
    for (;;) {
        auto res = client.Post("/api/auth/login", json, good, "application/json");
        ++tries;
        if (firstMs < 0) {
            firstMs = msSince(t0);
            firstStatus = res ? res->status : 0;
        }
        if (!res || res->status != 503) break;
        const int wait = std::max(1, std::atoi(res->get_header_value("Retry-After").c_str()));
        std::this_thread::sleep_for(std::chrono::seconds(wait));
    }
    const double signedInMs = msSince(t0);
    for (auto& guesser : guessers) guesser.join();
    std::printf(
        "a good log-in beside 300 failing ones at once: first answer %d after %.1f ms, signed in after %.1f ms "
        "(%d tries; %d of the 300 turned away with 503)\n",
        firstStatus, firstMs, signedInMs, tries, busy.load());
    stopServer(server);
}

// Runs the flood, idle-socket and log-in-flood measurements unless GUESSING_ONLY is set, then the
// guessing measurements, each on servers of its own. After that come 15 timed start-ups, then one
// server used for memory, failing log-ins, slow connections, posting, seeding and reads, in that
// order. Returns 1 when setup or a read fails or any post failed.
int measure(const std::string& binary, const fs::path& dist, int results, const fs::path& work) {
    std::printf("== %s\n", binary.c_str());
    // GUESSING_ONLY=1: the guessing attacks alone, for a quick look at a change to the throttles.
    const bool guessingOnly = std::getenv("GUESSING_ONLY") != nullptr;
    if (!guessingOnly) {
        measureExtensionFlood(binary, dist, work);
        measureIdleSockets(binary, dist, work, 0);
        measureIdleSockets(binary, dist, work, 2048);
        measureLogInFlood(binary, dist, work);
    }
    measureAttacks(binary, dist, work, "SQLite", "");
    if (const char* url = std::getenv("PIMLOW_TEST_DATABASE_URL"); url != nullptr && *url != '\0') {
        measureAttacks(binary, dist, work, "PostgreSQL", url);
    }
    if (guessingOnly) return 0;
    std::vector<double> starts;
    for (int i = 0; i < 15; ++i) {
        auto s = startServer(binary, work / ("start-" + std::to_string(i)), dist);
        starts.push_back(s.startMs);
        stopServer(s);
    }
    std::printf("start-up to first accepted connection: median %.1f ms, max %.1f ms (15 fresh starts)\n",
                percentile(starts, 0.5), percentile(starts, 0.999));

    auto server = startServer(binary, work / "load", dist);
    // Waits 300 ms before reading the idle resident size.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("idle resident memory: %.1f MB\n", static_cast<double>(rssKiB(server.pid)) / 1024.0);

    httplib::Headers json{{"Content-Type", "application/json"}};
    httplib::Client admin("127.0.0.1", server.port);
    auto reg = admin.Post("/api/auth/register", json, R"({"username":"bench","password":"benchmark-password"})",
                          "application/json");
    if (!reg || reg->status != 201) {
        std::fprintf(stderr, "register failed\n");
        return 1;
    }
    // Keeps only the cookie's name=value: "name=value; Path=/" becomes "name=value". With no ';',
    // find gives npos and the whole header is kept.
    std::string cookie = reg->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    httplib::Headers authed{{"Content-Type", "application/json"}, {"Cookie", cookie}};

    {
        // The 16 failing log-ins use unregistered names from the default address. VmHWM gives the
        // peak over the server's life so far, and a session request sent 20 ms later is timed
        // while they run.
        const long before = rssKiB(server.pid);
        std::vector<std::thread> guessers;
        auto t0 = Clock::now();
        for (int i = 0; i < 16; ++i) {
            guessers.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_read_timeout(120, 0);
                client.Post("/api/auth/login", json,
                            "{\"username\":\"guess" + std::to_string(i) + "\",\"password\":\"wrong password\"}",
                            "application/json");
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        httplib::Client asker("127.0.0.1", server.port);
        auto q0 = Clock::now();
        auto session = asker.Get("/api/auth/session", authed);
        const double sessionMs = std::chrono::duration<double, std::milli>(Clock::now() - q0).count();
        for (auto& t : guessers) t.join();
        std::printf(
            "16 failing log-ins at once: peak resident memory %.1f MB (%.1f MB before), all answered in %.2f s; "
            "a session query meanwhile: %.1f ms%s\n",
            static_cast<double>(statusKiB(server.pid, "VmHWM:")) / 1024.0, static_cast<double>(before) / 1024.0,
            std::chrono::duration<double>(Clock::now() - t0).count(), sessionMs, session ? "" : " (failed)");
    }

    {
        std::vector<int> slow;
        const std::string partial = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n";
        // Odd-numbered connections send a request line and Host header but never the blank line
        // that ends the headers; even-numbered ones send nothing. Connecting stops at the first
        // failure, and slow.size() reports the count.
        for (int i = 0; i < 500; ++i) {
            int fd = connectTo(server.port);
            if (fd < 0) break;
            if (i % 2 == 1) send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
            slow.push_back(fd);
        }
        httplib::Client client("127.0.0.1", server.port);
        client.set_read_timeout(120, 0);
        auto q0 = Clock::now();
        auto res = client.Get("/api/auth/session", authed);
        std::printf("GET /api/auth/session beside %zu idle or half-sent connections: %.1f ms%s\n", slow.size(),
                    std::chrono::duration<double, std::milli>(Clock::now() - q0).count(),
                    res && res->status == 200 ? "" : " (failed)");
        for (int fd : slow) close(fd);
    }

    // An account stores at most 600 results a minute: every 500 posts go to an account of their own.
    const int perAccount = 500;
    std::vector<httplib::Headers> posters;
    // One account per 500 results: 100 000 results make accounts 0 to 199, and account a takes
    // results 500a to 500a+499.
    for (int a = 0; a * perAccount < results; ++a) {
        posters.push_back(
            {{"Content-Type", "application/json"}, {"Cookie", registered(server.port, "poster" + std::to_string(a))}});
    }
    const int clients = 8;
    // `next` is shared by all clients: each takes the next index with next++, so every i from 0 to
    // results-1 is posted exactly once across the eight connections.
    std::atomic<int> next{0}, failures{0};
    auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", server.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const char* notes[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"};
            const char* modes[] = {"major", "minor", "dominant7", "diminished", "augmented"};
            for (int i = next++; i < results; i = next++) {
                const httplib::Headers& poster = posters[static_cast<std::size_t>(i / perAccount)];
                // Fields follow i the same way the seeded rows do, plus an id from resultId. i =
                // 12 gives level 3, lesson 3, note "Fa", correct true, responseTimeMs 512 and mode
                // "dominant7".
                std::string body =
                    std::string("{\"level\":") + std::to_string(i % 5 + 1) +
                    ",\"lesson\":" + std::to_string(i / 5 % 6 + 1) + ",\"note\":\"" + notes[i % 8] +
                    "\",\"correct\":" + (i % 7 ? "true" : "false") +
                    ",\"timedOut\":false,\"attempts\":1,\"responseTimeMs\":" + std::to_string(500 + i % 3000) +
                    ",\"octaves\":\"1\",\"key\":\"C\",\"mode\":\"" + modes[i % 5] + "\",\"id\":\"" + resultId(i) +
                    "\"}";
                auto res = client.Post("/api/results", poster, body, "application/json");
                if (!res || res->status != 201) {
                    // Only the first three failures are printed, but `failures` counts them all
                    // and decides the return value.
                    if (failures++ < 3)
                        std::fprintf(stderr, "POST failed: %s\n",
                                     res ? res->body.c_str() : httplib::to_string(res.error()).c_str());
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "POST /api/results, %d clients, %d results an account: %.0f results/s (%d results in %.1f s, %d failed)\n",
        clients, perAccount, results / seconds, results, seconds, failures.load());
    // The posts went to the poster accounts; these rows go to "bench", whose cookie the reads
    // below use, so it holds `results` results.
    seedResults(work / "load", "bench", results);

    httplib::Client reader("127.0.0.1", server.port);
    reader.set_keep_alive(true);
    reader.set_tcp_nodelay(true);
    std::vector<double> latencies;
    // 300 reads on one kept-alive connection; the first failed read ends the measurement with 1.
    for (int i = 0; i < 300; ++i) {
        auto r0 = Clock::now();
        auto res = reader.Get("/api/results", authed);
        if (!res || res->status != 200) {
            std::fprintf(stderr, "GET /api/results failed\n");
            return 1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
    }
    std::printf("GET /api/results with %d stored results: median %.2f ms, p95 %.2f ms (300 requests)\n", results,
                percentile(latencies, 0.5), percentile(latencies, 0.95));
    latencies.clear();
    // An earlier build has no statistics: it answers 404 and is measured without them.
    for (int i = 0; i < 300; ++i) {
        auto r0 = Clock::now();
        auto res = reader.Get("/api/results/stats?tzOffsetMinutes=60", authed);
        // Only a 404 on the very first request means the build has no statistics; a 404 later, or
        // any other failure, ends the measurement with 1.
        if (res && res->status == 404 && i == 0) break;
        if (!res || res->status != 200) {
            std::fprintf(stderr, "GET /api/results/stats failed\n");
            return 1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
    }
    if (latencies.empty()) {
        std::printf("GET /api/results/stats: not served by this build\n");
    } else {
        std::printf("GET /api/results/stats with %d stored results: median %.2f ms, p95 %.2f ms (300 requests)\n",
                    results, percentile(latencies, 0.5), percentile(latencies, 0.95));
    }
    std::printf("resident memory after the load: %.1f MB\n", static_cast<double>(rssKiB(server.pid)) / 1024.0);
    stopServer(server);
    return failures.load() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PIMLOW_SERVER DIST_DIR [RESULTS [EARLIER_PIMLOW_SERVER]]\n", argv[0]);
        return 2;
    }
    // Writes to a connection the server has closed then return an error instead of killing the
    // process; sendAll's MSG_NOSIGNAL covers only the raw sockets.
    signal(SIGPIPE, SIG_IGN);
    // Thousands of idle sockets are part of the load.
    rlimit files{};
    // Raises the soft descriptor limit to the hard one, so the 3990 silent and 500 slow sockets
    // can all be opened.
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const std::string binary = argv[1];
    const fs::path dist = argv[2];
    const int results = argc > 3 ? std::atoi(argv[3]) : 100'000;
    // The work directory is named after this process's id. An earlier build, when given, is
    // measured first under "earlier" and the current one under "current".
    const fs::path work = fs::temp_directory_path() / ("pimlow-bench-" + std::to_string(getpid()));
    int failed = 0;
    if (argc > 4) failed |= measure(argv[4], dist, results, work / "earlier");
    failed |= measure(binary, dist, results, work / "current");
    // Results are OR'd, so the directory is removed only when both builds reported no failure;
    // otherwise the data directories are kept.
    if (failed == 0) fs::remove_all(work);
    return failed;
}

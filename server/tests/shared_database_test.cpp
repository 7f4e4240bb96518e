// Several servers on one database act as one: the log-in throttle counts every server's failures,
// a killed server loses nothing it acknowledged, and a database that goes away and comes back is
// refused clearly meanwhile and then served again, without a restart.
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

long long exercisesStored(const json& summary) {
    long long total = 0;
    for (const auto& entry : summary["summaryByMode"]) total += entry["exercises"].get<long long>();
    return total;
}

long long exercisesCharted(ApiClient& client) {
    const json stats = client.call("GET", "/api/results/stats?tzOffsetMinutes=0").parsed();
    long long total = 0;
    for (const auto& day : stats["daily"]) total += day["exercises"].get<long long>();
    return total;
}

std::string newClientId() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    char text[40];
    const auto a = random();
    const auto b = random();
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>(a >> 16) & 0xffff, static_cast<unsigned>(a) & 0xfff,
                  static_cast<unsigned>(b >> 48) & 0xfff, static_cast<unsigned long long>(b) & 0xffffffffffffULL);
    return text;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// An attacker who spreads guesses over the servers behind a proxy gets no more tries than against
// one: each failure, on whichever server, counts for all.
TEST_F(ServerTest, FailedLogInsCountOnEveryServer) {
    auto second = makeServer(dataDir, "second.log");
    second->start();
    ASSERT_EQ(ApiClient(port()).registerAs("Carol", kPassword).status, 201);

    std::vector<ApiClient> servers;
    servers.emplace_back(port());
    servers.emplace_back(second->port());
    int failures = 0;
    Reply reply;
    for (; failures < 20; ++failures) {
        reply = servers[static_cast<std::size_t>(failures) % 2].logIn("carol", "wrong password");
        if (reply.status != 401) break;
    }
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_EQ(failures, 5) << "the same five free tries as on one server";
    // The other server holds the name back too, and a right password does not get round it.
    Reply other = servers[static_cast<std::size_t>(failures + 1) % 2].logIn("Carol", kPassword);
    EXPECT_EQ(other.status, 429) << other.body;
    EXPECT_FALSE(other.header("Retry-After").empty());

    // Once the wait is over, a success on one server clears the name on both.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(servers[0].logIn("Carol", kPassword).status, 200);
    EXPECT_EQ(servers[1].logIn("carol", "wrong password").status, 401);
    EXPECT_EQ(servers[1].logIn("Carol", kPassword).status, 200);
    EXPECT_TRUE(second->running()) << second->log();
    second->stop();
}

// Clients alternate between two servers, as a proxy without sticky sessions sends them: a
// session opened on one holds on the other, ends on both, and totals and charts stay exact under
// concurrent posts to both.
TEST_F(PostgresServerTest, TwoServersWithClientsAlternatingActAsOne) {
    auto second = makeServer(dataDir, "second.log");
    second->setEnvironment("DATABASE_POOL", "2");  // fewer connections than threads: they wait their turn
    second->start();
    const std::vector<int> ports = {port(), second->port()};

    ApiClient anna(ports[0]);
    ASSERT_EQ(anna.registerAs("Anna", kPassword).status, 201);
    ApiClient elsewhere(ports[1]);
    elsewhere.cookie = anna.cookie;
    EXPECT_EQ(elsewhere.call("GET", "/api/auth/session").parsed()["username"], "Anna");

    const int threads = 6;
    const int posts = 30;
    std::atomic<int> refused{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            std::vector<ApiClient> clients;
            for (int port : ports) {
                clients.emplace_back(port, true);
                clients.back().cookie = anna.cookie;
            }
            for (int i = 0; i < posts; ++i) {
                const json changes = {{"lesson", 1 + (i % 3)}, {"correct", (i + t) % 2 == 0}};
                if (clients[static_cast<std::size_t>(i + t) % 2].postResult(result(changes)).status != 201) ++refused;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(refused, 0);
    for (int port : ports) {
        ApiClient reader(port);
        reader.cookie = anna.cookie;
        EXPECT_EQ(exercisesStored(reader.summary()), threads * posts);
        EXPECT_EQ(exercisesCharted(reader), threads * posts);
    }

    ASSERT_EQ(elsewhere.call("POST", "/api/auth/logout", json::object()).status, 200);
    EXPECT_EQ(anna.call("GET", "/api/auth/session").parsed()["loggedIn"], false);
    EXPECT_TRUE(second->running()) << second->log();
    second->stop();
}

// One server is killed during a burst of posts spread over two: every post either server
// acknowledged is stored. The unacknowledged ones are sent again to the survivor, as the
// interface does, and each is then stored exactly once.
TEST_F(PostgresServerTest, KillingAServerMidBurstLosesNoAcknowledgedPost) {
    auto second = makeServer(dataDir, "second.log");
    second->start();
    const std::string cookie = signedIn("Anna").cookie;
    std::mutex mutex;
    std::vector<std::string> unacknowledged;
    std::atomic<int> acknowledged{0};
    const int perThread = 120;

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            ApiClient toFirst(port(), t % 2 == 0);
            ApiClient toSecond(second->port(), t % 2 == 0);
            toFirst.cookie = toSecond.cookie = cookie;
            for (int i = 0; i < perThread; ++i) {
                const std::string id = newClientId();
                ApiClient& client = (i + t) % 2 == 0 ? toFirst : toSecond;
                bool ok = false;
                try {
                    ok = client.postResult(result({{"id", id}, {"lesson", t + 1}})).status == 201;
                } catch (const std::exception&) {}  // the killed server
                if (ok) {
                    ++acknowledged;
                } else {
                    std::lock_guard lock(mutex);
                    unacknowledged.push_back(id);
                }
            }
        });
    }
    while (acknowledged < 150) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server->crash();
    for (auto& writer : writers) writer.join();
    EXPECT_FALSE(unacknowledged.empty()) << "the kill came after the burst";

    ApiClient survivor(second->port());
    survivor.cookie = cookie;
    for (const std::string& id : unacknowledged) {
        ASSERT_EQ(survivor.postResult(result({{"id", id}})).status, 201);
    }
    EXPECT_EQ(exercisesStored(survivor.summary()), 4 * perThread);
    EXPECT_EQ(exercisesCharted(survivor), 4 * perThread);

    // The killed server comes back to the same data.
    server->start(port());
    ApiClient back(port());
    back.cookie = cookie;
    EXPECT_EQ(exercisesStored(back.summary()), 4 * perThread);
    EXPECT_TRUE(second->running()) << second->log();
    second->stop();
}

// The database stops under load and starts again: meanwhile every request that needs it is
// refused with 503 and a JSON error, said once in the log; the server stays up, serves the
// interface, and takes posts again by itself once the database is back. Sent again under their
// ids, the posts it did not acknowledge are then each stored once. The password in DATABASE_URL
// is never logged.
TEST_F(PostgresServerTest, ADatabaseThatStopsAndStartsIsRefusedMeanwhileAndThenServed) {
    PostgresCluster cluster;
    const std::string password = "pw-never-logged-71c3";
    auto hosted = makeServer(dataDir, "hosted.log");
    hosted->setEnvironment("DATABASE_URL", cluster.url() + "&password=" + password);
    hosted->start();
    ApiClient anna(hosted->port(), true);
    ASSERT_EQ(anna.registerAs("Anna", kPassword).status, 201);

    std::mutex mutex;
    std::vector<std::string> unacknowledged;
    std::vector<int> refusals;
    std::set<std::string> errors;
    std::atomic<int> acknowledged{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            ApiClient client(hosted->port(), true);
            client.cookie = anna.cookie;
            while (!done) {
                const std::string id = newClientId();
                Reply reply;
                try {
                    reply = client.postResult(result({{"id", id}}));
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the exchange failed: " << e.what();
                    return;
                }
                if (reply.status == 201) {
                    ++acknowledged;
                    continue;
                }
                std::lock_guard lock(mutex);
                unacknowledged.push_back(id);
                refusals.push_back(reply.status);
                errors.insert(reply.error());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    while (acknowledged < 30) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cluster.stop();
    const int atStop = acknowledged;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    {
        Reply page = anna.callText("GET", "/", "");
        EXPECT_EQ(page.status, 200) << "the interface is served without the database";
        Reply session = anna.call("GET", "/api/auth/session");
        EXPECT_EQ(session.status, 503);
        EXPECT_EQ(session.error(), "The database cannot be reached. Try again in a moment.");
    }
    EXPECT_LE(acknowledged - atStop, 3) << "posts acknowledged while the database was down";
    cluster.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const int atStart = acknowledged;
    while (acknowledged < atStart + 30 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
    for (auto& writer : writers) writer.join();
    EXPECT_GE(acknowledged, atStart + 30) << "no recovery without a restart";

    ASSERT_FALSE(refusals.empty());
    for (int status : refusals) EXPECT_EQ(status, 503);
    for (const std::string& error : errors) {
        EXPECT_TRUE(error == "The database cannot be reached. Try again in a moment." ||
                    error == "The database stopped answering before it confirmed the change. Try again in a moment.")
            << error;
    }
    for (const std::string& id : unacknowledged) ASSERT_EQ(anna.postResult(result({{"id", id}})).status, 201);
    EXPECT_EQ(exercisesStored(anna.summary()), acknowledged + static_cast<long long>(unacknowledged.size()));

    // The end of the outage is told once, after a quiet second of service.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(anna.call("GET", "/api/auth/session").status, 200);
    const std::string log = hosted->log();
    EXPECT_EQ(occurrences(log, " error database: "), 1) << log;
    EXPECT_EQ(occurrences(log, " info database: back, requests are served again ("), 1) << log;
    EXPECT_LT(log.find(" error database: "), log.find(" info database: back")) << log;
    EXPECT_EQ(log.find(password), std::string::npos) << log;
    EXPECT_TRUE(hosted->running()) << log;
    hosted->stop();
}

// `text` percent-encoded for a URL's user name or password.
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// The value of `name=` in a URL's query, up to the next &.
std::string queryValue(const std::string& url, const std::string& name) {
    const auto at = url.find(name + "=");
    if (at == std::string::npos) return "";
    const auto from = at + name.size() + 1;
    return url.substr(from, url.find('&', from) - from);
}

// Whatever form the password takes in DATABASE_URL (a URL with it encoded, a ? left raw, a query
// parameter, libpq's key=value pairs), the log never shows it: not in the "listening on" line, not
// when the database cannot be reached, not when the address cannot be read.
TEST_F(PostgresServerTest, TheDatabasePasswordIsNeverLogged) {
    const std::string mark = "Q7zx";  // in every password below
    const std::string password = "se?cr/et@" + mark + "%41";
    // The test cluster takes any password (trust): its socket folder and this test's schema.
    const std::string socket = queryValue(*databaseUrl, "host");
    const std::string options = queryValue(*databaseUrl, "options");
    const std::string schemaOption = "-csearch_path=" + options.substr(options.find("%3D") + 3);
    struct Case {
        const char* form;
        std::string reachable;    // starts and logs its "listening on" line
        std::string unreachable;  // a database on a port nobody listens on
    };
    const Case cases[] = {
        {"URL, password encoded",
         "postgresql://postgres:" + percentEncoded(password) + "@/pimlow?host=" + socket + "&options=" + options,
         "postgresql://pimlow:" + percentEncoded(password) + "@127.0.0.1:1/pimlow"},
        {"URL, a ? left raw", "postgresql://postgres:se?cr" + mark + "@/pimlow?host=" + socket + "&options=" + options,
         "postgresql://pimlow:se?cr" + mark + "@127.0.0.1:1/pimlow"},
        {"URL, password as a parameter",
         "postgresql:///pimlow?host=" + socket + "&user=postgres&password=" + percentEncoded(password) +
             "&options=" + options,
         "postgresql://pimlow@127.0.0.1:1/pimlow?password=" + percentEncoded(password)},
        {"key=value pairs",
         "host=" + socket + " dbname=pimlow user=postgres password='" + password + "' options='" + schemaOption + "'",
         "host=127.0.0.1 port=1 dbname=pimlow user=pimlow password='" + password + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto hosted = makeServer(dataDir, "hosted.log");
        hosted->setEnvironment("DATABASE_URL", c.reachable);
        hosted->start();
        hosted->stop();
        auto lost = makeServer(dataDir, "lost.log");
        lost->setEnvironment("DATABASE_URL", c.unreachable);
        EXPECT_THROW(lost->start(), std::runtime_error);
        const std::string listening = hosted->log();
        EXPECT_NE(listening.find("listening on http://127.0.0.1:"), std::string::npos) << listening;
        EXPECT_NE(listening.find("password=***"), std::string::npos) << listening;
        EXPECT_NE(lost->log().find("cannot open the database PostgreSQL host=127.0.0.1 port=1 dbname=pimlow "
                                   "user=pimlow password=***: "),
                  std::string::npos)
            << lost->log();
        for (const std::string& log : {listening, lost->log()}) EXPECT_EQ(log.find(mark), std::string::npos) << log;
        fs::remove(root->path() / "hosted.log");
        fs::remove(root->path() / "lost.log");
    }
    // An @ or / left raw in the password makes libpq read part of it as the host or the database.
    for (const std::string& url : {"postgresql://pimlow:se/cr" + mark + "@127.0.0.1:1/pimlow",
                                   "postgresql://pimlow:se@cr" + mark + "@127.0.0.1:1/pimlow"}) {
        SCOPED_TRACE(url);
        auto unread = makeServer(dataDir, "unread.log");
        unread->setEnvironment("DATABASE_URL", url);
        EXPECT_THROW(unread->start(), std::runtime_error);
        EXPECT_NE(unread->log().find("percent-encode @, /, ? and %"), std::string::npos) << unread->log();
        EXPECT_EQ(unread->log().find(mark), std::string::npos) << unread->log();
    }
}

// A database this version cannot read is refused, and left as it was.
TEST_F(PostgresServerTest, ADatabaseOfANewerVersionOrAnotherProgramIsRefused) {
    const int samePort = port();
    server->stop();
    struct Case {
        const char* change;
        const char* says;
    };
    const Case cases[] = {
        {"UPDATE pimlow_schema SET version = 99", "written by a newer version of Pimlow (data version 99"},
        {"DROP TABLE pimlow_schema", "not a Pimlow database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        execSql(c.change);
        auto refused = makeServer(dataDir, "refused.log");
        EXPECT_THROW(refused->start(samePort), std::runtime_error);
        EXPECT_NE(refused->log().find(c.says), std::string::npos) << refused->log();
    }
    EXPECT_EQ(querySql("SELECT count(*) FROM users"), "0") << "the data was left alone";
    EXPECT_EQ(querySql("SELECT to_regclass('pimlow_schema') IS NULL"), "t");
    server.reset();
}

}  // namespace
}  // namespace pimlow::test

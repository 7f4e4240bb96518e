// Nothing acknowledged is lost or hidden: between connections, between two servers on the same data,
// and across a crash.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

int exercisesStored(const json& summary) {
    int total = 0;
    for (const auto& entry : summary["summaryByMode"]) total += entry["exercises"].get<int>();
    return total;
}

// Each kept-alive connection is served by one worker with its own database connection. A worker
// that has just logged someone in, or read a long lesson history, must still see what the others
// wrote since, and still be able to write.
TEST_F(ServerTest, EachConnectionSeesTheOthersWrites) {
    ApiClient b = signedIn("Anna", true);
    ApiClient a(port(), true);
    ASSERT_EQ(a.logIn("Anna", kPassword).status, 200);
    ASSERT_EQ(b.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(a.summary()), 1);
    EXPECT_EQ(a.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(b.summary()), 2);

    // More than a mastery window of one lesson, read by one worker while the other keeps writing.
    ApiClient c(port(), true);
    c.cookie = b.cookie;
    ApiClient d(port(), true);
    d.cookie = b.cookie;
    for (int i = 0; i < 25; ++i) ASSERT_EQ(c.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(d.summary()), 27);
    ASSERT_EQ(c.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(d.summary()), 28);
    EXPECT_EQ(d.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(c.summary()), 29);
}

// A port in use belongs to its server: a second one must fail to start rather than share it.
TEST_F(ServerTest, ASecondServerCannotTakeAPortInUse) {
    auto second = makeServer(dataDir, "second.log");
    second->start(port());
    for (int i = 0; i < 200 && second->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second->running());
    EXPECT_NE(second->log().find("cannot listen"), std::string::npos) << second->log();
}

// Two application windows run two servers on one DATA_DIR.
TEST_F(ServerTest, TwoServersOnTheSameDataBothWork) {
    auto second = makeServer(dataDir, "second.log");
    second->start();

    ApiClient one = signedIn("Anna", true);
    ApiClient two(second->port(), true);
    ASSERT_EQ(two.logIn("anna", kPassword).status, 200);
    // The same secret: a session opened by one server holds on the other.
    ApiClient shared(second->port());
    shared.cookie = one.cookie;
    EXPECT_EQ(shared.call("GET", "/api/auth/session").parsed()["username"], "Anna");

    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(one.postResult(result()).status, 201);
        ASSERT_EQ(two.postResult(result()).status, 201);
        EXPECT_EQ(exercisesStored(one.summary()), 2 * i + 2);
        EXPECT_EQ(exercisesStored(two.summary()), 2 * i + 2);
    }
    const json settings = {
        {"defaultLevel", 3}, {"iterationsPerLevel", 30}, {"responseTimeSeconds", 60}, {"noteNomenclature", "anglo"}};
    ASSERT_EQ(two.call("PUT", "/api/settings", settings).status / 100, 2);
    EXPECT_EQ(one.call("GET", "/api/settings").parsed(), settings);

    // Both at once, from several connections each.
    std::atomic<int> refused{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            ApiClient client(t % 2 == 0 ? port() : second->port(), true);
            client.cookie = one.cookie;
            for (int i = 0; i < 40; ++i) {
                if (client.postResult(result()).status != 201) ++refused;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(exercisesStored(one.summary()), 10 + 160);
    EXPECT_EQ(exercisesStored(two.summary()), 10 + 160);

    // A name taken through one server is taken for the other.
    EXPECT_EQ(ApiClient(second->port()).registerAs("ANNA", kPassword).status, 409);
    EXPECT_TRUE(second->running()) << second->log();
    second->stop();
}

// Another program may read the file while the server runs (sqlite3, a backup): when it closes it,
// it must see the server's connections still there, and leave their write-ahead log in place.
TEST_F(SqliteServerTest, AnotherProgramClosingTheFileLosesNothing) {
    const std::string cookie = signedIn("Anna").cookie;
    // Every worker of the pool opens its connection.
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&] {
            ApiClient client(port(), true);
            client.cookie = cookie;
            for (int i = 0; i < 10; ++i) EXPECT_EQ(client.postResult(result()).status, 201);
        });
    }
    for (auto& client : clients) client.join();
    const std::string file = (dataDir / "pimlow.sqlite3").string();
    auto storedRows = [&] {
        SQLite::Database db(file, SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10'000);
        return db.execAndGet("SELECT count(*) FROM results").getInt();
    };
    EXPECT_EQ(storedRows(), 80);

    ApiClient client(port(), true);
    client.cookie = cookie;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(client.postResult(result()).status, 201);
    EXPECT_EQ(storedRows(), 100);
    EXPECT_EQ(exercisesStored(client.summary()), 100);
    server->stop();
    EXPECT_EQ(storedRows(), 100);
    server->start();
}

TEST_F(SqliteServerTest, CrashMidBurstLosesNoAcknowledgedPost) {
    const std::string cookie = signedIn("Anna").cookie;
    std::atomic<int> acknowledged{0};
    std::atomic<int> attempted{0};
    std::mutex mutex;
    std::condition_variable enough;
    const int killAfter = 150;

    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&, t] {
            ApiClient client(port(), t != 0);  // both new and kept-alive connections
            client.cookie = cookie;
            for (;;) {
                ++attempted;
                try {
                    if (client.postResult(result({{"lesson", t + 1}})).status / 100 != 2) return;
                } catch (const std::exception&) {
                    return;  // the server is gone
                }
                if (++acknowledged >= killAfter) {
                    std::lock_guard lock(mutex);
                    enough.notify_one();
                }
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        enough.wait(lock, [&] { return acknowledged >= killAfter; });
    }
    server->crash();
    for (auto& writer : writers) writer.join();

    server->start(port());
    ApiClient client(port());
    client.cookie = cookie;
    const int stored = exercisesStored(client.summary());
    EXPECT_GE(stored, acknowledged.load());
    EXPECT_LE(stored, attempted.load());
    // The data is whole after the crash, and the server takes more.
    EXPECT_EQ(client.postResult(result()).status, 201);
    EXPECT_EQ(exercisesStored(client.summary()), stored + 1);
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A damaged file says so, in words the user can act on, and says it once in the log.
TEST_F(SqliteServerTest, ADamagedDatabaseSaysSo) {
    ApiClient client = signedIn("Anna");
    for (int i = 0; i < 5; ++i) ASSERT_EQ(client.postResult(result()).status, 201);
    server->stop();

    // Garbage over the results table's first page; the accounts and sessions stay readable.
    const fs::path file = dataDir / "pimlow.sqlite3";
    std::int64_t offset = 0;
    std::size_t pageSize = 0;
    {
        SQLite::Database db(file.string());
        pageSize = static_cast<std::size_t>(db.execAndGet("PRAGMA page_size").getInt());
        offset = (db.execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'results'").getInt64() - 1) *
                 static_cast<std::int64_t>(pageSize);
    }
    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(offset);
        const std::string garbage(pageSize, '\xa5');
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        ASSERT_TRUE(out.good());
    }
    server->start(port());

    const std::string damaged = "The database file is damaged.";
    for (int i = 0; i < 3; ++i) {
        Reply reply = client.call("GET", "/api/results");
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.error(), damaged);
        EXPECT_EQ(client.postResult(result()).error(), damaged);
    }
    EXPECT_EQ(occurrences(server->log(), damaged), 1) << server->log();
    EXPECT_EQ(client.call("GET", "/api/auth/session").parsed()["username"], "Anna");
}

// A full disk says so, and what was saved before stays readable.
TEST_F(SqliteServerTest, AFullDiskSaysSo) {
    // The data directory on a small file system of its own, in a mount namespace of the server's own.
    const fs::path small = root->path() / "small";
    fs::create_directories(small);
    const std::vector<std::string> launcher = {"/usr/bin/unshare",
                                               "--mount",
                                               "--map-root-user",
                                               "--propagation",
                                               "private",
                                               "/bin/sh",
                                               "-c",
                                               "mount -t tmpfs -o size=768k tmpfs \"$DATA_DIR\" && exec \"$0\""};
    const std::string probe =
        "/usr/bin/unshare --mount --map-root-user --propagation private /bin/sh -c "
        "'mount -t tmpfs -o size=768k tmpfs \"" +
        small.string() + "\"' 2>/dev/null";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no mount namespace for a small file system here";
    auto full = makeServer(small, "full.log");
    full->setLauncher(launcher);
    full->start();

    ApiClient client(full->port(), true);
    ASSERT_EQ(client.registerAs("Anna", kPassword).status, 201);
    Reply reply;
    int saved = 0;
    for (; saved < 5000; ++saved) {
        reply = client.postResult(result());
        if (reply.status != 201) break;
    }
    ASSERT_GT(saved, 0);
    const std::string diskFull = "The disk is full, so nothing was saved. Free some space and try again.";
    EXPECT_EQ(reply.status, 507) << reply.body;
    EXPECT_EQ(reply.error(), diskFull);
    EXPECT_EQ(client.postResult(result()).error(), diskFull);
    EXPECT_EQ(exercisesStored(client.summary()), saved);
    EXPECT_EQ(occurrences(full->log(), diskFull), 1) << full->log();
    EXPECT_TRUE(full->running());
    full->stop();
}

}  // namespace
}  // namespace pimlow::test

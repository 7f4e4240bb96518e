// Nothing acknowledged is lost or hidden: between connections, between two servers on the same data,
// and across a crash.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

TEST_F(ServerTest, CrashMidBurstLosesNoAcknowledgedPost) {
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

}  // namespace
}  // namespace pimlow::test

// Another program holds the database: on PostgreSQL a table lock held by another connection, on SQLite
// the file's write lock held as the sqlite3 shell or a backup tool would hold it. Requests that need
// the database are answered 503 within the documented wait (10 s), and what needs no database (a
// signed-out session, the interface's files) is answered at once meanwhile, never queued behind them.
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using Clock = std::chrono::steady_clock;

// The documented wait, and what a loaded machine may add to it.
constexpr auto kWait = std::chrono::seconds(10);
constexpr auto kMargin = std::chrono::seconds(2);
constexpr auto kAtOnce = std::chrono::seconds(2);

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Holds the results table (PostgreSQL) or the whole file (SQLite) until released.
class DatabaseHold {
public:
    virtual ~DatabaseHold() = default;
};

class PostgresTableLock : public DatabaseHold {
public:
    explicit PostgresTableLock(const std::string& url) : connection_(url), tx_(connection_) {
        tx_.exec("LOCK TABLE results IN ACCESS EXCLUSIVE MODE");
    }

private:
    pqxx::connection connection_;
    pqxx::work tx_;
};

class SqliteWriteLock : public DatabaseHold {
public:
    explicit SqliteWriteLock(const fs::path& file) : db_(file.string(), SQLite::OPEN_READWRITE) {
        db_.exec("BEGIN IMMEDIATE");
    }
    ~SqliteWriteLock() override { db_.exec("ROLLBACK"); }

private:
    SQLite::Database db_;
};

struct Answer {
    int status = 0;  // 0: the exchange failed
    std::string error;
    long long ms = 0;
    std::string code;  // the catalogue's text the interface shows for it
};

TEST_F(ServerTest, AStalledDatabaseIsAnsweredWithinTheWaitAndHoldsUpNothingElse) {
    if (!onSqlite()) {
        // Fewer connections than the requests below, as a small hosted set-up has.
        server->setEnvironment("DATABASE_POOL", "2");
        server->stop();
        server->start(port());
    }
    const std::string cookie = signedIn("Anna").cookie;
    std::unique_ptr<DatabaseHold> hold;
    if (onSqlite()) {
        hold = std::make_unique<SqliteWriteLock>(dataDir / "pimlow.sqlite3");
    } else {
        hold = std::make_unique<PostgresTableLock>(*databaseUrl);
    }

    const auto start = Clock::now();
    std::vector<Answer> posts(6);  // more than the store has threads or connections
    std::vector<std::thread> posting;
    for (auto& answer : posts) {
        posting.emplace_back([&, cookie] {
            ApiClient client(port());
            client.cookie = cookie;
            try {
                const Reply reply = client.postResult(result());
                answer = {reply.status, reply.error(), msSince(start), reply.code()};
            } catch (const std::exception& e) {
                answer = {0, e.what(), msSince(start), ""};
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ApiClient stranger(port());
    auto timed = [&](const std::string& path) {
        const auto asked = Clock::now();
        try {
            const Reply reply = stranger.callText("GET", path, "");
            return Answer{reply.status, reply.body, msSince(asked), ""};
        } catch (const std::exception& e) {
            return Answer{0, e.what(), msSince(asked), ""};
        }
    };
    const Answer session = timed("/api/auth/session");
    const Answer page = timed("/");
    for (auto& thread : posting) thread.join();

    long long slowestPost = 0;
    for (const Answer& post : posts) slowestPost = std::max(slowestPost, post.ms);
    RecordProperty("signedOutSessionMs", static_cast<int>(session.ms));
    RecordProperty("pageMs", static_cast<int>(page.ms));
    RecordProperty("slowestPostMs", static_cast<int>(slowestPost));
    EXPECT_EQ(session.status, 200) << session.error;
    EXPECT_EQ(session.error, R"({"loggedIn":false})");
    EXPECT_LT(session.ms, std::chrono::milliseconds(kAtOnce).count()) << "a signed-out session waited";
    EXPECT_EQ(page.status, 200);
    EXPECT_LT(page.ms, std::chrono::milliseconds(kAtOnce).count()) << "the interface's page waited";
    for (const Answer& post : posts) {
        EXPECT_EQ(post.status, 503) << post.error;
        EXPECT_EQ(post.error, "The database is busy. Try again in a moment.");
        EXPECT_EQ(post.code, "serverErrorDatabaseBusy");
        EXPECT_LE(post.ms, std::chrono::milliseconds(kWait + kMargin).count()) << "answered after " << post.ms << " ms";
    }

    hold.reset();
    ApiClient anna(port());
    anna.cookie = cookie;
    EXPECT_EQ(anna.postResult(result()).status, 201) << "served again once the database is free";
}

}  // namespace
}  // namespace pimlow::test

// The data folder holds password hashes, token hashes and training history: it is the user's alone.
// And the database file there must be Pimlow's, of a version this server reads.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "harness.h"

namespace pimlow::test {
namespace {

mode_t permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void expectPrivate(const fs::path& dir) {
    EXPECT_EQ(permissions(dir), 0700u) << dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(entry.is_regular_file());
        EXPECT_EQ(permissions(entry.path()), 0600u);
        ++files;
    }
    EXPECT_EQ(files, 3) << "the database, its WAL and its shared memory";
}

TEST_F(SqliteServerTest, DataIsPrivateWhateverTheUmask) {
    const fs::path dir = root->path() / "fresh" / "data";
    auto fresh = makeServer(dir, "fresh.log");
    const mode_t previous = ::umask(022);
    fresh->start();
    ::umask(previous);
    ApiClient client(fresh->port());
    ASSERT_EQ(client.registerAs("Anna", kPassword).status, 201);
    ASSERT_EQ(client.postResult(result()).status, 201);
    expectPrivate(dir);
    fresh->stop();

    // A folder left open by an older version is closed at the next start.
    fs::permissions(dir, fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(dir)) fs::permissions(entry.path(), fs::perms(0644));
    ::umask(022);
    fresh->start();
    ::umask(previous);
    ApiClient again(fresh->port());
    ASSERT_EQ(again.logIn("Anna", kPassword).status, 200);
    ASSERT_EQ(again.postResult(result()).status, 201);
    expectPrivate(dir);
    fresh->stop();
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// An SQLite file of another program, in the rollback journal mode that Pimlow's WAL would replace.
void anotherProgramsDatabase(const fs::path& file, int applicationId) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    db.exec("INSERT INTO notes (text) VALUES ('buy milk')");
    db.exec("PRAGMA application_id = " + std::to_string(applicationId));
}

// A file that is not Pimlow's database, or that a newer Pimlow wrote, stops the server at start
// with a message that says which, and is left byte for byte as it was: no journal mode, no
// tables, no permissions changed.
TEST_F(SqliteServerTest, AFileThatIsNotOursIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* logMentions;
    };
    const Case cases[] = {
        {"a text file", [](const fs::path& f) { writeBytes(f, "Dear diary, today I practised scales.\n"); },
         "not an SQLite file"},
        {"a few bytes", [](const fs::path& f) { writeBytes(f, "SQLite"); }, "not an SQLite file"},
        {"another program's database", [](const fs::path& f) { anotherProgramsDatabase(f, 0); }, "another program"},
        {"another program's marked database", [](const fs::path& f) { anotherProgramsDatabase(f, 0x4d6f7a21); },
         "another program"},
        {"one that a newer Pimlow wrote",
         [this](const fs::path& f) {
             auto made = makeServer(f.parent_path(), "made by a newer Pimlow.log");
             made->start();
             ASSERT_EQ(ApiClient(made->port()).registerAs("Anna", kPassword).status, 201);
             made->stop();
             SQLite::Database(f.string(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 99");
         },
         "newer version of Pimlow (data version 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root->path() / (std::string("case ") + c.name);
        fs::create_directories(dir);
        const fs::path file = dir / "pimlow.sqlite3";
        c.make(file);
        fs::permissions(file, fs::perms(0644));
        const std::string before = bytesOf(file);
        const auto namesBefore = namesIn(dir);

        auto refused = makeServer(dir, std::string(c.name) + ".log");
        EXPECT_THROW(refused->start(), std::runtime_error);
        EXPECT_FALSE(refused->running());
        const std::string log = refused->log();
        EXPECT_NE(log.find(c.logMentions), std::string::npos) << log;
        EXPECT_NE(log.find("left untouched"), std::string::npos) << log;
        EXPECT_TRUE(bytesOf(file) == before) << "the file was changed";
        EXPECT_EQ(namesIn(dir), namesBefore);
        EXPECT_EQ(permissions(file), 0644u);
    }
}

// An empty file, or an SQLite file with nothing in it, is taken as a new database.
TEST_F(SqliteServerTest, AnEmptyFileBecomesANewDatabase) {
    const std::function<void(const fs::path&)> empties[] = {
        [](const fs::path& f) { writeBytes(f, ""); },
        [](const fs::path& f) {
            SQLite::Database db(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE scratch (x); DROP TABLE scratch");
        },
    };
    int n = 0;
    for (const auto& make : empties) {
        const fs::path dir = root->path() / ("empty " + std::to_string(++n));
        fs::create_directories(dir);
        make(dir / "pimlow.sqlite3");
        auto fresh = makeServer(dir, "empty.log");
        fresh->start();
        ApiClient client(fresh->port());
        EXPECT_EQ(client.registerAs("Anna", kPassword).status, 201);
        EXPECT_EQ(client.postResult(result()).status, 201);
        fresh->stop();
    }
}

}  // namespace
}  // namespace pimlow::test

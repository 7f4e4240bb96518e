#include "store/sqlite/sqlite_store_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pimlow::server {
namespace {

namespace fs = std::filesystem;

class TwoDatabases : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pimlow-store-pool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Each pool owns its connections: a second pool on another file, used from the same thread, must
// reach its own file and never the first pool's.
TEST_F(TwoDatabases, EachPoolReachesItsOwnFile) {
    SqliteStorePool first(SqliteStore::fileIn(dir / "first"));
    SqliteStorePool second(SqliteStore::fileIn(dir / "second"));
    SqliteStore& store = first.forThisThread();
    store.transaction(Access::Write, [&] { store.createUser("anna", "anna", "anna", "hash", 0); });
    EXPECT_TRUE(first.forThisThread().nameClash("anna", "anna") == NameClash::Taken);
    EXPECT_FALSE(second.forThisThread().nameClash("anna", "anna") == NameClash::Taken);
    EXPECT_NE(&first.forThisThread(), &second.forThisThread());
}

// Closing the pool closes its connections: the last one checkpoints and removes the WAL.
TEST_F(TwoDatabases, ClosingThePoolLeavesNoWal) {
    const fs::path file = SqliteStore::fileIn(dir / "data");
    {
        SqliteStorePool pool(file);
        SqliteStore& store = pool.forThisThread();
        store.transaction(Access::Write, [&] { store.createUser("anna", "anna", "anna", "hash", 0); });
        EXPECT_TRUE(fs::exists(fs::path(file.string() + "-wal")));
    }
    EXPECT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
    EXPECT_TRUE(SqliteStorePool(file).forThisThread().nameClash("anna", "anna") == NameClash::Taken);
}

}  // namespace
}  // namespace pimlow::server

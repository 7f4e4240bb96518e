// The data folder holds password hashes, token hashes and training history: it is the user's alone.
#include <sys/stat.h>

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

TEST_F(ServerTest, DataIsPrivateWhateverTheUmask) {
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

}  // namespace
}  // namespace pimlow::test

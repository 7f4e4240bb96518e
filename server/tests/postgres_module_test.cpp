// The PostgreSQL store is a module beside the server, loaded only when DATABASE_URL asks for it: the
// desktop's server maps nothing of PostgreSQL's libraries, and a module that is missing, broken or not
// Pimlow's stops a hosted start, saying so.
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace pimlow::test {
namespace {

std::string mapsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The file of a library mapped into this test program, for a shared object that is not the module.
std::string mappedLibrary(const std::string& name) {
    std::istringstream lines(mapsOf(::getpid()));
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find('/');
        if (at != std::string::npos && line.find(name, at) != std::string::npos) return line.substr(at);
    }
    return "";
}

TEST_F(SqliteServerTest, TheDesktopServerMapsNothingOfPostgresql) {
    ApiClient anna = signedIn("Anna");
    ASSERT_EQ(anna.postResult(result()).status, 201);
    const std::string maps = mapsOf(server->pid());
    // The module, libpqxx and libpq, and what libpq alone brings in: TLS, Kerberos, LDAP, SASL.
    for (const char* library : {"pimlow-postgres-store", "libpqxx", "libpq.so", "libssl", "libcrypto", "libgnutls",
                                "libgssapi", "libkrb5", "libldap", "libsasl2"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped:\n" << maps;
    }
}

TEST_F(PostgresServerTest, TheHostedServerLoadsTheModuleBesideIt) {
    const std::string maps = mapsOf(server->pid());
    const std::string module =
        (fs::path(serverProgram()).parent_path() / "modules" / "pimlow-postgres-store.so").string();
    EXPECT_NE(maps.find(fs::weakly_canonical(module).string()), std::string::npos) << maps;
    EXPECT_NE(maps.find("libpq.so"), std::string::npos) << maps;
}

TEST(PostgresModule, AMissingBrokenOrForeignModuleStopsTheStart) {
    TempDir dir;
    const DistFiles dist = DistFiles::createIn(dir.path());
    // A copy of the server in a folder of its own, where it looks for its module.
    const fs::path program = dir.path() / "bin" / "pimlow-server";
    fs::create_directories(program.parent_path());
    fs::copy_file(serverProgram(), program);
    const fs::path module = program.parent_path() / "modules" / "pimlow-postgres-store.so";
    fs::create_directories(module.parent_path());
    const std::string sqlite = mappedLibrary("libsqlite3");
    ASSERT_FALSE(sqlite.empty());

    struct Case {
        const char* name;
        std::string moduleFrom;  // "" for none; else a file to put in the module's place
        const char* says;
    };
    const fs::path garbage = dir.path() / "garbage.so";
    std::ofstream(garbage) << "not a shared object";
    const Case cases[] = {
        {"no module", "", "cannot be loaded"},
        {"a broken module", garbage.string(), "cannot be loaded"},
        {"another shared object", sqlite, "is not Pimlow's PostgreSQL store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(module);
        if (!c.moduleFrom.empty()) fs::copy_file(c.moduleFrom, module);
        ServerProcess hosted(dir.path() / "data", dist.dir, dir.path() / (std::string(c.name) + ".log"), "secret");
        hosted.setEnvironment("DATABASE_URL", "postgresql://pimlow:pw-Q7zx@127.0.0.1:1/pimlow");
        hosted.setEnvironment("PIMLOW_COPY", program.string());
        hosted.setLauncher({"/bin/sh", "-c", "exec \"$PIMLOW_COPY\""});
        EXPECT_THROW(hosted.start(), std::runtime_error);
        const std::string log = hosted.log();
        EXPECT_NE(log.find("DATABASE_URL is set, but the PostgreSQL store " + module.string()), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        EXPECT_EQ(log.find("pw-Q7zx"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace pimlow::test

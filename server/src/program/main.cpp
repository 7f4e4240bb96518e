// pimlow-server: the local HTTP server of the Pimlow desktop application.
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "api/api.h"
#include "api/crypto.h"
#include "http/http_server.h"
#include "program/config.h"
#include "store/sqlite/sqlite_store.h"
#include "store/sqlite/sqlite_store_pool.h"
#include "store/store_pool.h"

namespace {

constexpr auto kProxyStopGrace = std::chrono::seconds(5);

// The defaults it states are the ones configFromEnvironment() applies.
std::string usage() {
    const pimlow::server::Config defaults;
    return "Usage: pimlow-server [--help | --version]\n"
           "\n"
           "The local server of Pimlow: serves the interface and keeps accounts, settings and results.\n"
           "It is configured by its environment:\n"
           "  HOST            address to listen on (default " +
           defaults.host +
           ")\n"
           "  PORT            port to listen on (default " +
           std::to_string(defaults.port) +
           ")\n"
           "  DATA_DIR        directory of the database (default $XDG_DATA_HOME/net.drovik.pimlow)\n"
           "  DIST_DIR        the built interface (default: dist beside this program, or web/dist in the build tree)\n"
           "  SESSION_SECRET  key of the session-token hashes (default: the desktop shell's built-in secret)\n"
           "  BETTER_SQLITE3_BINDING  accepted and ignored: SQLite is built in\n"
           "  LISTEN_FDS, LISTEN_PID  a listening socket handed over on descriptor 3, the systemd way: with\n"
           "                  LISTEN_FDS=1 and LISTEN_PID this process, it is served instead of HOST and PORT\n"
           "  DATABASE_URL    postgresql://user:password@host/database (or libpq's key=value pairs): keep everything\n"
           "                  in PostgreSQL, shared by any number of servers, instead of the SQLite file in DATA_DIR\n"
           "  DATABASE_POOL   connections to PostgreSQL (default " +
           std::to_string(defaults.databasePool) +
           ", at most 100)\n"
           "  PUBLIC_ORIGIN   https://name[:port] a hosted server is reached at: the only host and origin it\n"
           "                  then answers, and its session cookie is Secure (default: loopback names only);\n"
           "                  it needs DATABASE_URL\n"
           "  TRUSTED_PROXIES addresses and networks of reverse proxies, separated by commas (127.0.0.1,\n"
           "                  10.0.0.0/8): a connection from one is counted as the client its X-Forwarded-For\n"
           "                  names (default: none; every client is the address it connects from)\n";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pimlow-server %s\n", PIMLOW_VERSION);
            return 0;
        }
        std::fprintf(stderr, "pimlow-server: unknown argument %s\n%s", argv[i], usage().c_str());
        return 2;
    }
    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
    // Each line as it happens: the journal (or the desktop shell's log) shows a request when it is
    // answered, and a killed server loses none of its last lines.
    spdlog::flush_on(spdlog::level::info);

    using namespace pimlow::server;
    auto [config, error] = configFromEnvironment(std::filesystem::weakly_canonical("/proc/self/exe"));
    if (!config) {
        spdlog::error("{}", error);
        return 2;
    }
    if (!initCrypto()) {
        spdlog::error("libsodium could not be initialised");
        return 1;
    }
    std::unique_ptr<StorePool> stores;
    std::string whereData;
    if (config->database) {
        const auto& [module, address] = *config->database;
        // What is logged of the address names everything but its password.
        whereData = "PostgreSQL " + address.shown;
        try {
            module->prepareDatabase(address);  // brings its schema up to date
        } catch (const std::exception& e) {
            spdlog::error("cannot open the database {}: {}", whereData, e.what());
            return 1;
        }
        stores = module->openPool(address, config->databasePool);
    } else {
        const auto databaseFile = SqliteStore::fileIn(config->dataDir);
        try {
            SqliteStore check(databaseFile);  // creates the file and brings its schema up to date
        } catch (const std::exception& e) {
            spdlog::error("cannot open the database {}: {}", databaseFile.string(), e.what());
            return 1;
        }
        whereData = config->dataDir.string();
        stores = std::make_unique<SqliteStorePool>(databaseFile);
    }

    Api api(*config, *stores);
    HttpServer server([&api](HttpRequest&& request) { return api.route(std::move(request)); }, stores->connections());
    // A hosted server sits behind a proxy that keeps connections open for its next requests: on stopping, the
    // proxy gets time to close them itself (the shipped nginx site closes idle ones after 2 s), so that none of
    // its requests crosses a close. The desktop's web view sends a request again on a fresh connection itself.
    if (config->publicOrigin) server.setStopGrace(kProxyStopGrace);
    const auto failure =
        config->inheritedSocket ? server.adopt(*config->inheritedSocket) : server.listen(config->host, config->port);
    const std::string host = urlHost(config->host);
    if (!failure.empty()) {
        spdlog::error("cannot listen on {}:{}: {}", host, config->port, failure);
        return 1;
    }
    spdlog::info("listening on http://{}:{}/ (data in {}, interface from {}{})", host, config->port, whereData,
                 config->distDir.string(), config->publicOrigin ? ", public at " + *config->publicOrigin : "");
    std::fflush(stdout);
    server.run();
    // The pool's connections close after the server's threads: the last one checkpoints the WAL away.
    spdlog::info("stopped");
    return 0;
}

// The launch environment: where the server listens, keeps its data and finds the interface.
#pragma once

#include <pimlow/session_secret.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "http/client_address.h"

#include "store/postgres/postgres_module.h"

namespace pimlow::server {

inline constexpr int kDefaultPort = 47100;

// The PostgreSQL store to keep the data in: its module, loaded, and the address it read.
struct PostgresDatabase {
    const PostgresModule* module;
    PostgresAddress address;
};

struct Config {
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::filesystem::path dataDir;
    std::filesystem::path distDir;
    // The shell passes its own; a server started alone uses the same default.
    std::string sessionSecret = pimlow::kDefaultSessionSecret;
    // A listening socket handed over by the starter (LISTEN_FDS); host and port are then its address.
    std::optional<int> inheritedSocket;
    // PostgreSQL instead of the SQLite file in dataDir (DATABASE_URL), with this many connections.
    std::optional<PostgresDatabase> database;
    int databasePool = 8;
    // The address a hosted server is reached at (PUBLIC_ORIGIN), e.g. "https://pimlow.example.org":
    // the only origin and host it then answers. Without it, only loopback names are answered. It needs
    // a database (DATABASE_URL): hosted instances share one.
    std::optional<std::string> publicOrigin;
    // Reverse proxies whose X-Forwarded-For names the client (TRUSTED_PROXIES); none by default, and
    // then every client is the connection's own address.
    std::vector<AddressRange> trustedProxies;
};

// "https://" + host [+ ":" + port], host in lower case, or none when `text` is not such an origin
// (a path, query, user or another scheme). One trailing "/" is allowed.
std::optional<std::string> httpsOrigin(const std::string& text);

// Reads HOST, PORT, DATA_DIR, DIST_DIR, SESSION_SECRET, DATABASE_URL, DATABASE_POOL, PUBLIC_ORIGIN and
// TRUSTED_PROXIES; `executable` locates the default interface files and the PostgreSQL module, which
// DATABASE_URL loads to read the address. A listening socket passed the systemd way (LISTEN_FDS=1 and
// LISTEN_PID this process, on descriptor 3) replaces HOST and PORT; one handed to another process is
// refused. Those variables are then removed, so that they cannot reach a child. Returns an error text
// for a value that cannot be used; it never quotes DATABASE_URL, which may carry a password.
struct ConfigResult {
    std::optional<Config> config;
    std::string error;
};
ConfigResult configFromEnvironment(const std::filesystem::path& executable);

// `host` as the host of a URL or of a Host header: an IPv6 address in brackets.
std::string urlHost(const std::string& host);

}  // namespace pimlow::server

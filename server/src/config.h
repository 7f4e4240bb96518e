// The launch environment: where the server listens, keeps its data and finds the interface.
#pragma once

#include <pimlow/session_secret.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pimlow::server {

inline constexpr int kDefaultPort = 47100;

struct Config {
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::filesystem::path dataDir;
    std::filesystem::path distDir;
    // The shell passes its own; a server started alone uses the same default.
    std::string sessionSecret = pimlow::kDefaultSessionSecret;
    // A listening socket handed over by the starter (LISTEN_FDS); host and port are then its address.
    std::optional<int> inheritedSocket;
};

// Reads HOST, PORT, DATA_DIR, DIST_DIR and SESSION_SECRET; `executable` locates the default
// interface files. A listening socket passed the systemd way (LISTEN_FDS=1 and LISTEN_PID this
// process, on descriptor 3) replaces HOST and PORT; those variables are then removed, so that they
// cannot reach a child. Returns an error text for a value that cannot be used.
struct ConfigResult {
    std::optional<Config> config;
    std::string error;
};
ConfigResult configFromEnvironment(const std::filesystem::path& executable);

}  // namespace pimlow::server

/*
 * Builds the server's Config from environment variables, keeping the defaults of Config for any
 * variable that is unset or empty. PORT must be a whole decimal number from 1 to 65535; otherwise
 * the result holds no config, only an error text. The data and interface directories come from
 * DATA_DIR and DIST_DIR, or else from defaults derived from XDG_DATA_HOME or HOME and from the
 * executable's location.
 */
#include "config.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace pimlow::server {
namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so "PORT=" keeps the default port instead of failing to
    // parse.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// Tried in turn: XDG_DATA_HOME, then HOME/.local/share, then the temporary directory. With only
// HOME=/home/u set, the result is /home/u/.local/share/net.drovik.pimlow.
std::filesystem::path defaultDataDir() {
    std::filesystem::path base;
    if (auto xdg = env("XDG_DATA_HOME")) {
        base = *xdg;
    } else if (auto home = env("HOME")) {
        base = std::filesystem::path(*home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "net.drovik.pimlow";
}

// Installed, "dist" lies beside the server; in the build tree the interface is built in web/dist.
std::filesystem::path defaultDistDir(const std::filesystem::path& executable) {
    auto dir = executable.parent_path();
    // The first candidate that is an existing directory wins, with its ".." parts resolved. When
    // none exists, dir/dist is returned unchecked.
    for (const auto& candidate :
         {dir / "dist", dir / ".." / "share" / "pimlow" / "dist", dir / ".." / ".." / "web" / "dist"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::weakly_canonical(candidate, ec);
    }
    return dir / "dist";
}

}  // namespace

ConfigResult configFromEnvironment(const std::filesystem::path& executable) {
    Config config;
    if (auto host = env("HOST")) config.host = *host;
    if (auto port = env("PORT")) {
        int value = 0;
        auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
        // from_chars must consume every character, so "80x", " 80" and "+80" are refused along
        // with 0 and 70000.
        if (ec != std::errc() || end != port->data() + port->size() || value < 1 || value > 65535) {
            return {std::nullopt, "PORT must be a number from 1 to 65535, not \"" + *port + "\""};
        }
        config.port = value;
    }
    config.dataDir = env("DATA_DIR") ? std::filesystem::path(*env("DATA_DIR")) : defaultDataDir();
    config.distDir = env("DIST_DIR") ? std::filesystem::path(*env("DIST_DIR")) : defaultDistDir(executable);
    if (auto secret = env("SESSION_SECRET")) config.sessionSecret = *secret;
    return {config, ""};
}

}  // namespace pimlow::server

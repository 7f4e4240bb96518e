/*
 * Builds a Config from environment variables, checking each value and returning an error text for
 * the first one that cannot be used. Unset or empty variables count as absent and leave the
 * defaults; the data and interface directories fall back to paths taken from the user's
 * environment and from the executable's location. DATABASE_URL loads the PostgreSQL module to read
 * its address, and a systemd-style inherited listening socket is checked last and replaces HOST
 * and PORT.
 */
#include "program/config.h"

#include "http/http_message.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace pimlow::server {
namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so HOST= keeps the default instead of giving an empty host.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path defaultDataDir() {
    std::filesystem::path base;
    // XDG_DATA_HOME first, then HOME/.local/share, then the system's temporary directory, each
    // with the same subdirectory appended.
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
    // Candidates are tried in order and the first existing directory is returned in canonical
    // form; when none exists, dir/dist is returned anyway.
    for (const auto& candidate :
         {dir / "dist", dir / ".." / "share" / "pimlow" / "dist", dir / ".." / ".." / "web" / "dist"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::weakly_canonical(candidate, ec);
    }
    return dir / "dist";
}

// The systemd convention (sd_listen_fds): the sockets start at descriptor 3 and are meant for the
// process that LISTEN_PID names, not for a child that inherited the variables.
constexpr int kFirstListenDescriptor = 3;

// Takes over the starter's listening socket, if there is one for this process. The starter binds the
// port itself and holds it from then on, so no other program can take it before this one listens.
std::string adoptListenDescriptor(Config& config) {
    // Read before the variables are removed, and the removal happens whatever follows.
    const auto count = env("LISTEN_FDS");
    const auto pid = env("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDNAMES");
    // No socket was handed over: HOST and PORT stay in force.
    if (!count || *count == "0") return "";
    // The socket was handed to another process (a wrapper that did not exec this one): serving
    // HOST and PORT instead would leave the starter's clients waiting on a port nobody accepts from.
    if (!pid || *pid != std::to_string(::getpid())) {
        return "LISTEN_FDS hands over a listening socket, but LISTEN_PID names " +
               (pid ? "process " + *pid : std::string("no process")) + ", not this one (" + std::to_string(::getpid()) +
               "): start pimlow-server itself with the socket (exec it)";
    }
    // Only a single socket is accepted, and it is always descriptor 3.
    if (*count != "1") return "LISTEN_FDS must be 1 (one listening socket, descriptor 3), not \"" + *count + "\"";

    const int fd = kFirstListenDescriptor;
    const std::string notListening = "LISTEN_FDS is set, but descriptor 3 is not a listening TCP socket";
    int type = 0;
    int protocol = 0;
    int listening = 0;
    socklen_t size = sizeof type;
    // Three checks: a stream socket, TCP rather than another stream protocol, and already
    // listening.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return notListening;
    size = sizeof protocol;
    if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 || protocol != IPPROTO_TCP)
        return notListening;
    size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) return notListening;

    sockaddr_storage address{};
    socklen_t addressSize = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0) return notListening;
    char host[INET6_ADDRSTRLEN] = {};
    // The bound address becomes host and port: an IPv6 socket bound to [::]:8080 gives host "::"
    // and port 8080.
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
        config.port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
        config.port = ntohs(in6.sin6_port);
    } else {
        return notListening;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    config.host = host;
    config.inheritedSocket = fd;
    return "";
}

bool parseNumber(const std::string& text, int low, int high, int& value) {
    // The whole text must be the number: "8", not "8 " or "+8"; values out of range fail just like
    // non-numbers.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool isHostCharacter(char c) {
    // Lower case only, because httpsOrigin lowers the text before checking it.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> httpsOrigin(const std::string& text) {
    const std::string scheme = "https://";
    if (text.size() <= scheme.size() || !equalsIgnoringCase(std::string_view(text).substr(0, scheme.size()), scheme)) {
        return std::nullopt;
    }
    std::string authority = text.substr(scheme.size());
    if (!authority.empty() && authority.back() == '/') authority.pop_back();
    for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string rest = authority.substr(close + 1);
        // After ']' only ":port" may follow; a lone ":" is refused.
        if (!rest.empty() && (rest.front() != ':' || rest.size() == 1)) return std::nullopt;
        if (!rest.empty()) port = rest.substr(1);
        for (char c : host.substr(1, host.size() - 2)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
        }
    } else {
        if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        // A host starting with '.' or '-' is refused; every character is then checked by
        // isHostCharacter.
        if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
        for (char c : host) {
            if (!isHostCharacter(c)) return std::nullopt;
        }
    }
    if (host.empty()) return std::nullopt;
    int number = 0;
    if (!port.empty() && !parseNumber(port, 1, 65535, number)) return std::nullopt;
    // number stays 0 when no port was given, so only an explicit 443 is dropped.
    if (number == 443) port.clear();
    return scheme + host + (port.empty() ? "" : ":" + port);
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

ConfigResult configFromEnvironment(const std::filesystem::path& executable) {
    Config config;
    if (auto host = env("HOST")) config.host = *host;
    if (auto port = env("PORT")) {
        int value = 0;
        auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
        // The same rule as parseNumber: the whole value, from 1 to 65535.
        if (ec != std::errc() || end != port->data() + port->size() || value < 1 || value > 65535) {
            return {std::nullopt, "PORT must be a number from 1 to 65535, not \"" + *port + "\""};
        }
        config.port = value;
    }
    config.dataDir = env("DATA_DIR") ? std::filesystem::path(*env("DATA_DIR")) : defaultDataDir();
    config.distDir = env("DIST_DIR") ? std::filesystem::path(*env("DIST_DIR")) : defaultDistDir(executable);
    if (auto secret = env("SESSION_SECRET")) config.sessionSecret = *secret;
    if (auto url = env("DATABASE_URL")) {
        // The module is looked for beside the executable and loaded only when DATABASE_URL is set;
        // its error text is passed on as it stands.
        auto loaded = loadPostgresModule(executable.parent_path());
        if (const auto* why = std::get_if<std::string>(&loaded))
            return {std::nullopt, "DATABASE_URL is set, but " + *why};
        const PostgresModule* module = std::get<const PostgresModule*>(loaded);
        auto address = module->readAddress(*url);
        if (auto* why = std::get_if<std::string>(&address)) return {std::nullopt, std::move(*why)};
        config.database = PostgresDatabase{module, std::get<PostgresAddress>(std::move(address))};
    }
    if (auto pool = env("DATABASE_POOL")) {
        if (!parseNumber(*pool, 1, 100, config.databasePool)) {
            return {std::nullopt, "DATABASE_POOL must be a number from 1 to 100, not \"" + *pool + "\""};
        }
    }
    if (auto origin = env("PUBLIC_ORIGIN")) {
        config.publicOrigin = httpsOrigin(*origin);
        if (!config.publicOrigin) {
            return {std::nullopt,
                    "PUBLIC_ORIGIN must be an https origin such as https://pimlow.example.org (no path), "
                    "not \"" +
                        *origin + "\""};
        }
    }
    if (auto proxies = env("TRUSTED_PROXIES")) {
        auto ranges = parseAddressRanges(*proxies);
        if (!ranges) {
            return {std::nullopt,
                    "TRUSTED_PROXIES must be addresses or networks separated by commas, such as 127.0.0.1, "
                    "10.0.0.0/8 or ::1, not \"" +
                        *proxies + "\""};
        }
        config.trustedProxies = std::move(*ranges);
    }
    // A hosted server without its shared database would keep a private SQLite file: every instance
    // its own accounts, and no error until users notice. An env file sourced by a shell does this
    // silently, since an unquoted & ends the URL's line there.
    if (config.publicOrigin && !config.database) {
        return {std::nullopt,
                "PUBLIC_ORIGIN is set but DATABASE_URL is not: a hosted server keeps its data in the PostgreSQL "
                "database that every instance shares, and would otherwise keep a private SQLite file. Set "
                "DATABASE_URL (in a file read by a shell, quote it: an unquoted & ends the value)"};
    }
    // Runs last, so an inherited socket's address replaces HOST and PORT; an earlier error returns
    // before it is reached.
    if (auto error = adoptListenDescriptor(config); !error.empty()) return {std::nullopt, error};
    return {config, ""};
}

}  // namespace pimlow::server

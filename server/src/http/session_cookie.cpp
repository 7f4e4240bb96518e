#include "http/session_cookie.h"

#include <algorithm>

namespace pimlow::server {
namespace {

constexpr const char* kAttributes = "; HttpOnly; SameSite=Strict; Max-Age=";
constexpr std::size_t kMaxRemovedPaths = 16;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string> sessionTokens(const HttpRequest& req) {
    std::vector<std::string> tokens;
    for (const auto& [name, header] : req.headers) {
        if (!equalsIgnoringCase(name, "Cookie")) continue;
        std::string_view pairs = header;
        while (!pairs.empty()) {
            const std::size_t end = std::min(pairs.find(';'), pairs.size());
            const std::string_view pair = trimmed(pairs.substr(0, end));
            pairs.remove_prefix(std::min(end + 1, pairs.size()));
            const std::size_t eq = pair.find('=');
            if (eq != std::string_view::npos && trimmed(pair.substr(0, eq)) == kSessionCookie) {
                tokens.emplace_back(trimmed(pair.substr(eq + 1)));
            }
        }
    }
    return tokens;
}

std::string sessionCookie(std::string_view token, bool secure) {
    return std::string(kSessionCookie) + "=" + std::string(token) + "; Path=/" + (secure ? "; Secure" : "") +
           kAttributes + std::to_string(kSessionLifetimeSeconds);
}

std::vector<std::string> removedSessionCookies(std::string_view target, bool secure) {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path.front() != '/') path = "/";
    // A cookie set at P is sent to `path` when P is "/", or `path` itself, or a prefix of it that
    // ends at a "/" or just before one. Paths are matched as sent, without decoding.
    std::vector<std::string_view> paths = {"/"};
    for (std::size_t at = path.find('/', 1); at != std::string_view::npos; at = path.find('/', at + 1)) {
        paths.push_back(path.substr(0, at));
        paths.push_back(path.substr(0, at + 1));
    }
    if (path.size() > 1 && path.back() != '/') paths.push_back(path);
    std::vector<std::string> cookies;
    for (std::string_view p : paths) {
        // What cannot be a cookie's path, and so was never one, is not echoed into a header.
        const bool plain = std::all_of(p.begin(), p.end(), [](char c) { return c > ' ' && c < 0x7f && c != ';'; });
        if (!plain || cookies.size() >= kMaxRemovedPaths) continue;
        cookies.push_back(std::string(kSessionCookie) + "=; Path=" + std::string(p) + (secure ? "; Secure" : "") +
                          kAttributes + "0");
    }
    return cookies;
}

}  // namespace pimlow::server

// The session cookie: how it is read from a request and how an answer sets or removes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/http_message.h"

namespace pimlow::server {

inline constexpr const char* kSessionCookie = "pimlow_session";
inline constexpr long long kSessionLifetimeSeconds = 30LL * 24 * 60 * 60;

// Every value of the session cookie, in the order sent, across all Cookie headers.
std::vector<std::string> sessionTokens(const HttpRequest& req);

// The Set-Cookie value that opens a session with `token`; `secure` for a server reached over HTTPS,
// whose cookie a browser then never sends in clear.
std::string sessionCookie(std::string_view token, bool secure = false);
// Set-Cookie values that remove every session cookie a request for `target` can carry: one for each
// path a cookie may have been set at, since a cookie is removed only at its own path.
std::vector<std::string> removedSessionCookies(std::string_view target, bool secure = false);

}  // namespace pimlow::server

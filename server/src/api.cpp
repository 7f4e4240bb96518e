/*
 * Turns HTTP requests into responses for the server's JSON API and for the interface files.
 * Api::route first refuses empty paths and anything guard rejects: a doubled or unknown Host, or
 * an API call that changes state while carrying a foreign Origin or a non-JSON Content-Type. It
 * then matches method and path against the fixed route table, treating HEAD as GET, and returns a
 * Dispatch that names the lane to run on and a closure that owns the request. Handlers find the
 * user by hashing the session cookie's token and looking it up in the Store that StorePool keeps
 * for the current thread. Registering and logging in open a session by storing a token hash and
 * setting the cookie.
 */
#include "api.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"
#include "query.h"
#include "result_id.h"
#include "username.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

constexpr const char* kSessionCookie = "pimlow_session";
// 30 days in milliseconds: 30×24×60×60×1000 = 2,592,000,000, which is beyond 32 bits, hence the
// 64-bit literal. The cookie's Max-Age divides it by 1000, giving 2,592,000 seconds.
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
constexpr std::size_t kMinPasswordChars = 8;
constexpr std::size_t kMaxPasswordBytes = 4096;
// A longer cookie token is treated as no session, without hashing or a store lookup, in both
// currentUser and logOut.
constexpr std::size_t kMaxTokenChars = 128;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HttpResponse sendJson(int status, const json& body) {
    HttpResponse res;
    res.status = status;
    // no-store keeps browsers and proxies from caching answers that depend on who is logged in.
    res.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    res.body = body.dump();
    return res;
}

HttpResponse sendError(int status, const std::string& message) {
    return sendJson(status, {{"error", message}});
}

// The whole body as one JSON value, or the answer of 400. JSON text never holds a raw NUL, and
// nothing may follow the value, not even after a NUL.
std::variant<json, HttpResponse> jsonBody(const HttpRequest& req) {
    // Parsing without exceptions yields a discarded value on bad input. The NUL case produces the
    // same value, so the single check below handles both.
    auto body = req.body.find('\0') == std::string::npos ? json::parse(req.body, nullptr, false)
                                                         : json(json::value_t::discarded);
    if (body.is_discarded()) return sendError(400, "Malformed JSON");
    return body;
}

// Code points of valid UTF-8 (the JSON parser has checked it), or none if a control character is there.
std::optional<std::size_t> printableLength(const std::string& text) {
    // Counts code points by their lead byte: 0xF0 and above starts 4 bytes, 0xE0 starts 3, 0xC0
    // starts 2, anything else 1. Each continuation byte adds its low six bits. For "é", the bytes
    // C3 A9 give (0x03<<6)|0x29 = 0xE9, which is printable and counts as 1.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) {
            len = 4, cp = c & 0x07;
        } else if (c >= 0xE0) {
            len = 3, cp = c & 0x0F;
        } else if (c >= 0xC0) {
            len = 2, cp = c & 0x1F;
        }
        // The bound i + k < text.size() stops a sequence cut short at the end of the string from
        // reading past it.
        for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // C0 controls below 0x20, DEL and the C1 controls up to 0x9F make the whole text count as
        // unprintable.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return std::nullopt;
        i += len;
        ++count;
    }
    return count;
}

// Both fields are kept exactly as sent in the body; nothing is folded or normalized here.
struct Credentials {
    std::string username;
    std::string password;
};

// Refusals come in this order, each with 400: malformed JSON, a body that is not an object, then
// username, then password. Any other keys are ignored.
std::variant<Credentials, HttpResponse> credentials(const HttpRequest& req) {
    auto parsed = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const json& body = std::get<json>(parsed);
    if (!body.is_object()) return sendError(400, "Body must be a JSON object");
    auto username = body.find("username");
    auto password = body.find("password");
    if (username == body.end() || !username->is_string()) return sendError(400, "username must be a string");
    if (password == body.end() || !password->is_string()) return sendError(400, "password must be a string");
    return Credentials{username->get<std::string>(), password->get<std::string>()};
}

// Walks the Cookie header one semicolon-separated pair at a time, skipping leading spaces, and
// returns the value of the first pair whose name matches. For "a=1; pimlow_session=xyz" the second
// pair yields "xyz". A missing cookie gives an empty string, which callers treat as no session.
std::string cookieValue(const HttpRequest& req, const std::string& name) {
    const std::string header = req.header("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::size_t start = header.find_first_not_of(' ', at);
        if (start < end) {
            std::size_t eq = header.find('=', start);
            // compare matches only when the text before '=' has exactly the name's length and
            // content, so "pimlow_sessionX=1" is not taken. A pair without '=' has eq past end and
            // is skipped.
            if (eq < end && header.compare(start, eq - start, name) == 0) return header.substr(eq + 1, end - eq - 1);
        }
        // Steps past the semicolon. At the last pair end equals the header size, so at moves
        // beyond it and the loop stops.
        at = end + 1;
    }
    return "";
}

// Every method other than GET, HEAD and OPTIONS counts as changing state, so guard applies its
// Origin and Content-Type checks to POST, PUT and any unknown method.
bool changesState(const std::string& method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

// Only the media type before any parameters counts. It is trimmed of trailing spaces and
// lowercased, so "Application/JSON; charset=utf-8" passes while "application/json-patch" fails.
bool isJsonContentType(const std::string& value) {
    std::string type = value.substr(0, value.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

bool isApiPath(const std::string& path) {
    // rfind at position 0 is a prefix test. "/api" and "/api/x" are API paths; "/apix" is not.
    return path == "/api" || path.rfind("/api/", 0) == 0;
}

// Wraps a response that is already decided in an inline Dispatch, so refusals never wait for a
// worker lane.
Dispatch answer(HttpResponse response) {
    return {Lane::Inline, [response = std::move(response)] { return response; }};
}

}  // namespace

// Each thread opens its own Store from the pool's file on first use and keeps it for the thread's
// life, so threads never share a Store object.
Store& StorePool::forThisThread() {
    thread_local std::unique_ptr<Store> store;
    if (!store) store = std::make_unique<Store>(file_);
    return *store;
}

Api::Api(const Config& config, StorePool& stores)
    : config_(config), stores_(stores), hasher_(config.sessionSecret), files_(config.distDir) {
    const std::string port = std::to_string(config.port);
    for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost"), config.host}) {
        hosts_.push_back(host + ":" + port);
    }
}

const std::vector<Api::Route>& Api::routes() {
    // Register and log-in run on the Hashing lane, where password hashing happens; every other
    // route runs on the Store lane. Lookup needs an exact match of both method and path.
    static const std::vector<Route> table = {
        {"POST", "/api/auth/register", Lane::Hashing, &Api::registerUser},
        {"POST", "/api/auth/login", Lane::Hashing, &Api::logIn},
        {"POST", "/api/auth/logout", Lane::Store, &Api::logOut},
        {"GET", "/api/auth/session", Lane::Store, &Api::session},
        {"GET", "/api/settings", Lane::Store, &Api::getSettings},
        {"PUT", "/api/settings", Lane::Store, &Api::putSettings},
        {"POST", "/api/results", Lane::Store, &Api::postResult},
        {"GET", "/api/results", Lane::Store, &Api::getResults},
        {"GET", "/api/results/stats", Lane::Store, &Api::getResultsStats},
    };
    return table;
}

bool Api::hostAllowed(const HttpRequest& req) const {
    const std::string host = req.header("Host");
    for (const auto& allowed : hosts_) {
        if (host == allowed) return true;
    }
    return false;
}

// Only the http scheme with one of the allowed host:port values passes, so an https origin or
// "null" is refused.
bool Api::originAllowed(const std::string& origin) const {
    for (const auto& allowed : hosts_) {
        if (origin == "http://" + allowed) return true;
    }
    return false;
}

// Every request has been read whole before it gets here, so a refusal leaves nothing behind on
// the connection that could run as a request of its own.
std::optional<HttpResponse> Api::guard(const HttpRequest& req) const {
    // Two Host headers could be read differently by a proxy or a browser than by this server.
    if (req.headerCount("Host") > 1) return sendError(400, "Bad request");
    if (!hostAllowed(req)) return sendError(403, "Unknown host");
    if (isApiPath(req.path) && changesState(req.method)) {
        // A request without an Origin header passes; only a present, foreign Origin is refused.
        if (req.hasHeader("Origin") && !originAllowed(req.header("Origin"))) {
            return sendError(403, "Cross-origin request refused");
        }
        // An HTML form cannot send application/json, so this check also turns away cross-site form
        // posts that arrive without an Origin header.
        if (!isJsonContentType(req.header("Content-Type"))) {
            return sendError(415, "Content-Type must be application/json");
        }
    }
    return std::nullopt;
}

Dispatch Api::route(HttpRequest&& request) {
    if (request.path.empty()) return answer(sendError(400, "Bad request"));
    if (auto refusal = guard(request)) return answer(std::move(*refusal));
    // The conditional yields a copy, so method stays valid after the request is moved into a
    // closure below.
    const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
    for (const Route& route : routes()) {
        if (method == route.method && request.path == route.path) {
            // The closure owns the request and captures this, so the Api must outlive any
            // dispatched work.
            return {route.lane,
                    [this, handler = route.handler, req = std::move(request)] { return (this->*handler)(req); }};
        }
    }
    // A known API path requested with another method, such as DELETE /api/settings, still gets
    // 404. Everything else is an interface file and only GET is served; HEAD was mapped to GET
    // above.
    if (isApiPath(request.path)) return answer(sendError(404, "Not found"));
    if (method != "GET") return answer(sendError(405, "Method not allowed"));
    return {Lane::Inline, [this, req = std::move(request)] { return interfaceFile(req); }};
}

std::optional<User> Api::currentUser(const HttpRequest& req) {
    // Only the token's hash under the session secret, together with the current time, reaches the
    // store, which decides whether the session still holds.
    const std::string token = cookieValue(req, kSessionCookie);
    if (token.empty() || token.size() > kMaxTokenChars) return std::nullopt;
    return stores_.forThisThread().sessionUser(hasher_.hash(token), nowMs());
}

void Api::openSession(HttpResponse& res, std::int64_t userId) {
    // The raw token goes only to the client. The store keeps its hash, with an expiry 30 days from
    // now. HttpOnly hides the cookie from scripts, and SameSite=Strict keeps cross-site requests
    // from sending it.
    const std::string token = newSessionToken();
    const std::int64_t now = nowMs();
    stores_.forThisThread().createSession(hasher_.hash(token), userId, now + kSessionLifetimeMs, now);
    res.headers.emplace_back(
        "Set-Cookie", std::string(kSessionCookie) + "=" + token +
                          "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(kSessionLifetimeMs / 1000));
}

HttpResponse Api::registerUser(const HttpRequest& req) {
    auto parsed = credentials(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const auto& creds = std::get<Credentials>(parsed);
    if (auto problem = usernameRefusal(creds.username)) return sendError(400, *problem);
    // Length is counted in code points of the normalized password, or in bytes if it holds a
    // control character. For example, "éééé" is 8 bytes but only 4 code points, so it is refused.
    // The byte limit applies to the password as sent.
    const std::string password = normalizedPassword(creds.password);
    auto passwordLength = printableLength(password).value_or(password.size());
    if (passwordLength < kMinPasswordChars) return sendError(400, "Password must be at least 8 characters");
    if (creds.password.size() > kMaxPasswordBytes) return sendError(400, "Password is too long");
    Store& store = stores_.forThisThread();
    const std::string folded = foldedUsername(creds.username);
    const std::string skeleton = usernameSkeleton(creds.username);
    auto refuseClash = [](NameClash clash) {
        return clash == NameClash::Taken ? sendError(409, "Username already taken")
                                         : sendError(409, "Username looks too much like one already taken");
    };
    // Both the folded name and the skeleton are checked before the costly hash. createUser reports
    // a clash again, which covers a name taken between this check and the insert.
    if (auto clash = store.nameClash(folded, skeleton); clash != NameClash::None) return refuseClash(clash);
    auto hash = hashPassword(password);
    if (!hash) return sendError(500, "Could not store the password");
    auto created = store.createUser(creds.username, folded, skeleton, *hash, nowMs());
    if (created.clash != NameClash::None) return refuseClash(created.clash);
    const std::int64_t userId = created.id;
    spdlog::info("registered a new account");
    HttpResponse res = sendJson(201, {{"ok", true}});
    openSession(res, userId);
    return res;
}

HttpResponse Api::logIn(const HttpRequest& req) {
    auto parsed = credentials(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const auto& creds = std::get<Credentials>(parsed);
    const std::string name = foldedUsername(creds.username);
    // Failures are counted per folded name, so all spellings that fold alike share one wait.
    const auto now = LoginThrottle::Clock::now();
    if (auto wait = throttle_.waitSeconds(name, now); wait > 0) {
        HttpResponse res = sendError(429, "Too many failed log-ins. Try again in " + std::to_string(wait) +
                                              (wait == 1 ? " second." : " seconds."));
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return res;
    }
    // An overlong password or an unknown user still runs a check against a dummy hash and takes
    // the same failure path, including the throttle record.
    auto user = creds.password.size() <= kMaxPasswordBytes ? stores_.forThisThread().findUser(creds.username, name)
                                                           : std::nullopt;
    const PasswordCheck check = user ? checkPassword(user->passwordHash, creds.password)
                                     : (checkAgainstDummy(creds.password), PasswordCheck::Wrong);
    if (check == PasswordCheck::Wrong) {
        throttle_.recordFailure(name, now);
        return sendError(401, "Invalid username or password");
    }
    throttle_.recordSuccess(name);
    // On RightAsTyped the stored hash is replaced by a fresh hash of the password as sent. If
    // hashing fails, the old hash stays and the log-in still succeeds.
    if (check == PasswordCheck::RightAsTyped) {
        if (auto hash = hashPassword(creds.password)) stores_.forThisThread().setPasswordHash(user->id, *hash);
    }
    HttpResponse res = sendJson(200, {{"ok", true}});
    openSession(res, user->id);
    return res;
}

HttpResponse Api::logOut(const HttpRequest& req) {
    const std::string token = cookieValue(req, kSessionCookie);
    // Deletes the session only for a token of plausible length, but always answers 200 with an
    // expiring cookie, so the client is cleared even without a session.
    if (!token.empty() && token.size() <= kMaxTokenChars) stores_.forThisThread().deleteSession(hasher_.hash(token));
    HttpResponse res = sendJson(200, {{"ok", true}});
    res.headers.emplace_back("Set-Cookie",
                             std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    return res;
}

HttpResponse Api::session(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendJson(200, {{"loggedIn", false}});
    return sendJson(200, {{"loggedIn", true}, {"username", user->username}});
}

HttpResponse Api::getSettings(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendError(401, "Not logged in");
    // A user with no saved settings gets the default AccountSettings.
    return sendJson(200, toJson(stores_.forThisThread().accountSettings(user->id).value_or(AccountSettings{})));
}

HttpResponse Api::putSettings(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendError(401, "Not logged in");
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto parsed = parseAccountSettings(std::get<json>(body));
    if (auto* error = std::get_if<FieldError>(&parsed)) return sendError(400, error->message);
    const auto& settings = std::get<AccountSettings>(parsed);
    stores_.forThisThread().saveAccountSettings(user->id, settings);
    // The answer echoes the parsed settings, not the raw body.
    return sendJson(200, toJson(settings));
}

HttpResponse Api::postResult(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendError(401, "Not logged in");
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    const json& fields = std::get<json>(body);
    auto parsed = parseExerciseResult(fields);
    if (auto* error = std::get_if<FieldError>(&parsed)) return sendError(400, error->message);
    // Optional, for older clients; a result sent again under its id is stored once and answered
    // as the first time, so a client that never heard the answer can simply send it again.
    std::optional<std::string> clientId;
    // A missing or null id means none. A value that is not a string, or a string that
    // canonicalUuid rejects, gets 400.
    if (auto id = fields.find("id"); id != fields.end() && !id->is_null()) {
        if (id->is_string()) clientId = canonicalUuid(id->get_ref<const std::string&>());
        if (!clientId) return sendError(400, "id must be a UUID such as 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b");
    }
    stores_.forThisThread().addResult(user->id, std::get<ExerciseResult>(parsed), clientId, nowMs());
    return sendJson(201, {{"ok", true}});
}

HttpResponse Api::getResults(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendError(401, "Not logged in");
    return sendJson(200, toJson(stores_.forThisThread().resultsSummary(user->id)));
}

HttpResponse Api::getResultsStats(const HttpRequest& req) {
    auto user = currentUser(req);
    if (!user) return sendError(401, "Not logged in");
    auto text = queryParameter(req.target, "tzOffsetMinutes");
    // A missing parameter, one that parseSmallInteger rejects, and an offset that isValidTzOffset
    // rejects all get the same 400. Offsets such as 330 or -240 are whole quarter hours.
    auto offset = text ? parseSmallInteger(*text, 4) : std::nullopt;
    if (!offset || !isValidTzOffset(*offset)) {
        return sendError(400, "tzOffsetMinutes must be a whole number of quarter hours from -840 to 840");
    }
    return sendJson(200, toJson(stores_.forThisThread().resultsStats(user->id, nowMs(), *offset)));
}

HttpResponse Api::interfaceFile(const HttpRequest& req) {
    // Files come from the dist directory the Api was constructed with.
    return files_.serve(req);
}

}  // namespace pimlow::server

#include "api/api.h"
#include "api/api_json.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "api/result_id.h"
#include "api/route_path.h"
#include "api/username.h"
#include "http/query.h"
#include "http/request_log.h"
#include "http/session_cookie.h"
#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

constexpr std::size_t kMinPasswordChars = 8;
constexpr std::size_t kMaxPasswordBytes = 4096;
constexpr std::size_t kMaxTokenChars = 128;
// Two hashes running and four waiting: a full queue clears within a second.
constexpr int kHashingPlaces = 6;
constexpr int kHashingPlacesReserved = 1;
constexpr const char* kHashingRetryAfterSeconds = "1";
// What a client sent is cut to this much in the log.
constexpr std::size_t kLoggedNameBytes = 64;
constexpr std::size_t kLoggedForwardedBytes = 128;

const std::string kPasswordTooShort = "Password must be at least " + std::to_string(kMinPasswordChars) + " characters";
const std::string kBadTzOffset = "tzOffsetMinutes must be a multiple of " + std::to_string(kTzOffsetStepMinutes) +
                                 " from -" + std::to_string(kMaxTzOffsetMinutes) + " to " +
                                 std::to_string(kMaxTzOffsetMinutes);

const std::string kBadStatsDays = "days must be a whole number from 1 to " + std::to_string(kStatsDays);
}  // namespace

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HttpResponse sendJson(int status, const json& body) {
    HttpResponse res;
    res.status = status;
    res.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    res.body = body.dump();
    return res;
}

// The whole body as one JSON value, or the answer of 400. JSON text never holds a raw NUL, and
// nothing may follow the value, not even after a NUL.
std::variant<json, HttpResponse> jsonBody(const HttpRequest& req) {
    auto body = req.body.find('\0') == std::string::npos ? json::parse(req.body, nullptr, false)
                                                         : json(json::value_t::discarded);
    if (body.is_discarded()) return errorResponse(400, "Malformed JSON");
    return body;
}

namespace {

// Code points of valid UTF-8 (the JSON parser has checked it), or none if a control character is there.
std::optional<std::size_t> printableLength(const std::string& text) {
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
        for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return std::nullopt;
        i += len;
        ++count;
    }
    return count;
}

struct Credentials {
    std::string username;
    std::string password;
};

std::variant<Credentials, HttpResponse> credentials(const HttpRequest& req) {
    auto parsed = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const json& body = std::get<json>(parsed);
    if (!body.is_object()) return errorResponse(400, "Body must be a JSON object");
    auto username = body.find("username");
    auto password = body.find("password");
    if (username == body.end() || !username->is_string()) return errorResponse(400, "username must be a string");
    if (password == body.end() || !password->is_string()) return errorResponse(400, "password must be a string");
    return Credentials{username->get<std::string>(), password->get<std::string>()};
}

bool changesState(const std::string& method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

bool isJsonContentType(std::string_view value) {
    std::string_view type = value.substr(0, value.find(';'));
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    return equalsIgnoringCase(type, "application/json");
}

bool isApiPath(const std::string& path) {
    return path == "/api" || path.rfind("/api/", 0) == 0;
}

Dispatch answer(HttpResponse response) {
    return {Lane::Inline, [response = std::move(response)] { return response; }};
}

HttpResponse notSignedIn() {
    return errorResponse(401, "Not logged in");
}

// Who made a request, for the log: the connection's peer and, behind a proxy (whose address that
// is), the addresses its X-Forwarded-For header names, as sent.
std::string clientOf(const HttpRequest& req) {
    std::string client = req.peerAddress.empty() ? "-" : req.peerAddress;
    if (req.hasHeader("X-Forwarded-For")) {
        client += " (forwarded for " + printableForLog(req.header("X-Forwarded-For"), kLoggedForwardedBytes) + ")";
    }
    return client;
}

}  // namespace

Api::Api(const Config& config, StorePool& stores)
    : config_(config),
      stores_(stores),
      hasher_(config.sessionSecret),
      hashing_(kHashingPlaces, kHashingPlacesReserved),
      files_(config.distDir) {
    if (config.publicOrigin) {
        // Behind its proxy a hosted server answers to its public name alone, with or without the
        // default port.
        origins_ = {*config.publicOrigin};
        const std::string authority = config.publicOrigin->substr(std::string_view("https://").size());
        hosts_ = {authority};
        if (authority.back() == ']' || authority.find(':') == std::string::npos) hosts_.push_back(authority + ":443");
        return;
    }
    const std::string port = std::to_string(config.port);
    for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost"), urlHost(config.host)}) {
        hosts_.push_back(host + ":" + port);
        origins_.push_back("http://" + host + ":" + port);
    }
}

const std::vector<Api::Route>& Api::routes() {
    static const std::vector<Route> table = {
        {"POST", "/api/auth/register", Lane::Hashing, Anyone{&Api::registerUser}},
        {"POST", "/api/auth/login", Lane::Hashing, Anyone{&Api::logIn}},
        {"POST", "/api/auth/logout", Lane::Store, Anyone{&Api::logOut, &Api::loggedOut}},
        {"GET", "/api/auth/session", Lane::Store, Anyone{&Api::session, &Api::noSession}},
        {"GET", "/api/settings", Lane::Store, SignedIn{&Api::getSettings}},
        {"PUT", "/api/settings", Lane::Store, SignedIn{&Api::putSettings}},
        {"POST", "/api/results", Lane::Store, SignedIn{&Api::postResult}},
        {"GET", "/api/results", Lane::Store, SignedIn{&Api::getResults}},
        {"GET", "/api/results/stats", Lane::Store, SignedIn{&Api::getResultsStats}},
        // Classes: who may call each route under a class is stated here, and checked before its handler.
        {"POST", "/api/classes", Lane::Store, SignedIn{&Api::createClass}},
        {"GET", "/api/classes", Lane::Store, SignedIn{&Api::listClasses}},
        {"POST", "/api/classes/join", Lane::Store, SignedIn{&Api::joinClass}},
        {"DELETE", "/api/classes/{class}", Lane::Store, InClass{ClassCaller::Teacher, &Api::deleteClass}},
        {"POST", "/api/classes/{class}/code", Lane::Store, InClass{ClassCaller::Teacher, &Api::renewJoinCode}},
        {"GET", "/api/classes/{class}/students", Lane::Store, InClass{ClassCaller::Teacher, &Api::classStudents}},
        {"GET", "/api/classes/{class}/students/{user}/results", Lane::Store,
         InClass{ClassCaller::Teacher, &Api::studentResults}},
        {"GET", "/api/classes/{class}/students/{user}/stats", Lane::Store,
         InClass{ClassCaller::Teacher, &Api::studentStats}},
        {"DELETE", "/api/classes/{class}/members/{user}", Lane::Store,
         InClass{ClassCaller::TeacherOrThatUser, &Api::removeMember}},
    };
    return table;
}

bool Api::hostAllowed(const HttpRequest& req) const {
    const std::string host = req.header("Host");
    for (const auto& allowed : hosts_) {
        if (config_.publicOrigin ? equalsIgnoringCase(host, allowed) : host == allowed) return true;
    }
    return false;
}

bool Api::originAllowed(const std::string& origin) const {
    for (const auto& allowed : origins_) {
        if (origin == allowed) return true;
    }
    return false;
}

// Every request has been read whole before it gets here, so a refusal leaves nothing behind on
// the connection that could run as a request of its own.
std::optional<HttpResponse> Api::hostRefusal(const HttpRequest& req) const {
    // Without its one Host the request cannot be checked against rebinding; two could be read
    // differently by a proxy or a browser than by this server.
    if (req.headerCount("Host") != 1) return errorResponse(400, "A request must carry exactly one Host header");
    if (!hostAllowed(req)) return errorResponse(403, "Unknown host");
    return std::nullopt;
}

// Another site can make a browser send a simple request (a form, a no-cors fetch) but never one
// with its own Origin passed off as ours, nor with a JSON body.
std::optional<HttpResponse> Api::changeRefusal(const HttpRequest& req) const {
    if (!changesState(req.method)) return std::nullopt;
    if (req.hasHeader("Origin") && !originAllowed(req.header("Origin"))) {
        return errorResponse(403, "Cross-origin request refused");
    }
    if (!isJsonContentType(req.header("Content-Type")))
        return errorResponse(415, "Content-Type must be application/json");
    return std::nullopt;
}

Dispatch Api::route(HttpRequest&& request) {
    if (request.path.empty()) return answer(errorResponse(400, "Bad request"));
    if (auto refusal = hostRefusal(request)) return answer(std::move(*refusal));
    // A page on another local port can plant a second session cookie for a narrower path, so that
    // requests there would run in its account: with more than one, nobody is signed in, and the
    // answer removes them all.
    if (sessionTokens(request).size() <= 1) return pick(std::move(request));
    std::vector<std::string> removals = removedSessionCookies(request.target, secureCookies());
    Dispatch picked = pick(std::move(request));
    return {picked.lane, [run = std::move(picked.run), removals = std::move(removals)] {
                HttpResponse res = run();
                for (const auto& cookie : removals) res.headers.emplace_back("Set-Cookie", cookie);
                return res;
            }};
}

Dispatch Api::pick(HttpRequest&& request) {
    const std::string_view method = request.method == "HEAD" ? "GET" : request.method;
    std::string allowed;
    for (const Route& route : routes()) {
        if (!matchPath(route.path, request.path)) continue;
        if (method == route.method) return dispatch(route, std::move(request));
        allowed += allowed.empty() ? "" : ", ";
        allowed += std::string_view(route.method) == "GET" ? "GET, HEAD" : route.method;
    }
    if (allowed.empty() && isApiPath(request.path)) return answer(errorResponse(404, "Not found"));
    if (allowed.empty() && method == "GET") {
        return {Lane::Inline, [this, req = std::move(request)] { return files_.serve(req); }};
    }
    HttpResponse refusal = errorResponse(405, "Method not allowed");
    refusal.headers.emplace_back("Allow", allowed.empty() ? "GET, HEAD" : allowed);
    return answer(std::move(refusal));
}

Dispatch Api::dispatch(const Route& route, HttpRequest&& request) {
    if (auto refusal = changeRefusal(request)) return answer(std::move(*refusal));
    // Without a session cookie most routes need no database: answered at once, such a request never
    // waits behind requests that do.
    if (sessionTokens(request).empty()) {
        const auto* anyone = std::get_if<Anyone>(&route.caller);
        if (anyone == nullptr) return answer(notSignedIn());
        if (anyone->withoutSession != nullptr) return answer((this->*anyone->withoutSession)(request));
    }
    if (route.lane != Lane::Hashing) {
        // Its wait for the database starts now: its lane has a thread per connection, so waiting for
        // a thread is waiting for the database.
        const Deadline deadline = std::chrono::steady_clock::now() + kDatabaseWait;
        return {route.lane, [this, &route, deadline, req = std::move(request)] { return call(route, req, deadline); }};
    }
    auto place = hashing_.enter(nameHasFailed(request));
    if (!place) {
        HttpResponse busy = errorResponse(503, "The server is busy checking other passwords. Try again in a moment.");
        busy.headers.emplace_back("Retry-After", kHashingRetryAfterSeconds);
        return answer(std::move(busy));
    }
    // Waiting for other passwords' hashes is not waiting for the database: its wait starts on its thread.
    return {route.lane, [this, &route, place, req = std::move(request)] {
                return call(route, req, std::chrono::steady_clock::now() + kDatabaseWait);
            }};
}

// On the route's lane: one store for the whole request, and its work in one transaction (the
// signed-in check included), which reads only for a request that changes nothing. A log-in or a
// registration hashes a password between its reads and its changes: its handler makes them two
// transactions, so that none stays open across the hash, each with the whole wait. The answer when
// the database fails.
HttpResponse Api::call(const Route& route, const HttpRequest& req, Deadline deadline) {
    try {
        auto store = stores_.lease(deadline);
        HttpResponse res;
        if (route.lane == Lane::Hashing) {
            res = handle(route, req, *store);
        } else {
            store->transaction(changesState(req.method) ? Access::Write : Access::Read,
                               [&] { res = handle(route, req, *store); });
        }
        storage_.served();
        return res;
    } catch (const StoreFailure& e) {
        return storage_.failed(e);
    }
}

HttpResponse Api::handle(const Route& route, const HttpRequest& req, Store& store) {
    if (const auto* anyone = std::get_if<Anyone>(&route.caller)) return (this->*anyone->handler)(req, store);
    auto user = currentUser(req, store);
    if (!user) return notSignedIn();
    if (std::holds_alternative<InClass>(route.caller)) return classCall(route, req, store, *user);
    return (this->*std::get<SignedIn>(route.caller).handler)(req, store, *user);
}

// Only a name without a failed log-in may take the last places of the hashing queue. Read from
// the body here, before the queue; a body without a name gets no reserved place.
bool Api::nameHasFailed(const HttpRequest& req) {
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("username") || !body["username"].is_string()) return true;
    return throttle_.hasFailed(foldedUsername(body["username"].get<std::string>()));
}

std::optional<User> Api::currentUser(const HttpRequest& req, Store& store) {
    const auto tokens = sessionTokens(req);
    if (tokens.size() != 1 || tokens.front().empty() || tokens.front().size() > kMaxTokenChars) return std::nullopt;
    return store.sessionUser(hasher_.hash(tokens.front()), nowMs());
}

void Api::openSession(HttpResponse& res, Store& store, std::int64_t userId) {
    const std::string token = newSessionToken();
    const std::int64_t now = nowMs();
    store.createSession(hasher_.hash(token), userId, now + kSessionLifetimeSeconds * 1000, now);
    res.headers.emplace_back("Set-Cookie", sessionCookie(token, secureCookies()));
}

HttpResponse Api::registerUser(const HttpRequest& req, Store& store) {
    auto parsed = credentials(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const auto& creds = std::get<Credentials>(parsed);
    if (auto problem = usernameRefusal(creds.username)) return errorResponse(400, *problem);
    const std::string password = normalizedPassword(creds.password);
    auto passwordLength = printableLength(password).value_or(password.size());
    if (passwordLength < kMinPasswordChars) return errorResponse(400, kPasswordTooShort);
    if (creds.password.size() > kMaxPasswordBytes) return errorResponse(400, "Password is too long");
    const std::string folded = foldedUsername(creds.username);
    const std::string skeleton = usernameSkeleton(creds.username);
    auto refuseClash = [](NameClash clash) {
        return clash == NameClash::Taken ? errorResponse(409, "Username already taken")
                                         : errorResponse(409, "Username looks too much like one already taken");
    };
    // A name already taken is refused before the hash is paid for.
    NameClash clash = NameClash::None;
    store.transaction(Access::Read, [&] { clash = store.nameClash(folded, skeleton); });
    if (clash != NameClash::None) return refuseClash(clash);
    auto hash = hashPassword(password);
    if (!hash) return errorResponse(500, "Could not store the password");
    // The account and its session in one transaction, which checks the name again.
    HttpResponse res;
    store.setDeadline(std::chrono::steady_clock::now() + kDatabaseWait);
    store.transaction(Access::Write, [&] {
        const CreatedUser created = store.createUser(creds.username, folded, skeleton, *hash, nowMs());
        if (created.clash != NameClash::None) {
            res = refuseClash(created.clash);
            return;
        }
        res = sendJson(201, {{"ok", true}});
        openSession(res, store, created.id);
    });
    if (res.status == 201) spdlog::info("registered a new account");
    return res;
}

HttpResponse Api::logIn(const HttpRequest& req, Store& store) {
    auto parsed = credentials(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const auto& creds = std::get<Credentials>(parsed);
    const std::string name = foldedUsername(creds.username);
    const auto now = LoginThrottle::Clock::now();
    // The database counts for every server on it; this process's count also guards a name while
    // its failures are being written.
    long long wait = 0;
    std::optional<User> user;
    store.transaction(Access::Read, [&] {
        wait = std::max(throttle_.waitSeconds(name, now), store.loginWaitSeconds(name));
        if (wait == 0 && creds.password.size() <= kMaxPasswordBytes) user = store.findUser(creds.username, name);
    });
    if (wait > 0) {
        HttpResponse res = errorResponse(429, "Too many failed log-ins. Try again in " + std::to_string(wait) +
                                                  (wait == 1 ? " second." : " seconds."));
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return res;
    }
    const PasswordCheck check = user ? checkPassword(user->passwordHash, creds.password)
                                     : (checkAgainstDummy(creds.password), PasswordCheck::Wrong);
    if (check == PasswordCheck::Wrong) {
        spdlog::warn("failed log-in for {} from {}", quotedForLog(creds.username, kLoggedNameBytes), clientOf(req));
        throttle_.recordFailure(name, now);
        store.setDeadline(std::chrono::steady_clock::now() + kDatabaseWait);
        store.transaction(Access::Write, [&] { store.recordLoginFailure(name); });
        return errorResponse(401, "Invalid username or password");
    }
    throttle_.recordSuccess(name);
    // Hashed again before the changes, which then take a moment.
    const std::optional<std::string> rehash =
        check == PasswordCheck::RightAsTyped ? hashPassword(creds.password) : std::nullopt;
    HttpResponse res;
    store.setDeadline(std::chrono::steady_clock::now() + kDatabaseWait);
    store.transaction(Access::Write, [&] {
        store.forgetLoginFailures(name);
        if (rehash) store.setPasswordHash(user->id, *rehash);
        res = sendJson(200, {{"ok", true}});
        openSession(res, store, user->id);
    });
    return res;
}

HttpResponse Api::logOut(const HttpRequest& req, Store& store) {
    for (const std::string& token : sessionTokens(req)) {
        if (!token.empty() && token.size() <= kMaxTokenChars) store.deleteSession(hasher_.hash(token));
    }
    return loggedOut(req);
}

HttpResponse Api::loggedOut(const HttpRequest&) const {
    HttpResponse res = sendJson(200, {{"ok", true}});
    res.headers.emplace_back("Set-Cookie", removedSessionCookies("/", secureCookies()).front());
    return res;
}

HttpResponse Api::session(const HttpRequest& req, Store& store) {
    auto user = currentUser(req, store);
    if (!user) return noSession(req);
    return sendJson(200, {{"loggedIn", true}, {"username", user->username}});
}

HttpResponse Api::noSession(const HttpRequest&) const {
    return sendJson(200, {{"loggedIn", false}});
}

HttpResponse Api::getSettings(const HttpRequest&, Store& store, const User& user) {
    return sendJson(200, toJson(store.accountSettings(user.id).value_or(AccountSettings{})));
}

HttpResponse Api::putSettings(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto parsed = parseAccountSettings(std::get<json>(body));
    if (auto* error = std::get_if<FieldError>(&parsed)) return errorResponse(400, error->message);
    const auto& settings = std::get<AccountSettings>(parsed);
    store.saveAccountSettings(user.id, settings);
    return sendJson(200, toJson(settings));
}

HttpResponse Api::postResult(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    const json& fields = std::get<json>(body);
    auto parsed = parseExerciseResult(fields);
    if (auto* error = std::get_if<FieldError>(&parsed)) return errorResponse(400, error->message);
    // Optional, for older clients; a result sent again under its id is stored once and answered
    // as the first time, so a client that never heard the answer can simply send it again.
    std::optional<std::string> clientId;
    if (auto id = fields.find("id"); id != fields.end() && !id->is_null()) {
        if (id->is_string()) clientId = canonicalUuid(id->get_ref<const std::string&>());
        if (!clientId) return errorResponse(400, "id must be a UUID such as 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b");
    }
    store.addResult(user.id, std::get<ExerciseResult>(parsed), clientId, nowMs());
    return sendJson(201, {{"ok", true}});
}

HttpResponse Api::getResults(const HttpRequest&, Store& store, const User& user) {
    return sendJson(200, toJson(store.resultsSummary(user.id)));
}

HttpResponse Api::getResultsStats(const HttpRequest& req, Store& store, const User& user) {
    return statsOf(req, store, user.id);
}

HttpResponse Api::statsOf(const HttpRequest& req, Store& store, std::int64_t userId) {
    auto text = queryParameter(req.target, "tzOffsetMinutes");
    auto offset = text ? parseSmallInteger(*text, 4) : std::nullopt;
    if (!offset || !isValidTzOffset(*offset)) return errorResponse(400, kBadTzOffset);
    // Optional: the last `days` local days only (the practice screen's weak notes ask for 90).
    std::optional<int> days;
    if (hasQueryParameter(req.target, "days")) {
        auto daysText = queryParameter(req.target, "days");
        days = daysText ? parseSmallInteger(*daysText, 3) : std::nullopt;
        if (!days || *days < 1 || *days > kStatsDays) return errorResponse(400, kBadStatsDays);
    }
    return sendJson(200, toJson(store.resultsStats(userId, nowMs(), *offset, days)));
}

}  // namespace pimlow::server

#include "api/api.h"
#include "api/api_json.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "api/result_id.h"
#include "api/route_path.h"
#include "api/username.h"
#include "http/client_address.h"
#include "http/query.h"
#include "http/request_log.h"
#include "http/session_cookie.h"
#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/printable_text.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"

namespace pimlow::server {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxTokenChars = 128;
// Two hashes running and four waiting: a full queue clears within a second. Two places are kept for
// log-ins likely to be their owner's, and one address holds at most two.
constexpr int kHashingPlaces = 6;
constexpr int kHashingPlacesReserved = 2;
constexpr int kHashingPlacesPerAddress = 2;
constexpr const char* kHashingRetryAfterSeconds = "1";
// What a client sent is cut to this much in the log.
constexpr std::size_t kLoggedNameBytes = 64;

// Results an account may store in a minute: far above anyone's pace (an exercise takes seconds), and
// enough for a window's kept results to go at once; a bound on how fast one account grows the data.
constexpr int kResultsPerMinute = 600;
constexpr std::int64_t kMinuteMs = 60'000;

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
    if (body.is_discarded()) return errorResponse(400, "Malformed JSON", "serverErrorMalformedJson");
    return body;
}

namespace {

struct Credentials {
    std::string username;
    std::string password;
};

std::variant<Credentials, HttpResponse> credentials(const HttpRequest& req) {
    auto parsed = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const json& body = std::get<json>(parsed);
    if (!body.is_object()) return errorResponse(400, "Body must be a JSON object", "serverErrorBodyNotObject");
    auto username = body.find("username");
    auto password = body.find("password");
    if (username == body.end() || !username->is_string()) {
        return errorResponse(400, "username must be a string", "serverErrorUsernameNotText");
    }
    if (password == body.end() || !password->is_string()) {
        return errorResponse(400, "password must be a string", "serverErrorPasswordNotText");
    }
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
    return errorResponse(401, "Not logged in", "serverErrorNotLoggedIn");
}

HttpResponse busyHashing() {
    HttpResponse busy = errorResponse(503, "The server is busy checking other passwords. Try again in a moment.",
                                      "serverErrorHashingBusy");
    busy.headers.emplace_back("Retry-After", kHashingRetryAfterSeconds);
    return busy;
}

// The interface names the wait from Retry-After.
HttpResponse tooManyLogIns(long long wait) {
    HttpResponse res = errorResponse(
        429, "Too many failed log-ins. Try again in " + std::to_string(wait) + (wait == 1 ? " second." : " seconds."),
        "serverErrorLoginThrottled");
    res.headers.emplace_back("Retry-After", std::to_string(wait));
    return res;
}

}  // namespace

Api::Api(const Config& config, StorePool& stores)
    : config_(config),
      stores_(stores),
      hasher_(config.sessionSecret),
      hashing_(kHashingPlaces, kHashingPlacesReserved, kHashingPlacesPerAddress),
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
        // Reads the account first, then goes on on the hashing lane when there is a hash to check.
        {"POST", "/api/auth/login", Lane::Store, Anyone{&Api::logIn}},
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
        {"GET", "/api/classes/{class}/degrees", Lane::Store, InClass{ClassCaller::Teacher, &Api::classDegrees}},
        // Assignments: the teacher sets and deletes them; the teacher sees everyone's progress, a
        // student their own.
        {"POST", "/api/classes/{class}/assignments", Lane::Store,
         InClass{ClassCaller::Teacher, &Api::createAssignment}},
        {"GET", "/api/classes/{class}/assignments", Lane::Store,
         InClass{ClassCaller::TeacherOrMember, &Api::classAssignments}},
        {"DELETE", "/api/classes/{class}/assignments/{assignment}", Lane::Store,
         InClass{ClassCaller::Teacher, &Api::deleteAssignment}},
        {"GET", "/api/classes/{class}/export.csv", Lane::Store, InClass{ClassCaller::Teacher, &Api::exportGradebook}},
        {"GET", "/api/assignments", Lane::Store, SignedIn{&Api::ownAssignments}},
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
    if (req.headerCount("Host") != 1) {
        return errorResponse(400, "A request must carry exactly one Host header", "serverErrorHostHeader");
    }
    if (!hostAllowed(req)) return errorResponse(403, "Unknown host", "serverErrorUnknownHost");
    return std::nullopt;
}

// Another site can make a browser send a simple request (a form, a no-cors fetch) but never one
// with its own Origin passed off as ours, nor with a JSON body.
std::optional<HttpResponse> Api::changeRefusal(const HttpRequest& req) const {
    if (!changesState(req.method)) return std::nullopt;
    if (req.hasHeader("Origin") && !originAllowed(req.header("Origin"))) {
        return errorResponse(403, "Cross-origin request refused", "serverErrorCrossOrigin");
    }
    if (!isJsonContentType(req.header("Content-Type")))
        return errorResponse(415, "Content-Type must be application/json", "serverErrorContentType");
    return std::nullopt;
}

Dispatch Api::route(HttpRequest&& request) {
    if (request.path.empty()) return answer(errorResponse(400, "Bad request", "serverErrorBadRequest"));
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
    if (allowed.empty() && isApiPath(request.path))
        return answer(errorResponse(404, "Not found", "serverErrorNotFound"));
    if (allowed.empty() && method == "GET") {
        return {Lane::Inline, [this, req = std::move(request)] { return files_.serve(req); }};
    }
    HttpResponse refusal = errorResponse(405, "Method not allowed", "serverErrorMethodNotAllowed");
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
    auto place = hashing_.enter(clientKey(request), false);
    if (!place) return answer(busyHashing());
    // Waiting for other passwords' hashes is not waiting for the database: its wait starts on its thread.
    // The place is given up before the answer goes, so that a client's next request finds it free.
    return {route.lane, [this, &route, place, req = std::move(request)]() mutable {
                HttpResponse res = call(route, req, std::chrono::steady_clock::now() + kDatabaseWait);
                place.reset();
                return res;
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

// A log-in's second half, and whatever else runs outside its request's lease.
HttpResponse Api::inOwnTransaction(const std::function<HttpResponse(Store&)>& work) {
    try {
        auto store = stores_.lease(std::chrono::steady_clock::now() + kDatabaseWait);
        HttpResponse res;
        store->transaction(Access::Write, [&] { res = work(*store); });
        storage_.served();
        return res;
    } catch (const StoreFailure& e) {
        return storage_.failed(e);
    }
}

std::string Api::clientKey(const HttpRequest& req) const {
    return addressKey(clientAddress(req, config_.trustedProxies));
}

Api::Attempt Api::countAttempt(Store& store, const ThrottleKeys& keys) {
    ThrottleUpdate update = store.stepThrottles(failureSteps(keys), true);
    long long wait = 0;
    if (!update.stepped) {
        // A lock that ended between the reading and now still asks for a second.
        wait = 1;
        for (const ThrottleState& state : update.before) wait = std::max(wait, waitSeconds(state, update.nowMs));
    }
    return {wait, std::move(update.before)};
}

void Api::forgiveAttempt(Store& store, const ThrottleKeys& keys) {
    if (!keys.empty()) store.stepThrottles(forgivingSteps(keys), false);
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
    if (auto refused = nameRefusal(creds.username, NameKind::Username)) {
        return errorResponse(400, refused->message, refused->code);
    }
    const std::string password = normalizedPassword(creds.password);
    auto passwordLength = printableChars(password).value_or(password.size());
    if (passwordLength < kMinPasswordChars) return errorResponse(400, kPasswordTooShort, "serverErrorPasswordShort");
    if (creds.password.size() > kMaxPasswordBytes) {
        return errorResponse(400, "Password is too long", "serverErrorPasswordLong");
    }
    const std::string folded = foldedUsername(creds.username);
    const std::string skeleton = usernameSkeleton(creds.username);
    auto refuseClash = [](NameClash clash) {
        return clash == NameClash::Taken ? errorResponse(409, "Username already taken", "serverErrorUsernameTaken")
                                         : errorResponse(409, "Username looks too much like one already taken",
                                                         "serverErrorUsernameConfusable");
    };
    // A name already taken is refused before the hash is paid for.
    NameClash clash = NameClash::None;
    store.transaction(Access::Read, [&] { clash = store.nameClash(folded, skeleton); });
    if (clash != NameClash::None) return refuseClash(clash);
    auto hash = hashPassword(password);
    if (!hash) return errorResponse(500, "Could not store the password", "serverErrorPasswordNotStored");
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

// On the store lane, in one transaction: the throttles, then the account. Only a known account's
// password is hashed, on the hashing lane, after that transaction; an unknown name is refused after
// as long as a check takes, without one.
HttpResponse Api::logIn(const HttpRequest& req, Store& store) {
    auto parsed = credentials(req);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    auto& creds = std::get<Credentials>(parsed);
    const std::string name = foldedUsername(creds.username);
    const std::string client = clientAddress(req, config_.trustedProxies);
    const std::string clientCounted = addressKey(client);
    LogInAttempt attempt{std::nullopt,
                         creds.username,
                         std::move(creds.password),
                         client,
                         throttleKey(Throttle::LogInNameFromAddress, clientCounted + " " + nameDigest(name)),
                         {}};
    attempt.counted.emplace_back(Throttle::LogInNameFromAddress, attempt.nameKey);
    // A signed-in user checking their own password again is its owner, whatever else their address tried.
    const bool checkingAgain = !sessionTokens(req).empty() && [&] {
        auto signedIn = currentUser(req, store);
        return signedIn && foldedUsername(signedIn->username) == name;
    }();
    if (!checkingAgain) {
        attempt.counted.emplace_back(Throttle::LogInFromAddress,
                                     throttleKey(Throttle::LogInFromAddress, clientCounted));
    }
    const Attempt counted = countAttempt(store, attempt.counted);
    if (counted.wait > 0) return tooManyLogIns(counted.wait);
    if (attempt.password.size() <= kMaxPasswordBytes) attempt.user = store.findUser(creds.username, name);
    if (!attempt.user) {
        spdlog::warn("failed log-in for {} from {}", quotedForLog(creds.username, kLoggedNameBytes), client);
        HttpResponse res = errorResponse(401, "Invalid username or password", "serverErrorInvalidCredentials");
        res.notBefore = std::chrono::steady_clock::now() + std::chrono::microseconds(checkMicros_.load());
        return res;
    }
    const bool likelyOwner = checkingAgain || counted.before[0].count == 0;
    auto place = hashing_.enter(clientCounted, likelyOwner);
    if (!place) {
        forgiveAttempt(store, attempt.counted);  // turned away unchecked: no guess was made
        return busyHashing();
    }
    HttpResponse res;
    res.next =
        std::make_shared<Dispatch>(Dispatch{Lane::Hashing, [this, attempt = std::move(attempt), place]() mutable {
                                                HttpResponse done = finishLogIn(attempt);
                                                place.reset();
                                                return done;
                                            }});
    return res;
}

// The attempt was counted as a failure before it was made: a right password forgives the name's
// failures from this address and takes the attempt back from the address's count. Hashed again
// before the changes, which then take a moment.
HttpResponse Api::finishLogIn(const LogInAttempt& attempt) {
    const PasswordCheck check = timedCheck(*attempt.user, attempt.password);
    if (check == PasswordCheck::Wrong) {
        spdlog::warn("failed log-in for {} from {}", quotedForLog(attempt.typedName, kLoggedNameBytes), attempt.client);
        return errorResponse(401, "Invalid username or password", "serverErrorInvalidCredentials");
    }
    const std::optional<std::string> rehash =
        check == PasswordCheck::RightAsTyped ? hashPassword(attempt.password) : std::nullopt;
    return inOwnTransaction([&](Store& store) {
        store.forgetThrottle(attempt.nameKey);
        forgiveAttempt(store, ThrottleKeys(attempt.counted.begin() + 1, attempt.counted.end()));
        if (rehash) store.setPasswordHash(attempt.user->id, *rehash);
        HttpResponse res = sendJson(200, {{"ok", true}});
        openSession(res, store, attempt.user->id);
        return res;
    });
}

// Each check teaches how long the next unknown name's refusal takes.
PasswordCheck Api::timedCheck(const User& user, const std::string& password) {
    const auto start = std::chrono::steady_clock::now();
    const PasswordCheck check = checkPassword(user.passwordHash, password);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    checkMicros_.store((7 * checkMicros_.load() + micros) / 8);
    return check;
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
    if (auto* error = std::get_if<FieldError>(&parsed)) return errorResponse(400, error->message, error->code);
    const auto& settings = std::get<AccountSettings>(parsed);
    store.saveAccountSettings(user.id, settings);
    return sendJson(200, toJson(settings));
}

HttpResponse Api::postResult(const HttpRequest& req, Store& store, const User& user) {
    auto body = jsonBody(req);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    const json& fields = std::get<json>(body);
    auto parsed = parseExerciseResult(fields);
    if (auto* error = std::get_if<FieldError>(&parsed)) return errorResponse(400, error->message, error->code);
    // Optional, for older clients; a result sent again under its id is stored once and answered
    // as the first time, so a client that never heard the answer can simply send it again.
    std::optional<std::string> clientId;
    if (auto id = fields.find("id"); id != fields.end() && !id->is_null()) {
        if (id->is_string()) clientId = canonicalUuid(id->get_ref<const std::string&>());
        if (!clientId) {
            return errorResponse(400, "id must be a UUID such as 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b",
                                 "serverErrorResultId");
        }
    }
    // Optional too: the account the result was made under. A window that still shows another
    // account than its cookie's (a sign-in in another window) must not store its results here.
    if (auto account = fields.find("account"); account != fields.end() && !account->is_null()) {
        if (!account->is_string()) {
            return errorResponse(400, "account must be the name of the account it was made under",
                                 "serverErrorResultAccountField");
        }
        if (account->get_ref<const std::string&>() != user.username) {
            return errorResponse(409, "This result belongs to another account", "serverErrorResultAccount");
        }
    }
    const std::int64_t now = nowMs();
    if (auto oldest = store.nthNewestResultAt(user.id, kResultsPerMinute); oldest && *oldest > now - kMinuteMs) {
        const long long wait = std::max<long long>(1, (*oldest + kMinuteMs - now + 999) / 1000);
        HttpResponse res =
            errorResponse(429, "Too many results at once. Try again in a moment.", "serverErrorResultRate");
        res.headers.emplace_back("Retry-After", std::to_string(wait));
        return res;
    }
    store.addResult(user.id, std::get<ExerciseResult>(parsed), clientId, now);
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
    if (!offset || !isValidTzOffset(*offset)) return errorResponse(400, kBadTzOffset, "serverErrorTzOffset");
    // Optional: the last `days` local days only (the practice screen's weak notes ask for 90).
    std::optional<int> days;
    if (hasQueryParameter(req.target, "days")) {
        auto daysText = queryParameter(req.target, "days");
        days = daysText ? parseSmallInteger(*daysText, 3) : std::nullopt;
        if (!days || *days < 1 || *days > kStatsDays) return errorResponse(400, kBadStatsDays, "serverErrorStatsDays");
    }
    return sendJson(200, toJson(store.resultsStats(userId, nowMs(), *offset, days)));
}

}  // namespace pimlow::server

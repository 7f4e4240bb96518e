#include "api.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <functional>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"

namespace pimlow::server {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char* kSessionCookie = "pimlow_session";
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kMaxUsernameChars = 64;
constexpr std::size_t kMinPasswordChars = 8;
constexpr std::size_t kMaxPasswordBytes = 4096;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void sendJson(Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json");
}

void sendError(Response& res, int status, const std::string& message) {
    sendJson(res, status, {{"error", message}});
}

// The body as JSON, or an answer of 400 already given.
std::optional<json> jsonBody(const Request& req, Response& res) {
    auto body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        sendError(res, 400, "Malformed JSON");
        return std::nullopt;
    }
    return body;
}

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

std::optional<Credentials> credentials(const json& body, Response& res) {
    if (!body.is_object()) {
        sendError(res, 400, "Body must be a JSON object");
        return std::nullopt;
    }
    auto username = body.find("username");
    auto password = body.find("password");
    if (username == body.end() || !username->is_string()) {
        sendError(res, 400, "username must be a string");
        return std::nullopt;
    }
    if (password == body.end() || !password->is_string()) {
        sendError(res, 400, "password must be a string");
        return std::nullopt;
    }
    return Credentials{username->get<std::string>(), password->get<std::string>()};
}

std::string cookieValue(const Request& req, const std::string& name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::size_t start = header.find_first_not_of(' ', at);
        if (start < end) {
            std::size_t eq = header.find('=', start);
            if (eq < end && header.compare(start, eq - start, name) == 0) return header.substr(eq + 1, end - eq - 1);
        }
        at = end + 1;
    }
    return "";
}

bool changesState(const std::string& method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

bool isJsonContentType(const std::string& value) {
    std::string type = value.substr(0, value.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

}  // namespace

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

bool Api::hostAllowed(const Request& req) const {
    const std::string host = req.get_header_value("Host");
    for (const auto& allowed : hosts_) {
        if (host == allowed) return true;
    }
    return false;
}

bool Api::originAllowed(const std::string& origin) const {
    for (const auto& allowed : hosts_) {
        if (origin == "http://" + allowed) return true;
    }
    return false;
}

std::optional<User> Api::currentUser(const Request& req) {
    const std::string token = cookieValue(req, kSessionCookie);
    if (token.empty() || token.size() > 128) return std::nullopt;
    return stores_.forThisThread().sessionUser(hasher_.hash(token), nowMs());
}

void Api::openSession(Response& res, std::int64_t userId) {
    const std::string token = newSessionToken();
    const std::int64_t now = nowMs();
    stores_.forThisThread().createSession(hasher_.hash(token), userId, now + kSessionLifetimeMs, now);
    res.set_header("Set-Cookie",
                   std::string(kSessionCookie) + "=" + token +
                       "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(kSessionLifetimeMs / 1000));
}

void Api::install(httplib::Server& server) {
    server.set_payload_max_length(kMaxBodyBytes);

    server.set_pre_routing_handler([this](const Request& req, Response& res) {
        if (!hostAllowed(req)) {
            sendError(res, 403, "Unknown host");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The body limit holds for a Content-Length only: a chunked body would be read whole, however long.
        if (req.has_header("Transfer-Encoding")) {
            sendError(res, 411, "Content-Length required");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/api/", 0) == 0 && changesState(req.method)) {
            const std::string origin = req.get_header_value("Origin");
            if (req.has_header("Origin") && !originAllowed(origin)) {
                sendError(res, 403, "Cross-origin request refused");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (!isJsonContentType(req.get_header_value("Content-Type"))) {
                sendError(res, 415, "Content-Type must be application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    using Handler = void (Api::*)(const Request&, Response&);
    auto bind = [this](Handler handler) {
        return [this, handler](const Request& req, Response& res) { (this->*handler)(req, res); };
    };
    server.Post("/api/auth/register", bind(&Api::registerUser));
    server.Post("/api/auth/login", bind(&Api::logIn));
    server.Post("/api/auth/logout", bind(&Api::logOut));
    server.Get("/api/auth/session", bind(&Api::session));
    server.Get("/api/settings", bind(&Api::getSettings));
    server.Put("/api/settings", bind(&Api::putSettings));
    server.Post("/api/results", bind(&Api::postResult));
    server.Get("/api/results", bind(&Api::getResults));

    auto notFound = [](const Request&, Response& res) { sendError(res, 404, "Not found"); };
    for (const char* pattern : {"/api", "/api/.*"}) {
        server.Get(pattern, notFound);
        server.Post(pattern, notFound);
        server.Put(pattern, notFound);
        server.Patch(pattern, notFound);
        server.Delete(pattern, notFound);
        server.Options(pattern, notFound);
    }
    server.Get(".*", [this](const Request& req, Response& res) { files_.serve(req, res); });

    server.set_error_handler([](const Request&, Response& res) {
        if (!res.body.empty()) return;
        const char* message = res.status == 413   ? "Request body too large"
                              : res.status == 404 ? "Not found"
                              : res.status == 405 ? "Method not allowed"
                                                  : "Bad request";
        sendError(res, res.status, message);
    });
    server.set_exception_handler([](const Request& req, Response& res, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        spdlog::error("{} {} failed: {}", req.method, req.path, what);
        sendError(res, 500, "Internal server error");
    });
}

void Api::registerUser(const Request& req, Response& res) {
    auto body = jsonBody(req, res);
    if (!body) return;
    auto creds = credentials(*body, res);
    if (!creds) return;
    auto length = printableLength(creds->username);
    if (!length || *length == 0 || *length > kMaxUsernameChars) {
        return sendError(res, 400, "Username must be 1 to 64 characters, without control characters");
    }
    auto passwordLength = printableLength(creds->password).value_or(creds->password.size());
    if (passwordLength < kMinPasswordChars) return sendError(res, 400, "Password must be at least 8 characters");
    if (creds->password.size() > kMaxPasswordBytes) return sendError(res, 400, "Password is too long");
    Store& store = stores_.forThisThread();
    if (store.findUser(creds->username)) return sendError(res, 409, "Username already taken");
    auto hash = hashPassword(creds->password);
    if (!hash) return sendError(res, 500, "Could not store the password");
    auto [outcome, userId] = store.createUser(creds->username, *hash, nowMs());
    if (outcome == CreateUserOutcome::NameTaken) return sendError(res, 409, "Username already taken");
    spdlog::info("registered a new account");
    openSession(res, userId);
    sendJson(res, 201, {{"ok", true}});
}

void Api::logIn(const Request& req, Response& res) {
    auto body = jsonBody(req, res);
    if (!body) return;
    auto creds = credentials(*body, res);
    if (!creds) return;
    const std::string name = usernameKey(creds->username);
    const auto now = LoginThrottle::Clock::now();
    if (auto wait = throttle_.waitSeconds(name, now); wait > 0) {
        res.set_header("Retry-After", std::to_string(wait));
        return sendError(
            res, 429,
            "Too many failed log-ins. Try again in " + std::to_string(wait) + (wait == 1 ? " second." : " seconds."));
    }
    auto user =
        creds->password.size() <= kMaxPasswordBytes ? stores_.forThisThread().findUser(creds->username) : std::nullopt;
    const bool ok =
        user ? verifyPassword(user->passwordHash, creds->password) : (verifyAgainstDummy(creds->password), false);
    if (!ok) {
        throttle_.recordFailure(name, now);
        return sendError(res, 401, "Invalid username or password");
    }
    throttle_.recordSuccess(name);
    openSession(res, user->id);
    sendJson(res, 200, {{"ok", true}});
}

void Api::logOut(const Request& req, Response& res) {
    const std::string token = cookieValue(req, kSessionCookie);
    if (!token.empty() && token.size() <= 128) stores_.forThisThread().deleteSession(hasher_.hash(token));
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    sendJson(res, 200, {{"ok", true}});
}

void Api::session(const Request& req, Response& res) {
    auto user = currentUser(req);
    if (!user) return sendJson(res, 200, {{"loggedIn", false}});
    sendJson(res, 200, {{"loggedIn", true}, {"username", user->username}});
}

void Api::getSettings(const Request& req, Response& res) {
    auto user = currentUser(req);
    if (!user) return sendError(res, 401, "Not logged in");
    sendJson(res, 200, toJson(stores_.forThisThread().accountSettings(user->id).value_or(AccountSettings{})));
}

void Api::putSettings(const Request& req, Response& res) {
    auto user = currentUser(req);
    if (!user) return sendError(res, 401, "Not logged in");
    auto body = jsonBody(req, res);
    if (!body) return;
    auto parsed = parseAccountSettings(*body);
    if (auto* error = std::get_if<FieldError>(&parsed)) return sendError(res, 400, error->message);
    const auto& settings = std::get<AccountSettings>(parsed);
    stores_.forThisThread().saveAccountSettings(user->id, settings);
    sendJson(res, 200, toJson(settings));
}

void Api::postResult(const Request& req, Response& res) {
    auto user = currentUser(req);
    if (!user) return sendError(res, 401, "Not logged in");
    auto body = jsonBody(req, res);
    if (!body) return;
    auto parsed = parseExerciseResult(*body);
    if (auto* error = std::get_if<FieldError>(&parsed)) return sendError(res, 400, error->message);
    stores_.forThisThread().addResult(user->id, std::get<ExerciseResult>(parsed), nowMs());
    sendJson(res, 201, {{"ok", true}});
}

void Api::getResults(const Request& req, Response& res) {
    auto user = currentUser(req);
    if (!user) return sendError(res, 401, "Not logged in");
    sendJson(res, 200, stores_.forThisThread().resultsSummary(user->id));
}

}  // namespace pimlow::server

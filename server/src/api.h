// The JSON API under "/api/", the guards every request passes first, and the route table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "crypto.h"
#include "http_message.h"
#include "http_server.h"
#include "login_throttle.h"
#include "static_files.h"
#include "store.h"

namespace pimlow::server {

// One SQLite connection per worker thread: a connection must not be shared between threads.
class StorePool {
public:
    explicit StorePool(std::filesystem::path file) : file_(std::move(file)) {}
    Store& forThisThread();

private:
    std::filesystem::path file_;
};

class Api {
public:
    Api(const Config& config, StorePool& stores);
    // Applies the guards and picks the handler and the lane it runs on.
    Dispatch route(HttpRequest&& request);

    using Handler = HttpResponse (Api::*)(const HttpRequest&);
    struct Route {
        const char* method;
        const char* path;
        Lane lane;
        Handler handler;
    };

private:
    std::optional<HttpResponse> guard(const HttpRequest& req) const;
    bool hostAllowed(const HttpRequest& req) const;
    bool originAllowed(const std::string& origin) const;
    std::optional<User> currentUser(const HttpRequest& req);
    void openSession(HttpResponse& res, std::int64_t userId);

    HttpResponse registerUser(const HttpRequest& req);
    HttpResponse logIn(const HttpRequest& req);
    HttpResponse logOut(const HttpRequest& req);
    HttpResponse session(const HttpRequest& req);
    HttpResponse getSettings(const HttpRequest& req);
    HttpResponse putSettings(const HttpRequest& req);
    HttpResponse postResult(const HttpRequest& req);
    HttpResponse getResults(const HttpRequest& req);
    HttpResponse getResultsStats(const HttpRequest& req);
    HttpResponse interfaceFile(const HttpRequest& req);

    static const std::vector<Route>& routes();

    Config config_;
    StorePool& stores_;
    TokenHasher hasher_;
    LoginThrottle throttle_;
    StaticFiles files_;
    std::vector<std::string> hosts_;
};

}  // namespace pimlow::server

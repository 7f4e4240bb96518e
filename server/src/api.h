// The JSON API under "/api/" and the guards every request passes first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "config.h"
#include "crypto.h"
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
    void install(httplib::Server& server);

private:
    bool hostAllowed(const httplib::Request& req) const;
    bool originAllowed(const std::string& origin) const;
    std::optional<User> currentUser(const httplib::Request& req);
    void openSession(httplib::Response& res, std::int64_t userId);

    void registerUser(const httplib::Request& req, httplib::Response& res);
    void logIn(const httplib::Request& req, httplib::Response& res);
    void logOut(const httplib::Request& req, httplib::Response& res);
    void session(const httplib::Request& req, httplib::Response& res);
    void getSettings(const httplib::Request& req, httplib::Response& res);
    void putSettings(const httplib::Request& req, httplib::Response& res);
    void postResult(const httplib::Request& req, httplib::Response& res);
    void getResults(const httplib::Request& req, httplib::Response& res);

    Config config_;
    StorePool& stores_;
    TokenHasher hasher_;
    LoginThrottle throttle_;
    StaticFiles files_;
    std::vector<std::string> hosts_;
};

}  // namespace pimlow::server

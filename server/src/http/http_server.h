// The connection layer: accepts loopback connections, reads each request whole under a deadline
// and size limits, hands it to the router and writes the answers back in order.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "http/http_message.h"

namespace pimlow::server {

// Where a request's work runs. I/O threads only parse and write; a slow request (a password
// hash, a long query) must never hold up the connections of others.
enum class Lane {
    Inline,   // cheap and without I/O: run on the connection's own thread
    Store,    // database work: a small pool of threads, as many as the store has connections
    Hashing,  // password hashing: two threads, so at most two 64 MiB hashes at once
};

struct Dispatch {
    Lane lane;
    std::function<HttpResponse()> run;
};

// Called on an I/O thread for each complete request; the work it returns runs on its lane.
using Router = std::function<Dispatch(HttpRequest&&)>;

// The limits every request is read under.
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
inline constexpr std::size_t kBodyLimit = 64 * 1024;

class HttpServer {
public:
    // `storeThreads` run the Store lane's work: as many as there are database connections.
    explicit HttpServer(Router router, int storeThreads = 4);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; the error text when that fails.
    std::string listen(const std::string& host, int port);
    // Serves on a socket that already listens (one handed over by the process that started this one).
    std::string adopt(int listeningSocket);
    // Serves until SIGTERM or SIGINT; then stops accepting, answers the requests already begun and
    // returns once every connection has ended.
    void run();
    // Behind a proxy: once stopping, idle connections are left to their client for up to `grace`
    // (a request that comes on one is answered), rather than closed at once. None by default.
    void setStopGrace(std::chrono::milliseconds grace);

    struct Impl;  // the connections reach their server's pools through it

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pimlow::server

/*
 * Accepts TCP connections and serves HTTP/1.1 on them with Boost.Beast. Each accepted socket gets
 * its own strand and a Connection, which reads one request at a time under size and time limits,
 * turns it into an HttpRequest and hands it to the router. The router's Dispatch picks where the
 * handler runs: inline on the connection's strand, or on the store or hashing pool, whose answer
 * is posted back to the strand to be written. After each answer the connection either awaits the
 * next request or lingers and closes. A shared connection count keeps accepting within the
 * descriptor limit.
 */
#include "http_server.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace pimlow::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

// A kept-alive connection may wait long for its next request; once a request has begun, it has
// a short while to arrive whole, however slowly its bytes trickle in.
constexpr auto kIdleTimeout = std::chrono::seconds(60);
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// After a refusal that closes the connection, what the client still sends is read and dropped for
// a moment, so that closing with unread input does not reset the connection before the answer
// has been read.
constexpr auto kLingerTimeout = std::chrono::seconds(2);
// Once 8 MiB have been read and dropped, the linger ends early, however fast the client still
// sends.
constexpr std::size_t kLingerBytes = 8 << 20;
// Beast's limits: a header over 16 KiB is answered 431 and a body over 64 KiB is answered 413 (see
// onRead).
constexpr std::uint32_t kHeaderLimit = 16 * 1024;
constexpr std::uint64_t kBodyLimit = 64 * 1024;
constexpr int kIoThreads = 2;
constexpr int kStoreThreads = 4;
constexpr int kHashThreads = 2;
// Upper bound on simultaneous connections, however high the descriptor limit is.
constexpr int kMaxConnections = 4000;
// Descriptors kept free of connections for the database, the interface's files and the pools.
constexpr int kReservedDescriptors = 64;

// Builds {"error":"<message>"} by plain concatenation with no escaping, so the message must
// already be valid inside a JSON string.
std::string jsonError(std::string_view message) {
    std::string body = "{\"error\":\"";
    body += message;  // fixed texts without quotes or backslashes
    body += "\"}";
    return body;
}

// Every error answer is JSON and marked no-store so that no cache keeps a copy.
HttpResponse errorResponse(int status, std::string_view message) {
    HttpResponse res;
    res.status = status;
    res.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    res.body = jsonError(message);
    return res;
}

// As many connections as the descriptor limit allows, raised to its hard limit first.
int connectionCap() {
    // Example: a soft limit of 1024 raised to a hard limit of 4096 gives 4096 - 64 = 4032, clamped
    // to 4000; left at 1024 it gives 960. If raising fails, the re-read keeps the old soft limit;
    // if the limit cannot be read at all, 256.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // RLIM_INFINITY and other huge limits are cut to one million before the subtraction, so the
    // value fits a long long.
    const auto usable = static_cast<long long>(std::min<rlim_t>(limit.rlim_cur, 1'000'000)) - kReservedDescriptors;
    return static_cast<int>(std::clamp<long long>(usable, 16, kMaxConnections));
}

}  // namespace

struct HttpServer::Impl {
    explicit Impl(Router r) : router(std::move(r)) {}

    net::io_context ioc{kIoThreads};
    net::thread_pool storePool{kStoreThreads};
    net::thread_pool hashPool{kHashThreads};
    Router router;
    // Raised in Connection's constructor and lowered in its destructor, so it counts live
    // Connection objects; accept() compares it with maxConnections.
    std::atomic<int> connections{0};
    int maxConnections = connectionCap();
    std::optional<tcp::acceptor> acceptor;
    // One timer serves both the pause at the cap and the pause after a failed accept; accept()
    // keeps a single chain of either one accept or one wait pending, so the two never overlap.
    std::optional<net::steady_timer> acceptPause;

    void accept();
};

namespace {

// Every pending handler holds a shared_ptr to its Connection, so the object lives until its last
// operation completes and is destroyed once none is pending.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket&& socket, HttpServer::Impl& server) : server_(server), stream_(std::move(socket)) {
        ++server_.connections;
    }
    ~Connection() { --server_.connections; }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts on the socket's strand, where all later handlers of this connection run.
    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
    }

private:
    void awaitRequest() {
        // A fresh parser for each request, since a Beast parser reads one message; the limits are
        // set again each time.
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(kBodyLimit);
        // Pipelined requests are already in the buffer: they are read in order, one at a time.
        if (buffer_.size() > 0) return readRequest();
        // The idle timeout covers only the wait for the first bytes; readRequest then switches to
        // kRequestTimeout.
        stream_.expires_after(kIdleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec) return self->close();
            self->buffer_.commit(n);
            self->readRequest();
        });
    }

    void readRequest() {
        // One deadline for the whole header and body, not renewed per read, so a slow sender is
        // cut off after 10 seconds.
        stream_.expires_after(kRequestTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(error_code ec) {
        if (ec == http::error::body_limit) return refuse(413, "Request body too large");
        if (ec == http::error::header_limit) return refuse(431, "Request header too large");
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
        // Every Beast HTTP parser error shares this category; the limit, end-of-stream and
        // partial-message cases were handled above, so what is left here is a malformed request.
        if (ec && ec.category() == http::make_error_code(http::error::bad_method).category()) {
            return refuse(400, "Bad request");
        }
        if (ec) return close();  // timed out, reset, or gone

        auto& message = parser_->get();
        // Saved before the parser is reset, because send() needs them to shape the answer.
        head_ = message.method() == http::verb::head;
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.path = decodedPath(request.target);
        request.headers.reserve(8);
        for (const auto& field : message) {
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request.body = std::move(message.body());
        parser_.reset();

        Dispatch dispatch = route(std::move(request));
        // Inline runs the handler right here on the strand; the other lanes run it on the hashing
        // or store pool, and the answer is posted back to the strand so that send() never runs on
        // a pool thread.
        if (dispatch.lane == Lane::Inline) return send(runSafely(dispatch.run));
        auto& pool = dispatch.lane == Lane::Hashing ? server_.hashPool : server_.storePool;
        net::post(pool, [self = shared_from_this(), run = std::move(dispatch.run)] {
            HttpResponse response = runSafely(run);
            net::post(self->stream_.get_executor(),
                      [self, response = std::move(response)]() mutable { self->send(std::move(response)); });
        });
    }

    // A throwing router becomes an inline 500 answer instead of an exception escaping into the
    // io_context.
    Dispatch route(HttpRequest&& request) {
        try {
            return server_.router(std::move(request));
        } catch (const std::exception& e) {
            spdlog::error("routing failed: {}", e.what());
            return {Lane::Inline, [] { return errorResponse(500, "Internal server error"); }};
        }
    }

    // Exceptions of any type thrown by a handler become a logged 500 answer.
    static HttpResponse runSafely(const std::function<HttpResponse()>& run) {
        try {
            return run();
        } catch (const std::exception& e) {
            spdlog::error("a request failed: {}", e.what());
        } catch (...) {
            spdlog::error("a request failed");
        }
        return errorResponse(500, "Internal server error");
    }

    // A request that could not be read whole: answered, and the connection closed, since what
    // follows on it cannot be told apart from the rest of this one.
    void refuse(int status, std::string_view message) {
        // The request's own method and version are unknown here, so the answer is HTTP/1.1 with a
        // body and without keep-alive.
        head_ = false;
        keepAlive_ = false;
        version_ = 11;
        parser_.reset();
        HttpResponse response = errorResponse(status, message);
        response.closeConnection = true;
        send(std::move(response));
    }

    void send(HttpResponse&& response) {
        // The response is a member because async_write reads from it until the write completes.
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(response.status));
        for (auto& [name, value] : response.headers) response_.insert(name, value);
        response_.content_length(response.body.size());
        // For HEAD, Content-Length still gives the body's size, but no body is sent.
        if (!head_) response_.body() = std::move(response.body);
        const bool keepAlive = keepAlive_ && !response.closeConnection;
        response_.keep_alive(keepAlive);
        stream_.expires_after(kWriteTimeout);
        http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](error_code ec, std::size_t) {
            if (ec) return self->close();
            // Without keep-alive the connection lingers before closing; with it, the next request
            // is awaited, and may already be in buffer_.
            if (!keepAlive) return self->lingerAndClose();
            self->awaitRequest();
        });
    }

    void lingerAndClose() {
        error_code ignored;
        // Only the sending side is shut down: the client sees the end of the answer while its
        // further input is still read.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.clear();
        stream_.expires_after(kLingerTimeout);
        drain();
    }

    void drain() {
        // Draining stops at 8 MiB, on end of input, on any error, or at the 2-second deadline set
        // by lingerAndClose, whichever comes first.
        if (drained_ >= kLingerBytes) return close();
        stream_.async_read_some(buffer_.prepare(16384), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec) return self->close();
            self->drained_ += n;
            self->buffer_.clear();
            self->drain();
        });
    }

    // Errors are ignored: the socket may already be shut down or closed by an earlier call.
    void close() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    bool head_ = false;
    bool keepAlive_ = false;
    unsigned version_ = 11;
    // Bytes read and dropped while lingering.
    std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
    // At the cap, new connections wait in the backlog until one ends.
    if (connections.load() >= maxConnections) {
        // Polls every 10 ms until a Connection is destroyed and the count drops below the cap.
        acceptPause->expires_after(std::chrono::milliseconds(10));
        acceptPause->async_wait([this](error_code) { accept(); });
        return;
    }
    // Each connection gets its own strand, so its handlers never run at the same time even with
    // several I/O threads.
    acceptor->async_accept(net::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        if (ec) {
            // Out of descriptors or memory: wait a moment instead of spinning.
            spdlog::warn("accepting a connection failed: {}", ec.message());
            acceptPause->expires_after(std::chrono::milliseconds(50));
            acceptPause->async_wait([this](error_code) { accept(); });
            return;
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);  // answers are small: never wait for a delayed ACK
        std::make_shared<Connection>(std::move(socket), *this)->start();
        // The next accept starts only after this connection is set up, keeping one accept pending
        // at a time.
        accept();
    });
}

HttpServer::HttpServer(Router router) : impl_(std::make_unique<Impl>(std::move(router))) {}

HttpServer::~HttpServer() {
    // Stops the I/O threads first, then waits for the tasks already running on both pools.
    impl_->ioc.stop();
    impl_->storePool.join();
    impl_->hashPool.join();
}

std::string HttpServer::listen(const std::string& host, int port) {
    error_code ec;
    tcp::resolver resolver(impl_->ioc);
    // numeric_service: the port is taken as a number and never looked up as a service name.
    auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec) return ec.message();
    // Tries each resolved address in turn and keeps the first that opens, binds and listens; if
    // none does, ec holds the last failure for the message at the end.
    for (const auto& entry : endpoints) {
        tcp::acceptor acceptor(impl_->ioc);
        if (acceptor.open(entry.endpoint().protocol(), ec)) continue;
        // SO_REUSEADDR allows a quick restart on the same port; never SO_REUSEPORT, which would let
        // a second server share a port in use and split its requests.
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (acceptor.bind(entry.endpoint(), ec)) continue;
        if (acceptor.listen(net::socket_base::max_listen_connections, ec)) continue;
        impl_->acceptor.emplace(std::move(acceptor));
        impl_->acceptPause.emplace(impl_->ioc);
        return "";
    }
    return ec ? ec.message() : "no address to listen on";
}

std::string HttpServer::adopt(int listeningSocket) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    // getsockname fails on a descriptor that is not a socket, and gives the address family that
    // selects IPv4 or IPv6 for assign.
    if (::getsockname(listeningSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "not a socket";
    error_code ec;
    tcp::acceptor acceptor(impl_->ioc);
    acceptor.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), listeningSocket, ec);
    if (ec) return ec.message();
    impl_->acceptor.emplace(std::move(acceptor));
    impl_->acceptPause.emplace(impl_->ioc);
    return "";
}

// The calling thread is one of the kIoThreads; run() returns only once the io_context stops, and
// then joins the other threads.
void HttpServer::run() {
    impl_->accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < kIoThreads; ++i) threads.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    for (auto& thread : threads) thread.join();
}

}  // namespace pimlow::server

#include "http/http_server.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "http/request_framing.h"
#include "http/request_log.h"

namespace pimlow::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

// A kept-alive connection may wait long for its next request; once a request has begun (and a new
// connection from its start), it has a short while to arrive whole, however slowly its bytes come.
constexpr auto kIdleTimeout = std::chrono::seconds(60);
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// After a refusal that closes the connection, what the client still sends is read and dropped for
// a moment, so that closing with unread input does not reset the connection before the answer
// has been read.
constexpr auto kLingerTimeout = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 8 << 20;
// The read buffer holds at most a header's worth: a chunk line or a trailer section that does not
// fit is refused like a header that does not.
constexpr std::size_t kReadBufferLimit = kHeaderLimit;
constexpr std::size_t kChunkExtensionLimit = 256;
constexpr int kIoThreads = 2;
constexpr int kHashThreads = 2;
constexpr int kMaxConnections = 4000;
// Descriptors kept free of connections for the database, the interface's files and the pools.
constexpr int kReservedDescriptors = 64;
// How often a stopping server looks whether its kept-alive connections have been closed.
constexpr auto kDrainCheck = std::chrono::milliseconds(50);

std::string kibText(std::size_t bytes) {
    return std::to_string(bytes / 1024) + " KiB";
}

const std::string kHeaderTooLarge = "Request header, trailer or chunk line over " + kibText(kHeaderLimit);
const std::string kBodyTooLarge = "Request body over " + kibText(kBodyLimit);

// As many connections as the descriptor limit allows, raised to its hard limit first.
int connectionCap() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const auto usable = static_cast<long long>(std::min<rlim_t>(limit.rlim_cur, 1'000'000)) - kReservedDescriptors;
    return static_cast<int>(std::clamp<long long>(usable, 16, kMaxConnections));
}

class Connection;

// Connections waiting for a request, longest-waiting first: at the connection cap the first one
// makes room for a newcomer, and a stopping server closes them all.
class IdleConnections {
public:
    bool enter(Connection& connection);  // false once the server is stopping
    void leave(Connection& connection);
    bool any();
    std::shared_ptr<Connection> takeOldest();
    std::vector<std::shared_ptr<Connection>> closeAll();  // and refuses every later enter

private:
    std::mutex mutex_;
    std::list<Connection*> waiting_;
    bool closed_ = false;
};

}  // namespace

struct HttpServer::Impl {
    Impl(Router r, int storeThreads) : router(std::move(r)), storePool(static_cast<std::size_t>(storeThreads)) {}

    // Members are destroyed in reverse order: what connections use while the I/O context and the
    // pools release them comes first, and the pools, which post to the I/O context, come after it.
    Router router;
    std::atomic<int> connections{0};
    std::atomic<bool> stopping{false};
    std::chrono::milliseconds stopGrace{0};
    const int maxConnections = connectionCap();
    IdleConnections idle;
    net::io_context ioc{kIoThreads};
    net::thread_pool storePool;
    net::thread_pool hashPool{kHashThreads};
    // The acceptor, its pause and the signals share one strand, so that a stop never races an accept.
    net::strand<net::io_context::executor_type> acceptStrand{net::make_strand(ioc)};
    std::optional<tcp::acceptor> acceptor;
    net::steady_timer acceptPause{acceptStrand};
    net::signal_set signals{acceptStrand, SIGTERM, SIGINT};
    net::steady_timer drainCheck{acceptStrand};

    void accept();
    void pauseAccepting(std::chrono::milliseconds pause);
    void stop();
    void awaitDrain(std::chrono::steady_clock::time_point deadline);
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket&& socket, HttpServer::Impl& server)
        : server_(server), stream_(std::move(socket)), delay_(stream_.get_executor()) {
        ++server_.connections;
        error_code ec;
        const auto remote = stream_.socket().remote_endpoint(ec);
        if (!ec) {
            // An IPv4 client of a dual-stack socket is named as IPv4.
            const auto address = remote.address();
            peer_ = address.is_v6() && address.to_v6().is_v4_mapped()
                        ? net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string()
                        : address.to_string();
        }
    }
    ~Connection() {
        server_.idle.leave(*this);
        --server_.connections;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            self->stream_.expires_after(kRequestTimeout);  // for the first request, from the start
            self->awaitRequest();
        });
    }

    // From any thread: the pending read ends, and with it the connection.
    void closeSoon() {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
    }

private:
    friend class IdleConnections;

    void awaitRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        parser_->body_limit(kBodyLimit);
        parser_->on_chunk_header(onChunkHeader_);
        // Pipelined requests are already in the buffer: they are read in order, one at a time.
        if (buffer_.size() > 0) {
            stream_.expires_after(kRequestTimeout);
            return readHeader();
        }
        if (!server_.idle.enter(*this)) return close();
        if (!firstRequest_) stream_.expires_after(kIdleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t n) {
            self->server_.idle.leave(*self);
            if (ec) return self->close();
            self->buffer_.commit(n);
            if (!self->firstRequest_) self->stream_.expires_after(kRequestTimeout);
            self->readHeader();
        });
    }

    void readHeader() {
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // The body is read only once its framing is known to be sound.
    void onHeader(error_code ec) {
        if (ec) return onReadFailed(ec);
        const auto& message = parser_->get();
        began_ = std::chrono::steady_clock::now();
        loggedMethod_ = std::string(message.method_string());
        loggedTarget_ = std::string(message.target());
        version_ = message.version();
        headerFields_ = static_cast<std::size_t>(std::distance(message.begin(), message.end()));
        std::vector<std::string_view> codings, expectations;
        for (const auto& field : message) {
            if (field.name() == http::field::transfer_encoding) codings.push_back(field.value());
            if (field.name() == http::field::expect) expectations.push_back(field.value());
        }
        if (auto refusal = transferCodingRefusal(codings, version_)) {
            return refuse(refusal->status, refusal->message, "serverErrorTransferCoding");
        }
        switch (expectation(expectations)) {
            case Expectation::Unsupported:
                return refuse(417, "Only the expectation 100-continue is met", "serverErrorExpectation");
            case Expectation::Continue:
                // An HTTP/1.0 client cannot take an interim answer; one whose body is known already needs none.
                if (version_ >= 11 && !parser_->is_done()) return sendContinue();
                break;
            case Expectation::None: break;
        }
        readBody();
    }

    void sendContinue() {
        continue_ = http::response<http::empty_body>(http::status::continue_, version_);
        http::async_write(stream_, continue_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->close();
            self->readBody();
        });
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->onRead(ec); });
    }

    // A request that cannot be read whole is refused where the client can still read an answer.
    void onReadFailed(error_code ec) {
        if (ec == http::error::body_limit) return refuse(413, kBodyTooLarge, "serverErrorBodyTooLarge");
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            return refuse(431, kHeaderTooLarge, "serverErrorHeaderTooLarge");
        }
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
        if (ec.category() == http::make_error_code(http::error::bad_method).category()) {
            return refuse(400, "Bad request", "serverErrorBadRequest");
        }
        close();  // timed out, reset, or gone
    }

    void onRead(error_code ec) {
        if (ec) return onReadFailed(ec);
        auto& message = parser_->get();
        head_ = message.method() == http::verb::head;
        keepAlive_ = message.keep_alive();
        firstRequest_ = false;
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.path = decodedPath(request.target);
        request.peerAddress = peer_;
        request.headers.reserve(headerFields_);
        // Trailer fields are appended to the header; they are dropped, so that nothing a client
        // sends after the body can stand in for a header.
        auto field = message.begin();
        for (std::size_t i = 0; i < headerFields_ && field != message.end(); ++i, ++field) {
            request.headers.emplace_back(std::string(field->name_string()), std::string(field->value()));
        }
        request.body = std::move(message.body());
        parser_.reset();

        runOnLane(route(std::move(request)));
    }

    void runOnLane(Dispatch&& dispatch) {
        if (dispatch.lane == Lane::Inline) return answer(runSafely(dispatch.run));
        auto& pool = dispatch.lane == Lane::Hashing ? server_.hashPool : server_.storePool;
        // The work guard keeps a stopping server's I/O threads running until the answer is written.
        net::post(pool, [self = shared_from_this(), run = std::move(dispatch.run),
                         work = net::make_work_guard(stream_.get_executor())] {
            HttpResponse response = runSafely(run);
            net::post(self->stream_.get_executor(),
                      [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
        });
    }

    // On the connection's own thread: the work goes on elsewhere, or the answer waits for its time, or it is sent.
    void answer(HttpResponse&& response) {
        if (response.next) {
            Dispatch next = std::move(*response.next);
            return runOnLane(std::move(next));
        }
        if (response.notBefore > std::chrono::steady_clock::now()) {
            delay_.expires_at(response.notBefore);
            delay_.async_wait([self = shared_from_this(), response = std::move(response)](error_code) mutable {
                self->send(std::move(response));
            });
            return;
        }
        send(std::move(response));
    }

    Dispatch route(HttpRequest&& request) {
        try {
            return server_.router(std::move(request));
        } catch (const std::exception& e) {
            spdlog::error("routing failed: {}", e.what());
            return {Lane::Inline, [] { return errorResponse(500, "Internal server error", "serverErrorInternal"); }};
        }
    }

    static HttpResponse runSafely(const std::function<HttpResponse()>& run) {
        try {
            return run();
        } catch (const std::exception& e) {
            spdlog::error("a request failed: {}", e.what());
        } catch (...) {
            spdlog::error("a request failed");
        }
        return errorResponse(500, "Internal server error", "serverErrorInternal");
    }

    // A request that could not be read whole, or whose body cannot be delimited: answered, and the
    // connection closed, since what follows on it cannot be told apart from the rest of this one.
    void refuse(int status, std::string_view message, std::string_view code) {
        if (loggedMethod_.empty()) began_ = std::chrono::steady_clock::now();
        head_ = false;
        keepAlive_ = false;
        parser_.reset();
        HttpResponse response = errorResponse(status, message, code);
        response.closeConnection = true;
        send(std::move(response));
    }

    void send(HttpResponse&& response) {
        spdlog::info("{}", requestLogLine(loggedMethod_, loggedTarget_, response.status,
                                          std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - began_)));
        loggedMethod_.clear();
        loggedTarget_.clear();
        answer_ = std::move(response);
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(answer_.status));
        for (const auto& [name, value] : answer_.headers) response_.insert(name, value);
        const std::string_view bytes = answer_.bytes();
        response_.content_length(bytes.size());
        if (!head_) response_.body() = {bytes.data(), bytes.size()};
        // A stopping server still answers requests it has read (pipelined behind this one), then closes.
        const bool keepAlive = keepAlive_ && !answer_.closeConnection && (!server_.stopping || buffer_.size() > 0);
        response_.keep_alive(keepAlive);
        stream_.expires_after(kWriteTimeout);
        http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](error_code ec, std::size_t) {
            self->answer_ = {};
            if (ec) return self->close();
            if (!keepAlive) return self->lingerAndClose();
            self->awaitRequest();
        });
    }

    void lingerAndClose() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.clear();
        stream_.expires_after(kLingerTimeout);
        drain();
    }

    void drain() {
        if (drained_ >= kLingerBytes) return close();
        stream_.async_read_some(buffer_.prepare(kReadBufferLimit),
                                [self = shared_from_this()](error_code ec, std::size_t n) {
                                    if (ec) return self->close();
                                    self->drained_ += n;
                                    self->buffer_.clear();
                                    self->drain();
                                });
    }

    void close() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    net::steady_timer delay_;
    std::string peer_;  // the client's address, or its proxy's
    // For the request's line in the log: as sent, and when its header had arrived.
    std::string loggedMethod_;
    std::string loggedTarget_;
    std::chrono::steady_clock::time_point began_;
    beast::flat_buffer buffer_{kReadBufferLimit};
    std::optional<http::request_parser<http::string_body>> parser_;
    // Extensions are not used; a long one is refused rather than carried.
    std::function<void(std::uint64_t, beast::string_view, error_code&)> onChunkHeader_ =
        [](std::uint64_t, beast::string_view extensions, error_code& ec) {
            if (extensions.size() > kChunkExtensionLimit) ec = http::error::bad_chunk_extension;
        };
    http::response<http::empty_body> continue_;
    HttpResponse answer_;  // owns (or holds the owner of) the bytes of the answer being written
    http::response<http::span_body<const char>> response_;
    std::size_t headerFields_ = 0;
    bool firstRequest_ = true;
    bool head_ = false;
    bool keepAlive_ = false;
    unsigned version_ = 11;
    std::size_t drained_ = 0;
    std::optional<std::list<Connection*>::iterator> idleSlot_;  // guarded by the IdleConnections' mutex
};

bool IdleConnections::enter(Connection& connection) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (!connection.idleSlot_) connection.idleSlot_ = waiting_.insert(waiting_.end(), &connection);
    return true;
}

void IdleConnections::leave(Connection& connection) {
    std::lock_guard lock(mutex_);
    if (!connection.idleSlot_) return;
    waiting_.erase(*connection.idleSlot_);
    connection.idleSlot_.reset();
}

bool IdleConnections::any() {
    std::lock_guard lock(mutex_);
    return !waiting_.empty();
}

std::shared_ptr<Connection> IdleConnections::takeOldest() {
    std::lock_guard lock(mutex_);
    while (!waiting_.empty()) {
        Connection* oldest = waiting_.front();
        waiting_.pop_front();
        oldest->idleSlot_.reset();
        // A connection being destroyed waits on this mutex to leave: it cannot be taken any more.
        if (auto taken = oldest->weak_from_this().lock()) return taken;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Connection>> IdleConnections::closeAll() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    std::vector<std::shared_ptr<Connection>> all;
    for (Connection* connection : waiting_) {
        connection->idleSlot_.reset();
        if (auto taken = connection->weak_from_this().lock()) all.push_back(std::move(taken));
    }
    waiting_.clear();
    return all;
}

}  // namespace

void HttpServer::Impl::accept() {
    if (!acceptor || !acceptor->is_open()) return;
    // Full, with no connection that could make room: new ones wait in the backlog until one ends.
    if (connections.load() >= maxConnections && !idle.any()) return pauseAccepting(std::chrono::milliseconds(10));
    acceptor->async_accept(net::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;  // stopping
        if (ec) {
            // Out of descriptors or memory: wait a moment instead of spinning.
            spdlog::warn("accepting a connection failed: {}", ec.message());
            return pauseAccepting(std::chrono::milliseconds(50));
        }
        // Silent or forgotten connections never lock out a new one: the one idle longest gives way.
        if (connections.load() >= maxConnections) {
            if (auto oldest = idle.takeOldest()) oldest->closeSoon();
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);  // answers are small: never wait for a delayed ACK
        std::make_shared<Connection>(std::move(socket), *this)->start();
        accept();
    });
}

void HttpServer::Impl::pauseAccepting(std::chrono::milliseconds pause) {
    acceptPause.expires_after(pause);
    acceptPause.async_wait([this](error_code ec) {
        if (!ec) accept();
    });
}

void HttpServer::Impl::stop() {
    stopping = true;
    error_code ignored;
    if (acceptor) acceptor->close(ignored);
    acceptPause.cancel();
    // Connections in the middle of a request finish it and close after their answer. A kept-alive
    // connection closed by this side may cross a request its client has just sent on it, which is
    // then lost: a proxy does not send a POST again. Given a grace, the server leaves such
    // connections to their client (a request on one is answered, and the connection closed after it)
    // and closes what is left once the grace is over.
    if (stopGrace.count() > 0) return awaitDrain(std::chrono::steady_clock::now() + stopGrace);
    for (const auto& connection : idle.closeAll()) connection->closeSoon();
}

void HttpServer::Impl::awaitDrain(std::chrono::steady_clock::time_point deadline) {
    if (connections.load() == 0) return;
    if (std::chrono::steady_clock::now() >= deadline) {
        for (const auto& connection : idle.closeAll()) connection->closeSoon();
        return;
    }
    drainCheck.expires_after(kDrainCheck);
    drainCheck.async_wait([this, deadline](error_code ec) {
        if (!ec) awaitDrain(deadline);
    });
}

HttpServer::HttpServer(Router router, int storeThreads)
    : impl_(std::make_unique<Impl>(std::move(router), storeThreads)) {}

void HttpServer::setStopGrace(std::chrono::milliseconds grace) {
    impl_->stopGrace = grace;
}

HttpServer::~HttpServer() {
    impl_->ioc.stop();
    impl_->storePool.join();
    impl_->hashPool.join();
}

std::string HttpServer::listen(const std::string& host, int port) {
    error_code ec;
    tcp::resolver resolver(impl_->ioc);
    auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec) return ec.message();
    for (const auto& entry : endpoints) {
        tcp::acceptor acceptor(impl_->acceptStrand);
        if (acceptor.open(entry.endpoint().protocol(), ec)) continue;
        // SO_REUSEADDR allows a quick restart on the same port; never SO_REUSEPORT, which would let
        // a second server share a port in use and split its requests.
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (acceptor.bind(entry.endpoint(), ec)) continue;
        if (acceptor.listen(net::socket_base::max_listen_connections, ec)) continue;
        impl_->acceptor.emplace(std::move(acceptor));
        return "";
    }
    return ec ? ec.message() : "no address to listen on";
}

namespace {

// An exception escaping a handler (or a library's completion) ends only its own connection, whose
// handlers it unwinds: the I/O thread logs it and goes on serving the others.
void serve(net::io_context& ioc) {
    for (;;) {
        try {
            ioc.run();
            return;
        } catch (const std::exception& e) {
            spdlog::error("a connection was closed after an error: {}", e.what());
        } catch (...) {
            spdlog::error("a connection was closed after an unknown error");
        }
    }
}

}  // namespace

std::string HttpServer::adopt(int listeningSocket) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(listeningSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "not a socket";
    error_code ec;
    tcp::acceptor acceptor(impl_->acceptStrand);
    acceptor.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), listeningSocket, ec);
    if (ec) return ec.message();
    impl_->acceptor.emplace(std::move(acceptor));
    return "";
}

void HttpServer::run() {
    impl_->signals.async_wait([this](error_code ec, int signal) {
        if (ec) return;
        spdlog::info("stopping on signal {}", signal);
        impl_->stop();
    });
    net::dispatch(impl_->acceptStrand, [this] { impl_->accept(); });
    std::vector<std::thread> threads;
    for (int i = 1; i < kIoThreads; ++i) threads.emplace_back([this] { serve(impl_->ioc); });
    serve(impl_->ioc);
    for (auto& thread : threads) thread.join();
}

}  // namespace pimlow::server

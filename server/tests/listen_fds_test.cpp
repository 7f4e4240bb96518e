// The desktop shell binds the port itself and hands the listening socket over on descriptor 3
// (LISTEN_FDS and LISTEN_PID, the systemd way), so that no other program can take the port first.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"

// The process's own environment, copied into the child's so the server inherits everything except
// the variables the test controls.
extern char** environ;

namespace pimlow::test {
namespace {

// A loopback socket of `type` (IPv4, or IPv6 on [::1]), bound to a port the system picks; listening
// when asked.
class LoopbackSocket {
public:
    // SOCK_CLOEXEC keeps these sockets out of the server child unless HandedOverServer places one
    // on descriptor 3; the zeroed port in the address lets the kernel pick one.
    LoopbackSocket(int type, bool listening, int family = AF_INET) : fd_(::socket(family, type | SOCK_CLOEXEC, 0)) {
        sockaddr_storage address{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
            in6.sin6_family = AF_INET6;
            in6.sin6_addr = in6addr_loopback;
            size = sizeof in6;
        } else {
            auto& in = reinterpret_cast<sockaddr_in&>(address);
            in.sin_family = AF_INET;
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof in;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0) throw std::runtime_error("bind failed");
        if (listening && ::listen(fd_, 16) != 0) throw std::runtime_error("listen failed");
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    }
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// The socket closes on return, so the port is free but not reserved; tests pass it as PORT and
// then check whether the server bound it.
int unusedPort(int family = AF_INET) {
    return LoopbackSocket(SOCK_STREAM, false, family).port();
}

// One exchange over IPv6 loopback with `Host: [::1]:port`; the status, 0 when nothing answered.
int statusOverIpv6(int port, const std::string& method, const std::string& target,
                   const std::vector<std::string>& headers, const std::string& body = "") {
    // Up to 100 attempts 50 ms apart, about five seconds, because the server child may not be
    // listening yet.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The receive timeout bounds the read loop at 10 seconds if the server keeps the
        // connection open.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: [::1]:" + std::to_string(port) + "\r\n";
        for (const auto& header : headers) request += header + "\r\n";
        // Content-Length is sent only with a body; "Connection: close" makes the server end the
        // connection so recv returns 0 and the read loop stops.
        if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        request += "Connection: close\r\n\r\n" + body;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string answer;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        // The status is the number after the first space of an answer starting "HTTP/1.", so
        // "HTTP/1.1 201 Created" gives 201; any other answer, even an empty one, gives 0 with no
        // retry.
        return answer.rfind("HTTP/1.", 0) == 0 ? std::atoi(answer.c_str() + answer.find(' ') + 1) : 0;
    }
    return 0;
}

// The real server with `handed` as its descriptor 3 and `variables` added to the environment;
// "LISTEN_PID=self" becomes the child's own process id, which only the child knows.
class HandedOverServer {
public:
    HandedOverServer(const fs::path& dir, const DistFiles& dist, int handed, std::vector<std::string> variables)
        : log_(dir / "server.log") {
        // HOST, PORT, DATA_DIR, DIST_DIR and every LISTEN_ variable are dropped, so only
        // `variables` decide how the server listens.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "HOST" && name != "PORT" && name != "DATA_DIR" && name != "DIST_DIR" &&
                name.rfind("LISTEN_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("DATA_DIR=" + (dir / "data").string());
        env.push_back("DIST_DIR=" + dist.dir.string());
        // The "self" entry is filled with 20 NUL characters, and pidEntry records its index in env
        // so the child can write its pid in place.
        std::size_t pidEntry = std::string::npos;
        for (auto& variable : variables) {
            if (variable == "LISTEN_PID=self") {
                variable = "LISTEN_PID=" + std::string(20, '\0');
                pidEntry = env.size();
            }
            env.push_back(variable);
        }
        // envp points into env's strings, and env is not resized after this, so the pointers stay
        // valid through fork and execve.
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // 11 is the length of "LISTEN_PID=", so pidDigits points at the first reserved byte; bytes
        // left NUL after the digits end the string.
        char* pidDigits = pidEntry == std::string::npos ? nullptr : env[pidEntry].data() + 11;
        std::string program = serverProgram();
        char* argv[] = {program.data(), nullptr};
        // The log descriptor, like every string, is made before fork so the child writes only into
        // memory that already exists; dup2 onto 1 and 2 leaves those copies open across execve.
        const int logFd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls here.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
            // Descriptor 3 is set three ways: a negative handed closes it, handed equal to 3 only
            // needs its close-on-exec flag cleared, and any other descriptor is copied onto 3 by
            // dup2, whose copy stays open across execve.
            if (handed < 0)
                ::close(3);
            else if (handed == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(handed, 3);
            if (pidDigits != nullptr) {
                char reversed[20];
                int count = 0;
                // Digits come out lowest first and are reversed into place: pid 4071 gives "1704"
                // in reversed and "4071" in the variable.
                for (pid_t pid = ::getpid(); pid > 0; pid /= 10) reversed[count++] = static_cast<char>('0' + pid % 10);
                for (int i = 0; i < count; ++i) pidDigits[i] = reversed[count - 1 - i];
            }
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(logFd);
    }
    // Kills with SIGKILL and reaps the child, unless exitStatus already reaped it and set pid_ to
    // -1.
    ~HandedOverServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    HandedOverServer(const HandedOverServer&) = delete;
    HandedOverServer& operator=(const HandedOverServer&) = delete;

    // The exit status once the server has ended within `limit`; nothing while it still runs.
    std::optional<int> exitStatus(std::chrono::seconds limit = std::chrono::seconds(10)) {
        // Polls waitpid with WNOHANG every 20 ms until the deadline; a child ended by a signal
        // reports 128 plus its number, so SIGKILL gives 137.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, pid_ is cleared so the destructor signals nothing.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    std::string log() const {
        // Reads the whole file on each call, so the text holds everything the child has written so
        // far.
        std::ifstream in(log_);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    // The child's stdout and stderr both go to this file.
    fs::path log_;
    pid_t pid_ = -1;
};

// Whether a server answers on `port` within a few seconds: a connection to a socket that nobody
// accepts from would be taken by the kernel and then never answered.
bool answersOn(int port) {
    // A connection alone proves only that a socket listens, so a GET / must also return 200;
    // attempts run about five seconds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = connectLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return sendRaw(port, "GET", "/", {}).status == 200;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(ListenFds, TheStartersListeningSocketIsServedInsteadOfHostAndPort) {
    TempDir dir;
    const DistFiles dist = DistFiles::createIn(dir.path());
    // A free port only the server could bind; a failed connect there later shows the server left
    // it alone.
    const int elsewhere = unusedPort();
    LoopbackSocket socket(SOCK_STREAM, true);
    HandedOverServer server(dir.path(), dist, socket.fd(),
                            {"HOST=127.0.0.1", "PORT=" + std::to_string(elsewhere), "LISTEN_FDS=1", "LISTEN_PID=self"});
    // A 200 on the handed socket's port shows the server accepted on descriptor 3.
    ASSERT_EQ(sendRaw(socket.port(), "GET", "/", {}).status, 200) << server.log();
    EXPECT_LT(connectLoopback(elsewhere), 0) << "it must not bind PORT as well";
    EXPECT_NE(server.log().find("listening on http://127.0.0.1:" + std::to_string(socket.port()) + "/"),
              std::string::npos)
        << server.log();
    // Requests that arrived while the starter held the socket are answered: the Host check knows the port.
    EXPECT_EQ(sendRaw(socket.port(), "GET", "/api/auth/session", {}).status, 200);
}

// The socket still sits on descriptor 3 and LISTEN_PID matches, but LISTEN_FDS=0 says nothing was
// handed, so HOST and PORT must be served.
TEST(ListenFds, WithoutAHandedSocketHostAndPortAreInCharge) {
    TempDir dir;
    const DistFiles dist = DistFiles::createIn(dir.path());
    LoopbackSocket socket(SOCK_STREAM, true);
    const int port = unusedPort();
    HandedOverServer server(dir.path(), dist, socket.fd(),
                            {"LISTEN_FDS=0", "LISTEN_PID=self", "HOST=127.0.0.1", "PORT=" + std::to_string(port)});
    EXPECT_TRUE(answersOn(port)) << server.log();
}

// A socket handed to another process (a wrapper that started the server instead of becoming it)
// stops the start: serving HOST and PORT instead would leave the starter's clients waiting on a
// port that nobody accepts from.
TEST(ListenFds, ASocketHandedToAnotherProcessStopsTheStart) {
    const struct {
        const char* name;
        std::vector<std::string> variables;
        const char* message;
    } cases[] = {
        {"another process's pid", {"LISTEN_FDS=1", "LISTEN_PID=1"}, "LISTEN_PID names process 1, not this one"},
        {"no pid", {"LISTEN_FDS=1"}, "LISTEN_PID names no process, not this one"},
    };
    // LISTEN_PID=1 names the init process, never the server child; each case expects exit status
    // 2, the named message in the log and PORT left unbound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const DistFiles dist = DistFiles::createIn(dir.path());
        LoopbackSocket socket(SOCK_STREAM, true);
        const int port = unusedPort();
        auto variables = c.variables;
        variables.push_back("HOST=127.0.0.1");
        variables.push_back("PORT=" + std::to_string(port));
        HandedOverServer server(dir.path(), dist, socket.fd(), variables);
        EXPECT_EQ(server.exitStatus(), 2) << server.log();
        EXPECT_NE(server.log().find(c.message), std::string::npos) << server.log();
        EXPECT_LT(connectLoopback(port), 0) << "it must not bind PORT instead";
    }
}

// On IPv6 loopback, by HOST=::1 or by a socket handed over on [::1], requests name the server
// `[::1]:port`, as browsers write it, and are answered; so are changes from that origin.
TEST(ListenFds, IpV6LoopbackIsAnsweredByItsBracketedName) {
    // Unhanded, descriptor 3 is closed and HOST=::1 with a free IPv6 port is served; handed, HOST
    // and PORT point elsewhere, so answers on the socket's port must come through the handed
    // socket.
    for (const bool handed : {false, true}) {
        SCOPED_TRACE(handed ? "a socket handed over on [::1]" : "HOST=::1");
        TempDir dir;
        const DistFiles dist = DistFiles::createIn(dir.path());
        LoopbackSocket socket(SOCK_STREAM, true, AF_INET6);
        const int port = handed ? socket.port() : unusedPort(AF_INET6);
        std::vector<std::string> variables = {"HOST=::1", "PORT=" + std::to_string(port)};
        if (handed) variables = {"LISTEN_FDS=1", "LISTEN_PID=self", "HOST=127.0.0.1", "PORT=1"};
        HandedOverServer server(dir.path(), dist, handed ? socket.fd() : -1, variables);
        EXPECT_EQ(statusOverIpv6(port, "GET", "/api/auth/session", {}), 200) << server.log();
        EXPECT_EQ(statusOverIpv6(port, "GET", "/", {}), 200);
        // The Origin uses the bracketed form, and the 201 from register shows a change from that
        // origin is accepted.
        const std::string origin = "Origin: http://[::1]:" + std::to_string(port);
        EXPECT_EQ(statusOverIpv6(port, "POST", "/api/auth/register", {origin, "Content-Type: application/json"},
                                 R"({"username":"anna","password":"correct horse battery"})"),
                  201);
        EXPECT_NE(server.log().find("listening on http://[::1]:" + std::to_string(port) + "/"), std::string::npos)
            << server.log();
    }
}

TEST(ListenFds, ADescriptorThatIsNotAListeningTcpSocketStopsTheStart) {
    TempDir dir;
    std::ofstream(dir.path() / "a-file") << "not a socket";
    const int file = ::open((dir.path() / "a-file").c_str(), O_RDONLY | O_CLOEXEC);
    LoopbackSocket bound(SOCK_STREAM, false);
    LoopbackSocket datagram(SOCK_DGRAM, false);
    LoopbackSocket listening(SOCK_STREAM, true);
    // The message shared by the four cases whose descriptor 3 is wrong.
    const std::string notListening = "descriptor 3 is not a listening TCP socket";
    // "nothing" claims one descriptor with 3 closed; "two sockets" hands a proper listening socket
    // but claims two, so only the count can be at fault.
    const struct {
        const char* name;
        int handed;
        const char* count;
        std::string message;
    } cases[] = {
        {"a bound socket that does not listen", bound.fd(), "1", notListening},
        {"a datagram socket", datagram.fd(), "1", notListening},
        {"a file", file, "1", notListening},
        {"nothing", -1, "1", notListening},
        {"two sockets", listening.fd(), "2", "LISTEN_FDS must be 1"},
    };
    // A fresh TempDir and server per case keep each run's log and data apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir run;
        const DistFiles dist = DistFiles::createIn(run.path());
        HandedOverServer server(run.path(), dist, c.handed,
                                {"HOST=127.0.0.1", "PORT=" + std::to_string(unusedPort()),
                                 std::string("LISTEN_FDS=") + c.count, "LISTEN_PID=self"});
        EXPECT_EQ(server.exitStatus(), 2) << server.log();
        EXPECT_NE(server.log().find(c.message), std::string::npos) << server.log();
    }
    ::close(file);
}

}  // namespace
}  // namespace pimlow::test

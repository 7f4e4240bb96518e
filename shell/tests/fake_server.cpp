// A stand-in server for the shell's tests. Like pimlow-server it serves on the listening socket handed
// over on descriptor 3 (LISTEN_FDS=1, LISTEN_PID its own pid), or else binds HOST:PORT; it answers every
// connection with a small page. PIMLOW_FAKE_MODE says how it behaves:
//   listen                serve at once
//   listen-when-released  serve once the file named by PIMLOW_FAKE_RELEASE exists
//   never-listen          never accept a connection
//   noisy                 write lines with bytes that are not UTF-8 on both streams, then serve
//   listen-then-exit      serve, and exit with status 0 300 ms after the first answer
//   exit-at-start         write an error line and exit with status 3, as a server with a broken database
//   note-sigterm          serve; on SIGTERM write the file PIMLOW_FAKE_RELEASE and exit 0
//   ignore-sigterm        serve, and ignore SIGTERM
// With PIMLOW_FAKE_REPORT set it first writes its arguments, directory, environment and what it was
// handed to that file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool handedOver() {
    return env("LISTEN_FDS") == "1" && env("LISTEN_PID") == std::to_string(::getpid());
}

// The port of the listening socket on descriptor 3, or "none".
std::string descriptor3() {
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    if (::getsockopt(3, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
        ::getsockname(3, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
        return "none";
    return "listening on " + std::to_string(ntohs(address.sin_port));
}

// Whether another program could take HOST:PORT right now, as a server binding it would.
bool portFree() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(env("PORT"))));
    ::inet_pton(AF_INET, env("HOST").c_str(), &address.sin_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound;
}

int listenOnPort() {
    if (handedOver()) return 3;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(env("PORT"))));
    ::inet_pton(AF_INET, env("HOST").c_str(), &address.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        std::perror("fake server: listen");
        std::exit(3);
    }
    return fd;
}

[[noreturn]] void serve(int fd, bool exitAfterAnswer) {
    static const char kPage[] = "<!doctype html><title>Fake</title><p>fake server</p>";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(sizeof kPage - 1) +
        "\r\nConnection: close\r\n\r\n" + kPage;
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) continue;
        char request[4096];
        [[maybe_unused]] auto read = ::recv(client, request, sizeof request, 0);
        [[maybe_unused]] auto sent = ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(client);
        if (exitAfterAnswer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::exit(0);
        }
    }
}

std::string releaseFile;

void noteTermination(int) {
    const int fd = ::open(releaseFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::close(fd);
    ::_exit(0);
}

}  // namespace

int main(int argc, char**) {
    if (const auto report = env("PIMLOW_FAKE_REPORT"); !report.empty()) {
        std::ofstream out(report);
        out << "ARGC=" << argc << "\nCWD=" << std::filesystem::current_path().string() << "\n";
        for (const char* name :
             {"HOST", "PORT", "DATA_DIR", "DIST_DIR", "SESSION_SECRET", "PIMLOW_FAKE_INHERITED", "LISTEN_FDS"}) {
            out << name << "=" << env(name) << "\n";
        }
        out << "LISTEN_PID is its own=" << (env("LISTEN_PID") == std::to_string(::getpid()) ? "yes" : "no") << "\n";
        out << "descriptor 3=" << descriptor3() << "\n";
        out << "PORT free for others=" << (portFree() ? "yes" : "no") << "\n";
    }
    const std::string mode = env("PIMLOW_FAKE_MODE");
    releaseFile = env("PIMLOW_FAKE_RELEASE");
    if (mode == "never-listen") {
        for (;;) ::pause();
    }
    if (mode == "exit-at-start") {
        std::fputs("fake server: cannot open the database: file is not a database\n", stdout);
        return 3;
    }
    if (mode == "listen-when-released") {
        while (!std::filesystem::exists(releaseFile)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (mode == "note-sigterm") std::signal(SIGTERM, noteTermination);
    if (mode == "ignore-sigterm") std::signal(SIGTERM, SIG_IGN);
    if (mode == "noisy") {
        std::fputs("plain out\n", stdout);
        std::fputs("bad \xff\xfe out\n", stdout);
        std::fputs("bad \xc3 err\n", stderr);
        std::fputs("last out without newline", stdout);
        std::fflush(stdout);
        std::fflush(stderr);
    }
    serve(listenOnPort(), mode == "listen-then-exit");
}

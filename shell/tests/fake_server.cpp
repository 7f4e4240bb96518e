// A stand-in server for the supervisor's tests. PIMLOW_FAKE_MODE says how it behaves:
//   listen            listen on HOST:PORT at once
//   listen-when-released  listen once the file named by PIMLOW_FAKE_RELEASE exists
//   never-listen      never listen
//   noisy             write lines with bytes that are not UTF-8 on both streams, then listen
//   listen-then-exit  listen, then exit after 300 ms
// With PIMLOW_FAKE_REPORT set it first writes its arguments, directory and environment to that file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

int listenOnPort() {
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

[[noreturn]] void serve(int fd) {
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client >= 0) ::close(client);
    }
}

}  // namespace

int main(int argc, char**) {
    if (const auto report = env("PIMLOW_FAKE_REPORT"); !report.empty()) {
        std::ofstream out(report);
        out << "ARGC=" << argc << "\nCWD=" << std::filesystem::current_path().string() << "\n";
        for (const char* name : {"HOST", "PORT", "DATA_DIR", "DIST_DIR", "BETTER_SQLITE3_BINDING", "SESSION_SECRET",
                                 "PIMLOW_FAKE_INHERITED"}) {
            out << name << "=" << env(name) << "\n";
        }
    }
    const std::string mode = env("PIMLOW_FAKE_MODE");
    if (mode == "never-listen") {
        for (;;) ::pause();
    }
    if (mode == "listen-when-released") {
        while (!std::filesystem::exists(env("PIMLOW_FAKE_RELEASE")))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (mode == "noisy") {
        std::fputs("plain out\n", stdout);
        std::fputs("bad \xff\xfe out\n", stdout);
        std::fputs("bad \xc3 err\n", stderr);
        std::fputs("last out without newline", stdout);
        std::fflush(stdout);
        std::fflush(stderr);
    }
    const int fd = listenOnPort();
    if (mode == "listen-then-exit") {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    }
    serve(fd);
}

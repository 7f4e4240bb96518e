// POST /api/results throughput of pimlow-server on its two stores, in one run: one server on
// SQLite, one on PostgreSQL, and two on one PostgreSQL database with the clients' posts spread
// over both. Each client is its own account on kept-alive connections; every post must be answered
// 201, and the stored totals must add up to the posts.
//
//   pimlow-results-throughput SERVER DIST DATABASE_URL [POSTS_PER_CLIENT] [CLIENTS]
//
// DATABASE_URL names a database it may make schemas in (bench/run.sh gives it a throwaway cluster).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bench_server.h"

namespace {

using namespace pimlow::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using nlohmann::json;

const std::string kResult = json{{"level", 1},        {"lesson", 1},    {"note", "Mi"},           {"correct", true},
                                 {"timedOut", false}, {"attempts", 1},  {"responseTimeMs", 1100}, {"octaves", "1"},
                                 {"key", "C"},        {"mode", "major"}}
                                .dump();

// An account stores at most 600 results a minute: a client posts under an account of its own for
// every 500 of its results.
constexpr int kPostsPerAccount = 500;

// Posts per second with `clients` clients, each posting `posts` results round-robin over the servers.
double throughput(const std::vector<Server>& servers, int clients, int posts) {
    const int accountsPerClient = (posts + kPostsPerAccount - 1) / kPostsPerAccount;
    std::vector<std::string> cookies;
    for (int c = 0; c < clients * accountsPerClient; ++c) {
        httplib::Client client("127.0.0.1", servers[0].port);
        const json account = {{"username", "bench " + std::to_string(c)}, {"password", "bench password 1"}};
        auto res = client.Post("/api/auth/register", account.dump(), "application/json");
        if (!res || res->status != 201) {
            std::fprintf(stderr, "registering failed\n");
            std::exit(1);
        }
        cookies.push_back(cookieOf(res));
    }
    auto cookieOfPost = [&](int client, int post) {
        return cookies[static_cast<std::size_t>(client * accountsPerClient + post / kPostsPerAccount)];
    };
    std::atomic<int> failed{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<std::unique_ptr<httplib::Client>> connections;
            for (const Server& server : servers) {
                connections.push_back(std::make_unique<httplib::Client>("127.0.0.1", server.port));
                connections.back()->set_keep_alive(true);
                connections.back()->set_tcp_nodelay(true);
            }
            for (int i = 0; i < posts; ++i) {
                auto& connection = *connections[static_cast<std::size_t>(i + c) % connections.size()];
                auto res =
                    connection.Post("/api/results", {{"Cookie", cookieOfPost(c, i)}}, kResult, "application/json");
                if (!res || res->status != 201) ++failed;
            }
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (failed > 0) {
        std::fprintf(stderr, "%d posts were not acknowledged\n", failed.load());
        std::exit(1);
    }
    // Every acknowledged post is in the totals.
    for (int c = 0; c < clients; ++c) {
        long long stored = 0;
        for (int a = 0; a < accountsPerClient; ++a) {
            httplib::Client client("127.0.0.1", servers.back().port);
            auto res = client.Get("/api/results", {{"Cookie", cookieOfPost(c, a * kPostsPerAccount)}});
            const json summary = json::parse(res ? res->body : "", nullptr, false);
            if (summary.is_object()) {
                for (const auto& mode : summary["summaryByMode"]) stored += mode["exercises"].get<long long>();
            }
        }
        if (stored != posts) {
            std::fprintf(stderr, "account %d: %lld stored of %d posted\n", c, stored, posts);
            std::exit(1);
        }
    }
    return clients * posts / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SERVER DIST DATABASE_URL [POSTS_PER_CLIENT] [CLIENTS]\n", argv[0]);
        return 2;
    }
    const std::string binary = argv[1];
    const fs::path dist = argv[2];
    const std::string url = argv[3];
    const int posts = argc > 4 ? std::atoi(argv[4]) : 1000;
    const int clients = argc > 5 ? std::atoi(argv[5]) : 8;
    char pattern[] = "/tmp/pimlow-throughput-XXXXXX";
    const fs::path root = mkdtemp(pattern);

    struct Setup {
        const char* name;
        int servers;
        bool postgres;
    };
    const Setup setups[] = {
        {"SQLite, one server", 1, false},
        {"PostgreSQL, one server", 1, true},
        {"PostgreSQL, two servers", 2, true},
    };
    std::printf("POST /api/results, %d clients x %d posts, kept-alive connections:\n", clients, posts);
    int n = 0;
    for (const Setup& setup : setups) {
        const std::string index = std::to_string(++n);
        const std::string database = setup.postgres ? freshSchema(url, "throughput_" + index) : "";
        std::vector<Server> servers;
        for (int i = 0; i < setup.servers; ++i)
            servers.push_back(startServer(binary, root / ("data-" + index), dist, ServerOptions{database, 0}));
        const double perSecond = throughput(servers, clients, posts);
        std::printf("  %-26s %8.0f posts/s\n", setup.name, perSecond);
        std::fflush(stdout);
        for (Server& server : servers) stopServer(server);
    }
    fs::remove_all(root);
    return 0;
}

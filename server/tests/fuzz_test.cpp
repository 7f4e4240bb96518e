// Random and broken input to every endpoint, with a fixed seed so that a failure can be replayed:
// no 5xx, no crash, and the server still serves its users afterwards.
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// Every random choice in the test comes from this one generator, drawn in turn, so the same seed
// and the same order of calls replay the same requests; adding, removing or reordering any call
// shifts every request after it.
class Fuzzer {
public:
    explicit Fuzzer(std::uint32_t seed) : random_(seed) {}

    // Uniform over 0 to n-1, so n must be at least 1; every caller below either passes a constant
    // or first checks that the container is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // below(100) gives 0 to 99, so chance(15) is true for 15 of those 100 values: fifteen percent
    // of the time.
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        // The index comes from below(size), so the vector must not be empty.
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    // The length is anywhere from 0 to maxLength inclusive, and each byte can take any of the 256
    // values, zero included.
    std::string bytes(int maxLength) {
        std::string out(static_cast<std::size_t>(below(maxLength + 1)), '\0');
        for (char& c : out) c = static_cast<char>(below(256));
        return out;
    }

    // Unlike validText, this may hold bytes that are not valid UTF-8. It therefore goes only into
    // headers, cookies, paths and raw requests, never into a json value.
    std::string text() {
        static const std::vector<std::string> pieces = {
            "a",
            "Z",
            " ",
            "\t",
            "\n",
            "\x01",
            "\x7f",
            "\xc2\x85",
            "\xc3\xa9",
            "\xe2\x80\xa8",
            "\xf0\x9f\x8e\xb5",
            "'",
            "\"",
            "\\",
            "%",
            "%00",
            "../",
            ";",
            "=",
            "DROP TABLE users",
            "\xff",
            "\xc3",
            "Do",
            "major",
            "all",
        };
        std::string out;
        for (int n = below(12); n > 0; --n) out += pick(pieces);
        return out;
    }

    // Valid UTF-8 only: a json string that is not cannot be serialised.
    std::string validText() {
        // The NUL piece is built with std::string(1, '\0'), because a "\0" literal would convert
        // to an empty string.
        static const std::vector<std::string> pieces = {
            "a",    "Z",      " ",        "\t",       "\n",           std::string(1, '\0'),
            "\x01", "\x7f",   "\xc2\x85", "\xc3\xa9", "\xe2\x80\xa8", "\xf0\x9f\x8e\xb5",
            "'",    "\"",     "\\",       "%00",      "../",          "DROP TABLE users; --",
            "Do",   "HighDo", "latin",    "F#",
        };
        std::string out;
        for (int n = below(10); n > 0; --n) out += pick(pieces);
        // In about three draws in a hundred, up to 4999 'x' are appended, giving long strings as
        // well as odd ones.
        if (chance(3)) out += std::string(static_cast<std::size_t>(below(5000)), 'x');
        return out;
    }

    json value(int depth = 0) {
        // Past depth 3 only cases 0 to 6 can be drawn, and those make no arrays or objects, so
        // nesting stays bounded. Each container holds 0 to 3 children.
        switch (below(depth > 3 ? 7 : 9)) {
            case 0: return nullptr;
            case 1: return chance(50);
            case 2:
                return pick(std::vector<long long>{0, 1, -1, 5, 6, 100, 101, 1000, 1001, 3600000, 3600001, 2147483647,
                                                   -2147483648LL, 9007199254740993LL});
            // The largest unsigned 64-bit value, which no signed 64-bit integer can hold.
            case 3: return static_cast<std::uint64_t>(18446744073709551615ULL);
            // Negative zero, magnitudes near the limits of double, and a whole number stored as a
            // double.
            case 4: return pick(std::vector<double>{0.5, -0.0, 1e308, -1e308, 2.0, 1e-300, 4294967296.0});
            case 5:
            case 6: return validText();
            case 7: {
                json array = json::array();
                for (int n = below(4); n > 0; --n) array.push_back(value(depth + 1));
                return array;
            }
            default: {
                json object = json::object();
                // Keys come from validText, so two draws can give the same key; the second then
                // overwrites the first, and the object ends up with fewer members than were drawn.
                for (int n = below(4); n > 0; --n) object[validText()] = value(depth + 1);
                return object;
            }
        }
    }

private:
    std::mt19937 random_;
};

struct Endpoint {
    const char* method;
    const char* path;
    json valid;  // a body the endpoint accepts, to mutate; null when it reads none
};

json validSettings() {
    return {
        {"defaultLevel", 2}, {"iterationsPerLevel", 10}, {"responseTimeSeconds", 10}, {"noteNomenclature", "latin"}};
}

// One of eight kinds of body, picked by below(8). Cases 2, 3, 4 and the default start from the
// endpoint's valid body, so each of those differs from an accepted request in only one way.
std::string body(Fuzzer& fuzz, const Endpoint& endpoint) {
    // Endpoints that read no body start from an empty object. For them case 2 sends "{}" unchanged
    // and case 3 sends a single unknown field.
    json base = endpoint.valid.is_null() ? json::object() : endpoint.valid;
    switch (fuzz.below(8)) {
        case 0: return fuzz.bytes(300);
        case 1: return fuzz.value().dump();
        case 2: {  // one field spoilt
            if (!base.empty()) {
                auto it = base.begin();
                std::advance(it, fuzz.below(static_cast<int>(base.size())));
                *it = fuzz.value();
            }
            return base.dump();
        }
        case 3: {  // one field gone, one unknown field added
            if (!base.empty()) base.erase(base.begin());
            base[fuzz.validText()] = fuzz.value();
            return base.dump();
        }
        case 4: {  // cut short
            const std::string text = base.dump();
            // The prefix length runs from 0 to the full size inclusive, so the result may be empty
            // or the whole body.
            return text.substr(0, static_cast<std::size_t>(fuzz.below(static_cast<int>(text.size()) + 1)));
        }
        case 5: {  // deeply nested
            // Between 1000 and 30999 opening brackets; half of the time they are never closed.
            const std::size_t depth = static_cast<std::size_t>(1000 + fuzz.below(30000));
            return std::string(depth, '[') + (fuzz.chance(50) ? std::string(depth, ']') : "");
        }
        case 6:
            // Fixed cases that random values rarely hit: a 401-digit number, malformed numbers,
            // odd escapes and byte sequences, and a body after 64 KiB of spaces.
            return fuzz.pick(std::vector<std::string>{std::string("1").append(400, '0'), "-", "{\"level\":1e999}",
                                                      "\"\\ud800\"", "\"\\u0000\"", "{\"a\":\"\\uDFFF\\uD800\"}",
                                                      "[\"\xed\xa0\x80\"]", "\xef\xbb\xbf{}", "{\"level\":01}",
                                                      "{\"level\":-}", std::string(64 * 1024, ' ') + "{}"});
        default: {
            // A well-formed body with one bit of it flipped.
            std::string text = base.dump();
            if (!text.empty()) {
                auto& c = text[static_cast<std::size_t>(fuzz.below(static_cast<int>(text.size())))];
                // XOR with 1 << k flips bit k, for k from 0 to 7. For example, flipping bit 5 of
                // '{' (0x7b) gives '[' (0x5b).
                c = static_cast<char>(c ^ (1 << fuzz.below(8)));
            }
            return text;
        }
    }
}

TEST_F(ServerTest, FuzzedRequestsNeverBreakTheServer) {
    ApiClient user = signedIn("Anna");
    // The results endpoint is listed twice, so posts are drawn for 2 of the 12 picks.
    const std::vector<Endpoint> endpoints = {
        {"POST", "/api/auth/register", {{"username", "Fuzzed"}, {"password", kPassword}}},
        {"POST", "/api/auth/login", {{"username", "Anna"}, {"password", "wrong password"}}},
        {"POST", "/api/auth/logout", nullptr},
        {"GET", "/api/auth/session", nullptr},
        {"GET", "/api/settings", nullptr},
        {"PUT", "/api/settings", validSettings()},
        {"POST", "/api/results", result()},
        {"POST", "/api/results", result()},
        {"GET", "/api/results", nullptr},
        {"DELETE", "/api/results", nullptr},
        {"GET", "/", nullptr},
        {"GET", "/assets/index-abc123.js", nullptr},
    };
    // A fixed seed, so a failing run replays exactly.
    Fuzzer fuzz(20261214);
    const std::string own = "http://127.0.0.1:" + std::to_string(port());
    // A logged-out session of its own, so that the user's session stays open through the run.
    ApiClient spare = signedIn("Spare");
    const std::string spareCookie = spare.cookie;
    ASSERT_EQ(spare.call("POST", "/api/auth/logout").status / 100, 2);

    for (int i = 0; i < 400; ++i) {
        const Endpoint& endpoint = fuzz.pick(endpoints);
        const bool logout = std::string(endpoint.path) == "/api/auth/logout";
        httplib::Headers headers;
        // 0 sends the user's valid cookie, 1 sends garbage, 2 sends the spare cookie followed by
        // garbage, and 3 sends no cookie.
        const int cookieKind = fuzz.below(4);
        if (cookieKind == 0) headers.emplace("Cookie", logout ? spareCookie : user.cookie);
        if (cookieKind == 1) headers.emplace("Cookie", fuzz.text());
        if (cookieKind == 2) headers.emplace("Cookie", spareCookie + "; " + fuzz.text());
        if (std::string(endpoint.method) != "GET") {
            // Non-GET requests usually declare JSON, so that most bodies reach the parser.
            headers.emplace("Content-Type", fuzz.chance(85) ? "application/json" : fuzz.text());
        }
        if (fuzz.chance(15)) headers.emplace("Origin", fuzz.chance(50) ? own : fuzz.text());
        if (fuzz.chance(15)) headers.emplace("Accept-Encoding", fuzz.text());
        if (fuzz.chance(10)) headers.emplace("Range", "bytes=" + fuzz.text());
        if (fuzz.chance(10))
            headers.emplace(
                fuzz.pick(std::vector<std::string>{"X-Forwarded-Host", "If-None-Match", "Accept", "Expect", "Upgrade"}),
                fuzz.text());
        // && binds before ?:, so chance(70) is drawn only for GET requests, which then send no
        // body 70 percent of the time. The draw order this gives is part of what the seed replays.
        const std::string sent = std::string(endpoint.method) == "GET" && fuzz.chance(70) ? "" : body(fuzz, endpoint);

        // Appended, not `"#" + std::to_string(i)`: GCC 12 takes that for an overlapping copy at -O3 (a false
        // -Wrestrict, its bug 105651).
        SCOPED_TRACE(std::string("#").append(std::to_string(i)) + " " + endpoint.method + " " + endpoint.path + " <- " +
                     sent.substr(0, 200));
        // A new client for each request. Decompression is off, so the response is judged on the
        // bytes exactly as the server sent them.
        httplib::Client client("127.0.0.1", port());
        client.set_read_timeout(30, 0);
        client.set_decompress(false);
        client.set_tcp_nodelay(true);
        Reply reply = send(client, endpoint.method, endpoint.path, sent, headers);
        EXPECT_LT(reply.status, 500) << reply.body;
        // rfind(prefix, 0) == 0 tests for a prefix. Every error from an /api/ path must carry a
        // message, while static paths are exempt.
        if (std::string(endpoint.path).rfind("/api/", 0) == 0 && reply.status >= 400) {
            EXPECT_FALSE(reply.error().empty()) << reply.status << " " << reply.body;
        }
        // Stops at the first failure, so the last trace is the request that caused it.
        if (HasFailure()) break;
    }

    // Broken at the level of HTTP itself.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    // Malformed and conflicting lengths, a bad chunk size, a line or header of 100000 bytes, a
    // header without a colon, odd versions, targets and methods, and a cookie made only of
    // separators.
    std::vector<std::string> raw = {
        "GET / HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n",
        "POST /api/results HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: abc\r\n\r\n{}",
        "POST /api/results HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{}",
        "POST /api/results HTTP/1.1\r\n" + host +
            "Content-Type: application/json\r\nContent-Length: 99999999999999999999999\r\n\r\n{}",
        "POST /api/results HTTP/1.1\r\n" + host +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
        "POST /api/results HTTP/1.1\r\n" + host +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nContent-Length: "
            "2\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
        "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
        "GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(100000, 'b') + "\r\n\r\n",
        "GET / HTTP/1.1\r\n" + host + "no colon here\r\n\r\n",
        "GET / HTTP/9.9\r\n" + host + "\r\n",
        "GET /\r\n\r\n",
        "\r\n\r\n\r\n",
        "GET /%zz%%% HTTP/1.1\r\n" + host + "\r\n",
        "GET http://evil.example/ HTTP/1.1\r\n" + host + "\r\n",
        "GET * HTTP/1.1\r\n" + host + "\r\n",
        "OPTIONS * HTTP/1.1\r\n" + host + "\r\n",
        "BREW /api/results HTTP/1.1\r\n" + host + "\r\n",
        "GET /api/auth/session HTTP/1.1\r\n" + host + "Cookie: " + std::string(50000, ';') + "\r\n\r\n",
    };
    for (int i = 0; i < 60; ++i) {
        std::string request = fuzz.pick(std::vector<std::string>{"GET", "POST", "PUT", "HEAD", "X"}) + " /" +
                              fuzz.text() + " HTTP/1.1\r\n" + host;
        for (int n = fuzz.below(5); n > 0; --n) request += fuzz.text() + ": " + fuzz.text() + "\r\n";
        request += "\r\n" + fuzz.bytes(200);
        // One time in five the request is replaced by up to 400 random bytes, with no HTTP shape
        // at all.
        raw.push_back(fuzz.chance(20) ? fuzz.bytes(400) : request);
    }
    for (const std::string& request : raw) {
        SCOPED_TRACE(request.substr(0, 200));
        RawReply reply = sendRaw(port(), request, 100);
        // The server may close the connection without answering. Only a reply that does arrive has
        // its status checked.
        if (reply.answered) {
            EXPECT_LT(reply.status, 500) << reply.head;
        }
    }

    // After all of this, the server still runs, and the user can still read the session and
    // settings, post a result and see it among the recent ones.
    ASSERT_TRUE(server->running()) << server->log();
    EXPECT_EQ(user.call("GET", "/api/auth/session").parsed()["username"], "Anna");
    EXPECT_EQ(user.call("GET", "/api/settings").status, 200);
    EXPECT_EQ(user.postResult(result()).status, 201);
    EXPECT_FALSE(user.summary()["recent"].empty());
}

}  // namespace
}  // namespace pimlow::test

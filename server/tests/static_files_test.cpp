// The interface's files: the page for every other path, types, caching, Brotli, HEAD, and no way out
// of DIST_DIR.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

// Keeps what comes before the first ';' and drops trailing spaces, so "text/html; charset=utf-8"
// gives "text/html". A header without ';' comes back whole, because find returns npos and substr
// then takes everything.
std::string mediaType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type;
}

// Reads the number after "max-age=": "public, max-age=31536000, immutable" gives 31536000, since
// stoll stops at the comma. A header without max-age gives -1, which fails every EXPECT_GE against
// a positive age. Non-digits after the '=' make stoll throw, so the test fails.
long long maxAge(const std::string& cacheControl) {
    const std::size_t at = cacheControl.find("max-age=");
    return at == std::string::npos ? -1 : std::stoll(cacheControl.substr(at + 8));
}

// Without Accept-Encoding, so that every body arrives as stored.
RawReply get(int port, const std::string& target, std::vector<std::string> headers = {}) {
    return sendRaw(port, "GET", target, headers);
}

// None of these paths names a served file: a missing hashed asset, the bare assets directory, a
// name that only begins with "api", and an unknown .wasm. Each must still get the page and not a
// 404.
TEST_F(ServerTest, EveryOtherPathAnswersThePage) {
    for (const char* path : {"/", "/index.html", "/progress", "/settings/account", "/login?next=%2Fprogress",
                             "/assets/index-missing.js", "/assets/", "/apix", "/no.such.file.wasm"}) {
        SCOPED_TRACE(path);
        RawReply reply = get(port(), path, {"Accept: text/html"});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(mediaType(reply.header("Content-Type")), "text/html");
        EXPECT_EQ(reply.body, dist.page);
        // This is a substring check, so further directives may come with no-cache.
        // CachingFollowsTheNormalisedPath requires exactly "no-cache".
        EXPECT_NE(reply.header("Cache-Control").find("no-cache"), std::string::npos) << reply.header("Cache-Control");
        // No other site may frame the page and trick a click out of its user.
        EXPECT_EQ(reply.header("Content-Security-Policy"), "frame-ancestors 'none'");
        EXPECT_EQ(reply.header("X-Frame-Options"), "DENY");
    }
}

// The caching is chosen for the file served, not for the path as written: a path through assets/
// that leads to the page must not make the page cached for a year.
TEST_F(ServerTest, CachingFollowsTheNormalisedPath) {
    struct Case {
        const char* path;
        bool longLived;
    };
    // Each case resolves dot segments, encoded dots or doubled slashes to a real file.
    // "/assets/../index.html" ends at the page, so it must get no-cache although it starts with
    // /assets/. "/assets//index-abc123.js" ends at the hashed script, so it is immutable.
    const Case cases[] = {
        {"/assets/../index.html", false},
        {"/assets/%2e%2e/index.html", false},
        {"/assets/./../sw.js", false},
        {"/assets/../assets/index-abc123.js", true},
        {"/./assets/index-abc123.js", true},
        {"/assets//index-abc123.js", true},
        {"/assets/missing/../../index.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RawReply reply = get(port(), c.path);
        EXPECT_EQ(reply.status, 200);
        const std::string cache = reply.header("Cache-Control");
        // A long-lived case must carry both the script's bytes and "immutable". Any other case
        // must carry exactly "no-cache", with no max-age added.
        if (c.longLived) {
            EXPECT_EQ(reply.body, dist.script);
            EXPECT_NE(cache.find("immutable"), std::string::npos) << cache;
        } else {
            EXPECT_EQ(cache, "no-cache");
        }
    }
}

TEST_F(ServerTest, FilesComeWithTheirTypeAndCaching) {
    struct Case {
        const char* path;
        const char* type;
        bool longLived;  // hashed file names under /assets/ never change content
    };
    // Only the hashed names under /assets/ are long-lived. The manifest, both service-worker
    // scripts and the icon keep their names across builds, so each must be revalidated.
    const Case cases[] = {
        {"/assets/index-abc123.js", "text/javascript", true},
        {"/assets/index-def456.css", "text/css", true},
        {"/assets/core-0f1e2d.wasm", "application/wasm", true},
        {"/manifest.webmanifest", "application/manifest+json", false},
        {"/sw.js", "text/javascript", false},
        {"/registerSW.js", "text/javascript", false},
        {"/favicon.svg", "image/svg+xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RawReply reply = get(port(), c.path);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(mediaType(reply.header("Content-Type")), c.type);
        // c.path + 1 skips the leading '/', so the path joins onto dist.dir instead of replacing
        // it. The body must equal the file's stored bytes.
        std::ifstream in(dist.dir / (c.path + 1), std::ios::binary);
        const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(reply.body, stored);
        const std::string cache = reply.header("Cache-Control");
        if (c.longLived) {
            // 30 days is 2,592,000 seconds. A missing max-age reads as -1 and fails here.
            EXPECT_GE(maxAge(cache), 30LL * 24 * 60 * 60) << cache;
            EXPECT_EQ(cache.find("no-cache"), std::string::npos) << cache;
        } else {
            EXPECT_NE(cache.find("no-cache"), std::string::npos) << cache;
        }
    }
}

TEST_F(ServerTest, BrotliVariantGoesOnlyToClientsThatAcceptIt) {
    const char* path = "/assets/index-abc123.js";
    // "gzip, br;q=0.5" still expects br: whenever br is listed in these cases, the stored Brotli
    // variant is chosen, even with a lower weight than gzip.
    for (const char* accepted : {"br", "gzip, deflate, br", "br;q=1.0, gzip;q=0.8", "gzip, br;q=0.5"}) {
        SCOPED_TRACE(accepted);
        RawReply reply = get(port(), path, {std::string("Accept-Encoding: ") + accepted});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Encoding"), "br");
        EXPECT_EQ(reply.body, dist.scriptBrotli);
        EXPECT_EQ(mediaType(reply.header("Content-Type")), "text/javascript");
        EXPECT_NE(reply.header("Vary").find("Accept-Encoding"), std::string::npos);
        EXPECT_GE(maxAge(reply.header("Cache-Control")), 30LL * 24 * 60 * 60);
    }
    for (const char* refused : {"", "identity", "gzip", "gzip, deflate"}) {
        SCOPED_TRACE(refused);
        std::vector<std::string> headers;
        // The empty case sends no Accept-Encoding header at all. That differs from sending
        // "identity".
        if (*refused != '\0') headers.push_back(std::string("Accept-Encoding: ") + refused);
        RawReply reply = get(port(), path, headers);
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.header("Content-Encoding"), "br");
        // The body is compared only when the answer is unencoded; another encoding such as gzip is
        // allowed. Vary is required both ways, so caches keep the variants apart.
        if (reply.header("Content-Encoding").empty()) {
            EXPECT_EQ(reply.body, dist.script);
        }
        EXPECT_NE(reply.header("Vary").find("Accept-Encoding"), std::string::npos);
    }
    // A Brotli-capable client gets the script itself back: the variant is the same file.
    httplib::Client client("127.0.0.1", port());
    // send goes through httplib::Client, which decodes the Brotli body. Getting dist.script back
    // therefore shows the variant holds the script's own content.
    Reply decoded = send(client, "GET", path, "", {{"Accept-Encoding", "br"}});
    EXPECT_EQ(decoded.body, dist.script);
}

TEST_F(ServerTest, HeadGivesTheHeadersWithoutTheBody) {
    struct Case {
        const char* path;
        const char* acceptEncoding;
        std::size_t length;
    };
    // HEAD's Content-Length must be the length GET sends for the same headers. With br that is the
    // compressed size, not the script's size.
    const Case cases[] = {
        {"/", "", dist.page.size()},
        {"/progress", "", dist.page.size()},
        {"/assets/index-abc123.js", "", dist.script.size()},
        {"/assets/index-abc123.js", "br", dist.scriptBrotli.size()},
        {"/assets/core-0f1e2d.wasm", "", dist.wasm.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.acceptEncoding);
        std::vector<std::string> headers;
        if (*c.acceptEncoding != '\0') headers.push_back(std::string("Accept-Encoding: ") + c.acceptEncoding);
        // Both requests carry the same headers, so their Content-Type and Content-Encoding can be
        // compared directly.
        RawReply head = sendRaw(port(), "HEAD", c.path, headers);
        RawReply full = sendRaw(port(), "GET", c.path, headers);
        EXPECT_EQ(head.status, 200);
        EXPECT_TRUE(head.body.empty());
        EXPECT_EQ(head.header("Content-Type"), full.header("Content-Type"));
        EXPECT_EQ(head.header("Content-Encoding"), full.header("Content-Encoding"));
        EXPECT_EQ(head.header("Content-Length"), std::to_string(c.length));
        EXPECT_EQ(full.body.size(), c.length);
    }
}

TEST_F(ServerTest, NoPathLeavesTheInterfaceFiles) {
    // What lies beside DIST_DIR: the secret file, the database, and a system file.
    std::vector<std::string> targets = {"secret.txt", "etc/passwd"};
    // On SQLite, each regular file under dataDir is added as a path relative to two levels above
    // it, so the escape prefixes below can aim at the database files. The ASSERT makes sure at
    // least one was found.
    if (onSqlite()) {
        for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
            if (entry.is_regular_file())
                targets.push_back(fs::relative(entry.path(), dataDir.parent_path().parent_path()).string());
        }
        ASSERT_GT(targets.size(), 2u);
    }
    // secretAfter appends the absolute path minus its first character. "/" then gives the absolute
    // path itself, "//" gives a doubled leading slash, and "/%2F" gives an encoded one.
    const std::string absoluteSecret = dist.secretFile.string();
    // The secret's path behind each prefix, appended: GCC 12 takes `"/" + std::string` for an overlapping
    // copy at -O3 (a false -Wrestrict, its bug 105651).
    const auto secretAfter = [&](const char* prefix) { return std::string(prefix).append(absoluteSecret, 1); };

    std::vector<std::string> paths = {
        secretAfter("/"),
        secretAfter("//"),
        secretAfter("/%2F"),
        "/assets/leak-123abc.txt",  // a link out of DIST_DIR
        "/../../../../../../../../../etc/passwd",
        "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
        "/etc/passwd",
    };
    for (const std::string& target : targets) {
        // Each target is tried behind 16 prefixes: plain and percent-encoded dot segments in both
        // cases, ones starting under /assets/, backslashes raw and as %5c, a double-encoded %252e,
        // "....//" and a %00 byte.
        for (const char* up : {"/../", "/..%2f", "/%2e%2e/", "/%2E%2E%2F", "/./../", "/assets/../../",
                               "/assets/..%2f..%2f", "/assets/%2e%2e/%2e%2e/", "/..\\", "/..%5c", "/assets/..%5c..%5c",
                               "/.%2e/", "/%252e%252e/", "/....//", "/%00../", "/assets/%2e%2e%2f%2e%2e%2f"}) {
            paths.push_back(up + target);
        }
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        RawReply reply = get(port(), path);
        // Nothing may leak the secret, a passwd line or a SQLite file header. A refusal below 500
        // passes. A 200 passes only if it is the page.
        EXPECT_EQ(reply.body.find(dist.secret), std::string::npos);
        EXPECT_EQ(reply.body.find("root:"), std::string::npos);
        EXPECT_EQ(reply.body.find("SQLite format"), std::string::npos);
        EXPECT_LT(reply.status, 500);
        if (reply.status == 200) {
            EXPECT_EQ(reply.body, dist.page);
        }
    }
}

}  // namespace
}  // namespace pimlow::test

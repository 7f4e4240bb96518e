/*
 * Checks the HTTP helpers by table: decodedPath turns a request target into a percent-decoded
 * path, equalsIgnoringCase and the header lookups compare names in ASCII without regard to case,
 * errorResponse builds a JSON error body, and fileKey maps a decoded path to a key of the static
 * file index. Each row runs under SCOPED_TRACE so a failure names its input.
 */
#include "http/http_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "http/static_files.h"

namespace pimlow::server {
namespace {

TEST(HttpMessage, TargetsDecodeToPaths) {
    struct Case {
        const char* target;
        std::string path;
    };
    // The query and fragment are cut before decoding, "%2e%2e" becomes ".." and "%2F" a second
    // slash, malformed escapes stay as written, "%00" yields a real NUL byte, and any target not
    // starting with "/" gives the empty path.
    const Case cases[] = {
        {"/", "/"},
        {"/a%20b?c=%20", "/a b"},
        {"/%2e%2e/x", "/../x"},
        {"/%2F", "//"},
        {"/%zz%4", "/%zz%4"},
        {"/%00", std::string("/\0", 2)},
        {"/x#y", "/x"},
        {"*", ""},
        {"http://evil.example/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(decodedPath(c.target), c.path);
    }
}

TEST(HttpMessage, NamesMatchWithoutRegardToCase) {
    EXPECT_TRUE(equalsIgnoringCase("Content-Type", "content-type"));
    EXPECT_TRUE(equalsIgnoringCase("", ""));
    EXPECT_FALSE(equalsIgnoringCase("Host", "Hos"));
    EXPECT_FALSE(equalsIgnoringCase("\xc3\x89", "\xc3\xa9"));  // ASCII only

    // header returns the first match in stored order ("a" from "HOST"), and headerCount counts
    // both spellings but not "X-Host".
    HttpRequest req;
    req.headers = {{"HOST", "a"}, {"host", "b"}, {"X-Host", "c"}};
    EXPECT_EQ(req.header("Host"), "a");
    EXPECT_EQ(req.headerCount("Host"), 2u);
    EXPECT_FALSE(req.hasHeader("Origin"));
}

TEST(HttpMessage, ErrorTextsAreEscapedJson) {
    // The last message is not valid UTF-8, yet the body must still parse as a JSON object with a
    // string "error".
    for (const std::string message : {"plain", "with \"quotes\" and \\", "line\nbreak", "\xff not UTF-8"}) {
        SCOPED_TRACE(message);
        const HttpResponse res = errorResponse(418, message);
        EXPECT_EQ(res.status, 418);
        const auto body = nlohmann::json::parse(res.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res.body;
        EXPECT_TRUE(body["error"].is_string());
        EXPECT_FALSE(body.contains("code"));
    }
    // With a code, the code follows the English text.
    EXPECT_EQ(errorResponse(404, "Not found", "serverErrorNotFound").body,
              R"({"error":"Not found","code":"serverErrorNotFound"})");
}

TEST(StaticFiles, PathsResolveToIndexKeysWithoutLeaving) {
    struct Case {
        std::string path;
        const char* key;  // "" means the page
    };
    // Dot segments and doubled slashes inside the tree collapse; anything climbing above the root,
    // starting with "//", holding a backslash or NUL, or lacking a leading slash gives "".
    const Case cases[] = {
        {"/", ""},
        {"/index.html", "index.html"},
        {"/assets/a.js", "assets/a.js"},
        {"/assets/../index.html", "index.html"},
        {"/assets/./a.js", "assets/a.js"},
        {"/assets//a.js", "assets/a.js"},
        {"/../etc/passwd", ""},
        {"/assets/../../etc/passwd", ""},
        {"//etc/passwd", ""},
        {"/a\\..\\b", ""},
        {std::string("/index.html\0.js", 15), ""},
        {"/assets/", "assets/"},
        {"no-slash", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileKey(c.path), c.key);
    }
}

}  // namespace
}  // namespace pimlow::server

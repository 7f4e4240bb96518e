/*
 * Checks matchPath against a table of pattern and path pairs. Literal segments must match exactly,
 * case included, and the path must have as many segments as the pattern. Each {…} placeholder must
 * hold a positive decimal id with no sign, no leading zero, no fraction and no exponent. A match
 * yields PathIds filled in the order class, user, assignment; anything else yields nullopt.
 */
#include "api/route_path.h"

#include <gtest/gtest.h>

#include <optional>

namespace pimlow::server {
namespace {

// The table sets the largest id read at 9007199254740992 (2^53). One above it, and a 20-digit
// value, are refused.
TEST(RoutePath, IdsAreReadWherePlaceholdersStand) {
    // Shared by the rows that need two placeholders in one path.
    constexpr const char* kMember = "/api/classes/{class}/members/{user}";
    struct Case {
        const char* pattern;
        const char* path;
        // nullopt means the path must not match. PathIds{} means a match on a pattern with no
        // placeholders.
        std::optional<PathIds> ids;
    };
    const Case cases[] = {
        {"/api/classes", "/api/classes", PathIds{}},
        {"/api/classes", "/api/classes/", std::nullopt},
        {"/api/classes/join", "/api/classes/join", PathIds{}},
        {"/api/classes/{class}", "/api/classes/7", PathIds{7, std::nullopt}},
        {"/api/classes/{class}", "/api/classes/join", std::nullopt},
        {"/api/classes/{class}", "/api/classes/", std::nullopt},
        {"/api/classes/{class}", "/api/classes", std::nullopt},
        {"/api/classes/{class}", "/api/classes/7/", std::nullopt},
        {"/api/classes/{class}", "/api/classes//7", std::nullopt},
        {"/api/classes/{class}", "/api/classes/07", std::nullopt},
        {"/api/classes/{class}", "/api/classes/0", std::nullopt},
        {"/api/classes/{class}", "/api/classes/-7", std::nullopt},
        {"/api/classes/{class}", "/api/classes/+7", std::nullopt},
        {"/api/classes/{class}", "/api/classes/7.0", std::nullopt},
        {"/api/classes/{class}", "/api/classes/1e3", std::nullopt},
        {"/api/classes/{class}", "/api/classes/9007199254740992", PathIds{9007199254740992, std::nullopt}},
        {"/api/classes/{class}", "/api/classes/9007199254740993", std::nullopt},
        {"/api/classes/{class}", "/api/classes/99999999999999999999", std::nullopt},
        {kMember, "/api/classes/3/members/12", PathIds{3, 12}},
        {kMember, "/api/classes/3/members/12/x", std::nullopt},
        {kMember, "/api/classes/3/students/12", std::nullopt},
        {kMember, "/api/classes/3/members/", std::nullopt},
        {kMember, "/api/classes/3/members", std::nullopt},
        {kMember, "/API/classes/3/members/12", std::nullopt},
        {"/api/classes/{class}/students/{user}/stats", "/api/classes/1/students/2/stats", PathIds{1, 2}},
        {"/api/classes/{class}/assignments/{assignment}", "/api/classes/4/assignments/9", PathIds{4, std::nullopt, 9}},
        {"/api/classes/{class}/assignments/{assignment}", "/api/classes/4/assignments/09", std::nullopt},
        {"/api/classes/{class}/assignments/{assignment}", "/api/classes/4/assignments/", std::nullopt},
        {"/api/classes/{class}/export.csv", "/api/classes/4/export.csv", PathIds{4}},
        {"/api/classes/{class}/export.csv", "/api/classes/4/export.CSV", std::nullopt},
    };
    for (const Case& c : cases) {
        // Every row fails at the same line, so the trace names the pattern and path that failed.
        SCOPED_TRACE(std::string(c.pattern) + " " + c.path);
        // Comparing the optionals catches both a wrong match and a wrong id.
        EXPECT_EQ(matchPath(c.pattern, c.path), c.ids);
    }
}

}  // namespace
}  // namespace pimlow::server

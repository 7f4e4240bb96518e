#include "http/query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pimlow::server {
namespace {

TEST(Query, AParameterGivenOnceIsRead) {
    struct Case {
        const char* target;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"/api/results/stats?tzOffsetMinutes=60", "60"},
        {"/x?a=1&tzOffsetMinutes=-30&b=2", "-30"},
        {"/x?tzOffsetMinutes=", ""},
        {"/x?tzOffsetMinutes", ""},
        {"/x?tzOffsetMinutes=60#frag", "60"},
        {"/x", std::nullopt},
        {"/x?", std::nullopt},
        {"/x?tzoffsetminutes=60", std::nullopt},
        {"/x?tzOffsetMinutes=1&tzOffsetMinutes=1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(queryParameter(c.target, "tzOffsetMinutes"), c.value);
        // Present whenever named, so that a repeated or empty one can be refused rather than ignored.
        EXPECT_EQ(hasQueryParameter(c.target, "tzOffsetMinutes"),
                  c.value.has_value() || std::string(c.target).find("tzOffsetMinutes=1&") != std::string::npos);
    }
    EXPECT_FALSE(hasQueryParameter("/x?days=1", "day"));
    EXPECT_TRUE(hasQueryParameter("/x?a&days", "days"));
}

TEST(Query, SmallIntegersOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},  {"-0", 0},  {"840", 840}, {"-840", -840}, {"1234", 1234}, {"12345", {}}, {"", {}},
        {"-", {}}, {"+1", {}}, {"1.5", {}},  {"1e2", {}},    {" 1", {}},     {"0x10", {}},  {"--1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSmallInteger(c.text, 4), c.value);
    }
}

}  // namespace
}  // namespace pimlow::server

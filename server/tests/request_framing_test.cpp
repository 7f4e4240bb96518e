#include "http/request_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

TEST(TransferCoding, OnlyChunkedAloneIsRead) {
    struct Case {
        std::vector<std::string_view> values;
        unsigned version;
        int status;  // 0: read
    };
    const Case cases[] = {
        {{}, 11, 0},
        {{"chunked"}, 11, 0},
        {{"Chunked"}, 11, 0},
        {{" chunked "}, 11, 0},
        {{"chunked,"}, 11, 0},  // empty list elements are allowed
        {{"gzip"}, 11, 400},
        {{"identity"}, 11, 400},
        {{"xchunked"}, 11, 400},
        {{"chunked, identity"}, 11, 400},
        {{"chunked;q=1"}, 11, 400},
        {{""}, 11, 400},
        {{","}, 11, 400},
        {{"chunked, chunked"}, 11, 400},
        {{"chunked", "chunked"}, 11, 400},
        {{"gzip, chunked"}, 11, 501},
        {{"gzip", "chunked"}, 11, 501},
        {{"chunked"}, 10, 400},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (auto value : c.values) shown.append("[").append(value).append("]");
        SCOPED_TRACE(shown + " HTTP/" + std::to_string(c.version / 10) + "." + std::to_string(c.version % 10));
        const auto refusal = transferCodingRefusal(c.values, c.version);
        EXPECT_EQ(refusal ? refusal->status : 0, c.status);
    }
}

TEST(Expect, OnlyContinueIsMet) {
    struct Case {
        std::vector<std::string_view> values;
        Expectation expected;
    };
    const Case cases[] = {
        {{}, Expectation::None},
        {{"100-continue"}, Expectation::Continue},
        {{"100-Continue"}, Expectation::Continue},
        {{" 100-continue"}, Expectation::Continue},
        {{""}, Expectation::Unsupported},
        {{"200-ok"}, Expectation::Unsupported},
        {{"100-continue, 200-ok"}, Expectation::Unsupported},
        {{"100-continue", "x"}, Expectation::Unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.empty() ? "none" : std::string(c.values.front()));
        EXPECT_EQ(expectation(c.values), c.expected);
    }
}

}  // namespace
}  // namespace pimlow::server

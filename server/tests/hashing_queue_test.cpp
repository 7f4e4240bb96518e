#include "api/hashing_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

// Callers arrive in order and keep their places; each case says who gets one. A caller is its
// address (a letter) and whether it is likely the account's owner ('!').
TEST(HashingQueue, TheLastPlacesAreKeptForLikelyOwnersAndNoAddressHoldsMoreThanTwo) {
    struct Case {
        const char* what;
        std::vector<std::string> callers;
        std::string admitted;
    };
    const Case cases[] = {
        {"others fill all but the reserved places", {"a", "b", "c", "d", "e", "f"}, "yyyynn"},
        {"then likely owners still get in", {"a", "b", "c", "d", "e!", "f!", "g!"}, "yyyyyyn"},
        {"likely owners may take every place", {"a!", "b!", "c!", "d!", "e!", "f!", "g!", "h"}, "yyyyyynn"},
        {"one address gets two places, owner or not", {"a", "a", "a", "a!", "b"}, "yynny"},
        {"a busy address leaves the others theirs", {"a", "a", "a", "b", "b", "c", "c!", "a!"}, "yynyynyn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HashingQueue queue(6, 2, 2);
        std::vector<HashingQueue::Place> held;
        std::string admitted;
        for (const std::string& caller : c.callers) {
            auto place = queue.enter(caller.substr(0, 1), caller.size() > 1);
            admitted += place ? 'y' : 'n';
            held.push_back(std::move(place));
        }
        EXPECT_EQ(admitted, c.admitted);
    }
}

TEST(HashingQueue, APlaceIsFreedWhenItsHashIsDone) {
    HashingQueue queue(2, 1, 2);
    auto first = queue.enter("a", true);
    auto second = queue.enter("a", true);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(queue.enter("b", true));
    auto copy = first;  // a request's work may be copied; the place goes with the last copy
    first.reset();
    EXPECT_FALSE(queue.enter("b", true));
    copy.reset();
    EXPECT_EQ(queue.waiting(), 1);
    EXPECT_TRUE(queue.enter("a", true)) << "the address's share comes back with its place";
}

}  // namespace
}  // namespace pimlow::server

#include "api/hashing_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

// Callers arrive in order and keep their places; each case says who gets one.
TEST(HashingQueue, TheLastPlacesAreKeptForNamesThatHaveNotFailed) {
    struct Case {
        const char* name;
        std::string callers;  // 'f' a name that has failed, 'n' one that has not
        std::string admitted;
    };
    const Case cases[] = {
        {"failed names fill all but the reserved place", "ffffff", "yyyyyn"},
        {"then a name that has not failed still gets in", "fffffn", "yyyyyy"},
        {"but nobody after it", "fffffnnf", "yyyyyynn"},
        {"names that have not failed may take every place", "nnnnnnn", "yyyyyyn"},
        {"and then failed ones find none", "nnnnnnf", "yyyyyyn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HashingQueue queue(6, 1);
        std::vector<HashingQueue::Place> held;
        std::string admitted;
        for (char caller : c.callers) {
            auto place = queue.enter(caller == 'f');
            admitted += place ? 'y' : 'n';
            held.push_back(std::move(place));
        }
        EXPECT_EQ(admitted, c.admitted);
    }
}

TEST(HashingQueue, APlaceIsFreedWhenItsHashIsDone) {
    HashingQueue queue(2, 1);
    auto first = queue.enter(false);
    auto second = queue.enter(false);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(queue.enter(false));
    auto copy = first;  // a request's work may be copied; the place goes with the last copy
    first.reset();
    EXPECT_FALSE(queue.enter(false));
    copy.reset();
    EXPECT_EQ(queue.waiting(), 1);
    EXPECT_TRUE(queue.enter(false));
}

}  // namespace
}  // namespace pimlow::server

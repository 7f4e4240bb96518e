#include "readiness.h"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <thread>

#include "free_port.h"

namespace pimlow::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Readiness, ALiveListenerEndsTheWaitAtTheFirstAttempt) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const auto start = Clock::now();
    EXPECT_TRUE(waitUntilListening(listener.serverPort(), {150ms, 20s}));
    EXPECT_LT(Clock::now() - start, 2s);  // no sleep before the first attempt
}

TEST(Readiness, NobodyListeningEndsAtTheDeadline) {
    const quint16 port = takeFreePort(std::nullopt);
    const auto start = Clock::now();
    EXPECT_FALSE(waitUntilListening(port, {150ms, 600ms}));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 600ms);
    EXPECT_LT(waited, 5s);
}

TEST(Readiness, AStopRequestEndsTheWait) {
    const quint16 port = takeFreePort(std::nullopt);
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    EXPECT_FALSE(waitUntilListening(port, {150ms, 60s}, stop.get_token()));
    stopper.join();
}

}  // namespace
}  // namespace pimlow::shell

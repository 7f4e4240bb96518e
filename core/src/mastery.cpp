/*
 * Judges whether a lesson is mastered: a recent run of 10, 15 or 20 results with at most 0, 1 or 2
 * misses passes outright, and otherwise the lifetime success rate must reach 95 percent.
 */
#include "pimlow/mastery.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pimlow {
namespace {

struct Window {
    std::size_t size;
    std::size_t maxErrors;
};
constexpr std::array<Window, 3> kWindows{{{10, 0}, {15, 1}, {20, 2}}};
constexpr int kMasteredPercentage = 95;

}  // namespace

int successPercentage(long long successes, long long total) {
    if (total <= 0) return 0;
    // Integer division truncates: 19 of 20 gives 95, but 189 of 200 gives 94.
    return static_cast<int>(successes * 100 / total);
}

LessonMastery lessonMastery(long long exercises, long long successes, std::span<const bool> recentSuccesses) {
    bool byRun = false;
    int runRate = 0;
    for (const Window& window : kWindows) {
        if (recentSuccesses.size() < window.size) continue;
        auto hits = static_cast<std::size_t>(
            std::count(recentSuccesses.begin(), recentSuccesses.begin() + static_cast<long>(window.size), true));
        if (window.size - hits > window.maxErrors) continue;
        byRun = true;
        // The best passing window's rate is reported: 20 with 2 misses gives 90, beaten by 10 with
        // none at 100.
        runRate =
            std::max(runRate, successPercentage(static_cast<long long>(hits), static_cast<long long>(window.size)));
    }
    if (byRun) return {true, runRate};
    int lifetime = successPercentage(successes, exercises);
    return {exercises > 0 && lifetime >= kMasteredPercentage, lifetime};
}

}  // namespace pimlow

#include "pimlow/weak_notes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using D = Degree;
const std::vector<Degree> kFullScale{D::Do, D::Re, D::Mi, D::Fa, D::Sol, D::La, D::Si, D::HighDo};

TEST(WeakNoteWeight, FromThreeAtNoSuccessToOneAtFull) {
    struct Case {
        DegreeTally tally;
        double weight;
    };
    const Case cases[] = {
        {{0, 0}, 2},  // nothing known counts as 50 %
        {{10, 0}, 3},  {{10, 10}, 1}, {{10, 5}, 2},
        {{4, 1}, 2.5}, {{1, 1}, 1},   {{3, 7}, 1},  // more successes than exercises count as all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tally.successes) + " of " + std::to_string(c.tally.exercises));
        EXPECT_DOUBLE_EQ(weakNoteWeight(c.tally), c.weight);
    }
}

// With nothing known every weight is the same, and the draw is the plain one.
TEST(PickWeightedTargetDegree, WithoutTalliesDrawsLikeThePlainDraw) {
    const DegreeTallies none;
    const std::vector<Degree> sets[] = {kFullScale, {D::Do, D::Mi, D::Sol, D::HighDo}, {D::Fa, D::Sol}, {D::Fa}, {}};
    for (Mode mode : {Mode::Major, Mode::Augmented}) {
        for (const auto& notes : sets) {
            for (std::optional<Degree> previous : {std::optional<Degree>{}, std::optional(D::Sol)}) {
                for (int i = 0; i < 1000; ++i) {
                    const double u = (i + 0.5) / 1000;
                    ASSERT_EQ(pickWeightedTargetDegree(notes, mode, previous, none, u),
                              pickTargetDegree(notes, mode, previous, u))
                        << modeName(mode) << ", " << notes.size() << " notes, u " << u;
                }
            }
        }
    }
}

// Uniform draws from a fixed seed, the same on every platform (the engine's random source gives
// numbers in [0, 1)).
class Uniform {
public:
    explicit Uniform(std::uint32_t seed) : engine_(seed) {}
    double operator()() { return static_cast<double>(engine_()) / 4294967296.0; }

private:
    std::mt19937 engine_;
};

// 10,000 draws in a row, each avoiding the one before, with Re always missed, Sol always right, Mi
// right half the time and the rest never asked. Such a chain visits degree i in proportion to
// w(i) × (W − w(i)), W being the sum of the weights: the weak Re comes 2.6 times as often as the
// mastered Sol, and Sol still comes.
TEST(PickWeightedTargetDegree, TenThousandDrawsFavourTheWeakDegree) {
    DegreeTallies tallies;
    tallies.add(Mode::Major, D::Re, {20, 0});
    tallies.add(Mode::Major, D::Sol, {20, 20});
    tallies.add(Mode::Major, D::Mi, {6, 3});
    // Counts of another chord type do not count here.
    tallies.add(Mode::Minor, D::Sol, {50, 0});

    constexpr int kDraws = 10'000;
    Uniform uniform(20240518);
    std::map<Degree, int> seen;
    std::optional<Degree> previous;
    for (int i = 0; i < kDraws; ++i) {
        auto picked = pickWeightedTargetDegree(kFullScale, Mode::Major, previous, tallies, uniform());
        ASSERT_TRUE(picked);
        ASSERT_NE(picked, previous) << "draw " << i;
        ++seen[*picked];
        previous = picked;
    }

    double total = 0;
    for (Degree d : kFullScale) total += weakNoteWeight(tallies.of(Mode::Major, d));
    double norm = 0;
    for (Degree d : kFullScale) {
        const double w = weakNoteWeight(tallies.of(Mode::Major, d));
        norm += w * (total - w);
    }
    for (Degree d : kFullScale) {
        const double w = weakNoteWeight(tallies.of(Mode::Major, d));
        const double expected = w * (total - w) / norm;
        EXPECT_NEAR(seen[d] / double(kDraws), expected, 0.012) << degreeName(d);
    }
    EXPECT_GT(seen[D::Re], 2.3 * seen[D::Sol]);
    EXPECT_GT(seen[D::Sol], 500);
    EXPECT_GT(seen[D::Re], seen[D::Do]);
}

// Without a previous target the frequencies follow the weights themselves: 0 % success comes three
// times as often as 100 %.
TEST(PickWeightedTargetDegree, FreeDrawsFollowTheWeights) {
    DegreeTallies tallies;
    tallies.add(Mode::Minor, D::Do, {8, 0});
    tallies.add(Mode::Minor, D::Mi, {8, 8});
    const std::vector<Degree> notes{D::Do, D::Mi, D::Sol};  // weights 3, 1, 2
    Uniform uniform(7);
    std::map<Degree, int> seen;
    for (int i = 0; i < 10'000; ++i) {
        ++seen[*pickWeightedTargetDegree(notes, Mode::Minor, std::nullopt, tallies, uniform())];
    }
    EXPECT_NEAR(seen[D::Do] / 10'000.0, 0.5, 0.015);
    EXPECT_NEAR(seen[D::Mi] / 10'000.0, 1 / 6.0, 0.015);
    EXPECT_NEAR(seen[D::Sol] / 10'000.0, 1 / 3.0, 0.015);
}

TEST(DegreeTalliesFromStats, ReadsTheCountsAndSkipsWhatItCannotUse) {
    const auto byDegree = nlohmann::json::parse(R"([
      {"mode": "major", "note": "Re", "exercises": 12, "successes": 3},
      {"mode": "major", "note": "HighDo", "exercises": 4, "successes": 9},
      {"mode": "minor", "note": "Re", "exercises": 5, "successes": 5},
      {"mode": "unspecified", "note": "Re", "exercises": 5, "successes": 0},
      {"mode": "major", "note": "Ti", "exercises": 5, "successes": 0},
      {"mode": "major", "note": "Mi", "exercises": "5", "successes": 0},
      {"mode": "major", "note": "Fa", "exercises": -2, "successes": 0},
      {"mode": "major", "note": "Sol", "exercises": 2.5, "successes": 1},
      "Re",
      null
    ])");
    const DegreeTallies tallies = degreeTalliesFromStats(byDegree);
    EXPECT_EQ(tallies.of(Mode::Major, D::Re), (DegreeTally{12, 3}));
    EXPECT_EQ(tallies.of(Mode::Major, D::HighDo), (DegreeTally{4, 4}));
    EXPECT_EQ(tallies.of(Mode::Minor, D::Re), (DegreeTally{5, 5}));
    for (Degree d : {D::Do, D::Mi, D::Fa, D::Sol, D::La, D::Si}) {
        EXPECT_EQ(tallies.of(Mode::Major, d), DegreeTally{}) << degreeName(d);
    }
    EXPECT_EQ(degreeTalliesFromStats(nlohmann::json::object()), DegreeTallies{});
    EXPECT_EQ(degreeTalliesFromStats(nullptr), DegreeTallies{});
}

}  // namespace
}  // namespace pimlow

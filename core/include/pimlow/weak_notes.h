// Practice that goes where the ear is weak: the user's success per scale degree and chord type, and
// the draw of targets weighted by it.
#pragma once

#include <array>
#include <optional>
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/pitch.h"

namespace pimlow {

// How far back a signed-in user's results count for the weights.
inline constexpr int kWeakNoteDays = 90;

struct DegreeTally {
    long long exercises = 0;
    long long successes = 0;  // first-attempt right answers, as the server counts them

    bool operator==(const DegreeTally&) const = default;
};

// Tallies per chord type and degree ("Do" and "HighDo" apart).
class DegreeTallies {
public:
    void add(Mode mode, Degree degree, DegreeTally tally);
    const DegreeTally& of(Mode mode, Degree degree) const;
    DegreeTallies& operator+=(const DegreeTallies& other);

    bool operator==(const DegreeTallies&) const = default;

private:
    std::array<std::array<DegreeTally, kAllDegrees.size()>, kAllModes.size()> counts_{};
};

// The `byDegree` list of GET "/api/results/stats", read leniently: entries of another chord type or
// degree, or with counts that are not whole numbers, count for nothing; successes never exceed
// exercises.
DegreeTallies degreeTalliesFromStats(const nlohmann::json& byDegree);

// A degree's weight in the draw: 3 at 0 % success, 1 at 100 %, linear in between, and 2 (50 %)
// while nothing is known. The weakest degree thus comes up three times as often as a mastered one,
// and none weighs less than a third of the heaviest.
double weakNoteWeight(const DegreeTally& tally);

// `pickTargetDegree` with each candidate weighted by its tally in the mode: the same candidates
// (the mode's excluded degrees left out, the previous target too while another remains), one
// uniform draw.
std::optional<Degree> pickWeightedTargetDegree(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous,
                                               const DegreeTallies& tallies, double uniform);

}  // namespace pimlow

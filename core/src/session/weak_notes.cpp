/*
 * Keeps per-mode, per-degree counts of exercises and successes, reads them from a JSON stats
 * array, and uses them to pick the next target degree at random so that poorly answered notes come
 * up more often. DegreeTallies is a grid indexed by mode and degree. degreeTalliesFromStats fills
 * it, and weakNoteWeight maps one cell to a weight between 1 and 3. pickWeightedTargetDegree walks
 * the candidates' cumulative weights with a uniform draw that the caller passes in, so the choice
 * is deterministic for a given draw.
 */
#include "pimlow/weak_notes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/json_reader.h"

namespace pimlow {
namespace {

// A note with no exercises counts as half right, which gives it weight 2, midway between the two
// weights below.
constexpr double kUnknownSuccess = 0.5;
// A note never answered correctly weighs 3 and one always answered correctly weighs 1, so the
// weakest note is three times as likely as a mastered one.
constexpr double kWeightAtZero = 3;
constexpr double kWeightAtFull = 1;

// Turns an enum value into an array position by plain cast; used for both Mode and Degree.
std::size_t index(auto value) {
    return static_cast<std::size_t>(value);
}

}  // namespace

// Adds to the cell instead of replacing it, so repeated entries for the same mode and degree sum.
void DegreeTallies::add(Mode mode, Degree degree, DegreeTally tally) {
    DegreeTally& t = counts_[index(mode)][index(degree)];
    t.exercises += tally.exercises;
    t.successes += tally.successes;
}

const DegreeTally& DegreeTallies::of(Mode mode, Degree degree) const {
    return counts_[index(mode)][index(degree)];
}

DegreeTallies& DegreeTallies::operator+=(const DegreeTallies& other) {
    for (Mode mode : kAllModes) {
        for (Degree degree : kAllDegrees) add(mode, degree, other.of(mode, degree));
    }
    return *this;
}

// An entry is skipped, not treated as a failure, when any of its four members fails its check. A
// non-array input gives empty tallies.
DegreeTallies degreeTalliesFromStats(const nlohmann::json& byDegree) {
    using namespace detail;
    DegreeTallies tallies;
    if (!byDegree.is_array()) return tallies;
    for (const nlohmann::json& entry : byDegree) {
        auto mode = identifierMember(entry, "mode", kAllModes, modeName);
        auto degree = identifierMember(entry, "note", kAllDegrees, degreeName);
        auto exercises = integerMember(entry, "exercises", 0, 1LL << 40);
        auto successes = integerMember(entry, "successes", 0, 1LL << 40);
        if (!mode || !degree || !exercises || !successes) continue;
        // Successes are capped at exercises, so the rate never exceeds 1. For example, 7 successes
        // over 5 exercises is stored as 5 of 5.
        tallies.add(*mode, *degree, {*exercises, std::min(*successes, *exercises)});
    }
    return tallies;
}

// The weight is linear, 3 − 2 × rate. For example, 1 success in 4 gives rate 0.25 and weight 2.5.
double weakNoteWeight(const DegreeTally& tally) {
    const double success = tally.exercises > 0
                               ? static_cast<double>(std::clamp(tally.successes, 0LL, tally.exercises)) /
                                     static_cast<double>(tally.exercises)
                               : kUnknownSuccess;
    return kWeightAtZero + (kWeightAtFull - kWeightAtZero) * success;
}

std::optional<Degree> pickWeightedTargetDegree(std::span<const Degree> notes, Mode mode, std::optional<Degree> previous,
                                               const DegreeTallies& tallies, double uniform) {
    const std::vector<Degree> candidates = targetCandidates(notes, mode, previous);
    if (candidates.empty()) return std::nullopt;

    std::vector<double> weights;
    double total = 0;
    for (Degree d : candidates) {
        weights.push_back(weakNoteWeight(tallies.of(mode, d)));
        total += weights.back();
    }
    // A draw outside [0, 1) is clamped, as every draw of the pitch model is.
    const double point = std::clamp(uniform, 0.0, 1.0) * total;
    double reached = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        reached += weights[i];
        if (point < reached) return candidates[i];
    }
    // Reached when the draw is clamped to exactly 1, so the point equals the total and no strict
    // comparison succeeds; the last candidate takes that edge.
    return candidates.back();
}

}  // namespace pimlow

/*
 * Generates random melodies over a key and mode, then plans them as timed tones. melodyNotePool
 * builds the reachable notes, one per distinct pitch and sorted by pitch. melodyMove classifies a
 * move by the distance between two notes in that sorted pool. nextNote weights every allowed move
 * and draws one. drawMelody calls the random source once for the first degree, once for its octave
 * and once per further note.
 */
#include "pimlow/melody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

// Semitones above the key's tonic at the octave reference: what orders and compares notes.
int pitchOf(MelodyNote note, Mode mode) {
    return degreeSemitones(note.degree, mode) + 12 * note.octaveOffset;
}

// Returns the first matching index. melodyNotePool sorts the pool by pitch and drops duplicate
// pitches, so index distance equals rank distance in pitch.
std::optional<std::size_t> indexInPool(std::span<const MelodyNote> pool, int pitch, Mode mode) {
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (pitchOf(pool[i], mode) == pitch) return i;
    }
    return std::nullopt;
}

double shareOf(MelodyMove move) {
    switch (move) {
        case MelodyMove::Repeat: return kMelodyRepeatShare;
        case MelodyMove::Leap: return kMelodyLeapShare;
        case MelodyMove::Step: break;
    }
    return kMelodyStepShare;
}

// How many notes at the end of the melody sound at the same pitch as its last.
int trailingRepeats(const std::vector<MelodyNote>& melody, Mode mode) {
    int count = 0;
    const int last = pitchOf(melody.back(), mode);
    for (auto it = melody.rbegin(); it != melody.rend() && pitchOf(*it, mode) == last; ++it) ++count;
    return count;
}

// Each move kind's share is split evenly among that kind's candidates, so a kind's total stays
// fixed however many notes qualify: with two step candidates, each gets kMelodyStepShare / 2.
// Tallies, when given, then scale each weight by degree. The pick walks the cumulative weights
// until the point falls below the running sum.
MelodyNote nextNote(const std::vector<MelodyNote>& melody, std::span<const MelodyNote> pool,
                    const MelodySetting& setting, const DegreeTallies* tallies, double uniform) {
    const MelodyNote previous = melody.back();
    // The count includes the last note itself. Once the tail of equal pitches reaches
    // kMelodyMaxRepeats, repeat candidates are dropped.
    const bool mayRepeat = trailingRepeats(melody, setting.mode) < kMelodyMaxRepeats;
    std::vector<std::pair<MelodyNote, MelodyMove>> candidates;
    std::map<MelodyMove, int> perMove;
    for (const MelodyNote& note : pool) {
        const auto move = melodyMove(pool, setting, previous, note);
        if (!move || (*move == MelodyMove::Repeat && !mayRepeat)) continue;
        candidates.emplace_back(note, *move);
        ++perMove[*move];
    }
    // A single pitch can only be repeated.
    if (candidates.empty()) return previous;
    std::vector<double> weights;
    double total = 0;
    for (const auto& [note, move] : candidates) {
        double weight = shareOf(move) / perMove[move];
        if (tallies) weight *= weakNoteWeight(tallies->of(setting.mode, note.degree));
        weights.push_back(weight);
        total += weight;
    }
    const double point = std::clamp(uniform, 0.0, 1.0) * total;
    double reached = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        reached += weights[i];
        if (point < reached) return candidates[i].first;
    }
    // Reached when the point equals the total, as with uniform 1.0.
    return candidates.back().first;
}

}  // namespace

// The map is keyed on pitch, so degrees that land on the same pitch collapse into one note, and
// iterating it yields ascending pitch. When Do collides with another degree, Do wins whichever
// arrives first: HighDo at offset 0 and Do at offset +1 both sit 12 semitones up, and the pool
// keeps Do.
std::vector<MelodyNote> melodyNotePool(const MelodySetting& s) {
    std::map<int, MelodyNote> byPitch;
    for (Degree degree : s.notes) {
        if (isDegreeExcluded(degree, s.mode)) continue;
        for (int offset : playableOctaveOffsets(s.octaves, degree, s.key, s.mode, s.reference)) {
            const MelodyNote note{degree, offset};
            auto [it, added] = byPitch.emplace(pitchOf(note, s.mode), note);
            if (!added && degree == Degree::Do) it->second = note;
        }
    }
    std::vector<MelodyNote> pool;
    for (const auto& entry : byPitch) pool.push_back(entry.second);
    return pool;
}

std::optional<MelodyMove> melodyMove(std::span<const MelodyNote> pool, const MelodySetting& setting, MelodyNote from,
                                     MelodyNote to) {
    const int a = pitchOf(from, setting.mode);
    const int b = pitchOf(to, setting.mode);
    const auto i = indexInPool(pool, a, setting.mode);
    const auto j = indexInPool(pool, b, setting.mode);
    // A note missing from the pool, or a gap wider than kMelodyMaxLeapSemitones, gives no move at
    // all.
    if (!i || !j || std::abs(a - b) > kMelodyMaxLeapSemitones) return std::nullopt;
    if (*i == *j) return MelodyMove::Repeat;
    // A step means neighbours in the pool, not in the scale: with only Do and Mi in the pool, Do
    // to Mi counts as a Step.
    return (*i > *j ? *i - *j : *j - *i) == 1 ? MelodyMove::Step : MelodyMove::Leap;
}

// With no eligible first degree the melody is empty. Otherwise it holds at least the first note,
// even when count is zero or negative.
std::vector<MelodyNote> drawMelody(int count, const MelodySetting& s, const DegreeTallies* tallies,
                                   const std::function<double()>& random) {
    std::vector<MelodyNote> melody;
    const std::optional<Degree> first =
        tallies ? pickWeightedTargetDegree(s.notes, s.mode, std::nullopt, *tallies, random())
                : pickTargetDegree(s.notes, s.mode, std::nullopt, random());
    if (!first) return melody;
    melody.push_back({*first, randomPlayableOctaveOffset(s.octaves, *first, s.key, s.mode, s.reference, random())});
    const std::vector<MelodyNote> pool = melodyNotePool(s);
    while (static_cast<int>(melody.size()) < count) melody.push_back(nextNote(melody, pool, s, tallies, random()));
    return melody;
}

int melodyNoteMidi(MelodyNote note, Key key, Mode mode, OctaveReference reference) {
    return degreeMidi(note.degree, key, mode, reference) + 12 * note.octaveOffset;
}

// Note i starts i × kMelodyStepMs after t0 and lasts kMelodyNoteMs, both converted to seconds.
std::vector<TonePlan> planMelody(std::span<const MelodyNote> notes, Key key, Mode mode, Instrument instrument,
                                 OctaveReference reference, double t0) {
    std::vector<TonePlan> tones;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        tones.push_back(planTone(instrument, melodyNoteMidi(notes[i], key, mode, reference), kMelodyNoteMs / 1000.0,
                                 kNotePeakGain, t0 + static_cast<double>(i) * kMelodyStepMs / 1000.0));
    }
    return tones;
}

void to_json(WireJson& j, const MelodyNote& note) {
    j = WireJson{{"degree", note.degree}, {"octaveOffset", note.octaveOffset}};
}

}  // namespace pimlow

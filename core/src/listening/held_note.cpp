#include "pimlow/held_note.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pimlow {
namespace {

// A hop this far below the loudest of the window is the silence before the note, or its echo.
constexpr double kSoundingBelowLoudestDb = 12;
constexpr std::size_t kOnsetFrames = 2;

std::size_t atLeastOne(double n) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(n - 1e-9)));
}

// The distance from `a` to `b` in semitones, an octave apart counting alike: in [-6, 6].
double pitchClassDistance(double a, double b) {
    const double d = a - b;
    return d - 12.0 * std::round(d / 12.0);
}

int pitchClassOf(int midi) {
    return ((midi % 12) + 12) % 12;
}

}  // namespace

double frequencyToMidi(double frequency) {
    return 69.0 + 12.0 * std::log2(frequency / 440.0);
}

HeldNoteRule::HeldNoteRule(const PitchFraming& framing, const HeldNoteSettings& settings)
    : settings_(settings),
      holdHops_(atLeastOne(settings.holdSeconds * framing.sampleRate / static_cast<double>(framing.hopSize))),
      hopSeconds_(static_cast<double>(framing.hopSize) / framing.sampleRate),
      settleHops_(atLeastOne(settings.settleSeconds * framing.sampleRate / static_cast<double>(framing.hopSize))),
      releaseFrames_(atLeastOne(settings.releaseSeconds * framing.sampleRate / static_cast<double>(framing.hopSize))),
      hopLevels_(std::max<std::size_t>(1, framing.frameSize / framing.hopSize), -100.0),
      // Twice the hold time: a note still held is judged steady over that long.
      heard_(2 * holdHops_),
      taken_(2 * holdHops_) {}

bool HeldNoteRule::isPitched(const PitchFrame& frame) const {
    return frame.frequency > 0 && frame.clarity >= settings_.minClarity && frame.levelDb >= settings_.minLevelDb;
}

void HeldNoteRule::reset() {
    std::fill(hopLevels_.begin(), hopLevels_.end(), -100.0);
    nextHop_ = 0;
    nextHeard_ = 0;
    run_ = 0;
    heldPitchClass_.reset();
    framesWithoutHeld_ = 0;
    framesSinceReport_ = 0;
}

std::size_t HeldNoteRule::soundingHops() const {
    const double loudest = *std::max_element(hopLevels_.begin(), hopLevels_.end());
    const double floor = std::max(settings_.minLevelDb, loudest - kSoundingBelowLoudestDb);
    const std::size_t size = hopLevels_.size();
    std::size_t count = 0;
    while (count < size && hopLevels_[(nextHop_ + size - 1 - count) % size] >= floor) ++count;
    return count;
}

// `back` frames before the newest one.
const HeldNoteRule::Heard& HeldNoteRule::heardBack(std::size_t back) const {
    const std::size_t size = heard_.size();
    return heard_[(nextHeard_ + size - 1 - back) % size];
}

std::optional<HeldNote> HeldNoteRule::update(const PitchFrame& frame, double hopLevelDb) {
    hopLevels_[nextHop_] = hopLevelDb;
    nextHop_ = (nextHop_ + 1) % hopLevels_.size();

    const bool pitched = isPitched(frame);
    const double pitch = pitched ? frequencyToMidi(frame.frequency) : 0.0;
    if (pitched) {
        const std::size_t sounding = soundingHops();
        heard_[nextHeard_] = {pitch, frame.clarity, hopLevelDb, sounding,
                              run_ == 0 ? sounding : std::min<std::size_t>(sounding, 1)};
        nextHeard_ = (nextHeard_ + 1) % heard_.size();
        run_ = std::min(run_ + 1, heard_.size());
    } else {
        run_ = 0;
    }
    framesSinceReport_ = std::min(framesSinceReport_ + 1, std::numeric_limits<std::size_t>::max() - 1);

    if (heldPitchClass_) {
        const double halfRange = settings_.rangeCents / 200.0;
        const bool continues = pitched && std::abs(pitchClassDistance(pitch, *heldPitchClass_)) <= halfRange;
        framesWithoutHeld_ = continues ? 0 : framesWithoutHeld_ + 1;
        if (framesWithoutHeld_ >= releaseFrames_) heldPitchClass_.reset();
    }
    if (!pitched) return std::nullopt;
    if (auto note = firstHeld(pitch)) return note;
    if (heldPitchClass_ && framesWithoutHeld_ == 0) return stillHeld(pitch);
    return std::nullopt;
}

// Back from the newest frame, while the pitch stays within the range and the level within the
// level range, until the frames bring the hold time of sound. The oldest frame taken vouches for
// all the sound in its window: when a frame before it heard another pitch (the onset of a note
// can ring at a formant first), the hold time starts there and not a window later.
std::optional<HeldNote> HeldNoteRule::firstHeld(double pitch) {
    std::size_t hops = 0;
    std::size_t count = 0;
    double low = 0;
    double high = 0;
    double quietest = std::numeric_limits<double>::infinity();
    double loudest = -std::numeric_limits<double>::infinity();
    double claritySum = 0;
    bool held = false;
    const double range = settings_.rangeCents / 100.0;
    while (count < run_ && !held) {
        const Heard& h = heardBack(count);
        const double d = pitchClassDistance(h.pitch, pitch);
        if (std::max(high, d) - std::min(low, d) > range) break;
        if (std::max(loudest, h.levelDb) - std::min(quietest, h.levelDb) > settings_.levelRangeDb) break;
        low = std::min(low, d);
        high = std::max(high, d);
        quietest = std::min(quietest, h.levelDb);
        loudest = std::max(loudest, h.levelDb);
        claritySum += h.clarity;
        held = hops + h.sounding >= holdHops_;
        const std::size_t added = held ? h.sounding : h.adds;
        taken_[count++] = {d, h.pitch, added};
        hops += added;
    }
    if (!held) return std::nullopt;

    // A pitch moving on, a glide or the scoop of an attack, names a note only once its newest
    // frames have settled, and then they name it: a scoop into C is C, a glide nothing. The run's
    // newest frames, up to twice the hold time, show how it moves: over that long a vibrato's
    // swings cancel out in the trend; a shorter run moves on unless it swung back as a vibrato does.
    double namingLow = low;
    double namingHigh = high;
    if (movesOn(pitch)) {
        if (run_ < settleHops_ || centsPerSecond(settleHops_, pitch) > settings_.glideCentsPerSecond) {
            return std::nullopt;
        }
        namingLow = namingHigh = 0;
        for (std::size_t i = 0; i < settleHops_; ++i) {
            namingLow = std::min(namingLow, pitchClassDistance(heardBack(i).pitch, pitch));
            namingHigh = std::max(namingHigh, pitchClassDistance(heardBack(i).pitch, pitch));
        }
        if (namingHigh - namingLow > settings_.settledCents / 100.0) return std::nullopt;
    }
    const double centre = pitch + (namingLow + namingHigh) / 2.0;
    const double nearest = std::round(centre);
    const double cents = (centre - nearest) * 100.0;
    if (std::abs(cents) > settings_.toleranceCents) return std::nullopt;

    // Most of the sound lies within half a semitone of the note: a slow attack from below is
    // heard passing through the semitone under it, but does not dwell there.
    std::size_t near = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::abs(pitchClassDistance(taken_[i].pitch, nearest)) <= 0.5) near += taken_[i].hops;
    }
    if (2 * near < hops) return std::nullopt;

    const int pitchClass = pitchClassOf(static_cast<int>(nearest));
    if (heldPitchClass_ == pitchClass) return std::nullopt;
    heldPitchClass_ = pitchClass;
    framesWithoutHeld_ = 0;
    return noteAt(centre, claritySum / static_cast<double>(count), count, false);
}

// Whether the pitch of the run's newest frames, up to twice the hold time, moves on.
bool HeldNoteRule::movesOn(double pitch) const {
    if (centsPerSecond(run_, pitch) <= settings_.glideCentsPerSecond) return false;
    if (run_ == heard_.size()) return true;
    double rise = 0;  // the largest step up from an earlier frame to a later one
    double fall = 0;
    double low = 0;
    double high = 0;
    // The first frames of a run hear the onset half-way into their window, and waver.
    for (std::size_t i = 0; i + kOnsetFrames < run_; ++i) {
        // Every frame seen so far is later than this one.
        const double d = pitchClassDistance(heardBack(i).pitch, pitch);
        rise = std::max(rise, high - d);
        fall = std::max(fall, d - low);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    // A swing back of a tenth of the movement or less is the wobble after a scoop.
    return std::min(rise, fall) < std::max(settings_.swingCents / 100.0, 0.1 * std::max(rise, fall));
}

// How fast the pitch of the newest `frames` moves, by a least-squares line through them.
double HeldNoteRule::centsPerSecond(std::size_t frames, double pitch) const {
    if (frames < 3) return 0;
    const double n = static_cast<double>(frames);
    const double meanX = (n - 1) / 2.0;
    double meanY = 0;
    for (std::size_t i = 0; i < frames; ++i) meanY += pitchClassDistance(heardBack(i).pitch, pitch);
    meanY /= n;
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = static_cast<double>(i) - meanX;
        sxx += x * x;
        sxy += x * (pitchClassDistance(heardBack(i).pitch, pitch) - meanY);
    }
    return std::abs(sxy / sxx) * 100.0 / hopSeconds_;
}

// The held note, on for twice the hold time within its range, is reported again each hold time
// while its level holds: an echo of a note that stopped fades, a voice holding the note does not.
std::optional<HeldNote> HeldNoteRule::stillHeld(double pitch) {
    const std::size_t frames = heard_.size();
    if (framesSinceReport_ < holdHops_ || run_ < frames) return std::nullopt;
    const double halfRange = settings_.rangeCents / 200.0;
    const std::size_t third = std::max<std::size_t>(1, frames / 3);
    double low = 0;
    double high = 0;
    double newer = 0;
    double older = 0;
    double claritySum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const Heard& h = heardBack(i);
        if (std::abs(pitchClassDistance(h.pitch, *heldPitchClass_)) > halfRange) return std::nullopt;
        const double d = pitchClassDistance(h.pitch, pitch);
        low = std::min(low, d);
        high = std::max(high, d);
        if (i < third) newer += h.levelDb;
        if (i >= frames - third) older += h.levelDb;
        claritySum += h.clarity;
        taken_[i] = {d, h.pitch, 1};
    }
    if ((newer - older) / static_cast<double>(third) < -settings_.steadyFallDb) return std::nullopt;
    // An echo starts as loud as the note and fades at once; over the newest hold time it already
    // falls faster than a held voice.
    double meanLevel = 0;
    for (std::size_t i = 0; i < holdHops_; ++i) meanLevel += heardBack(i).levelDb;
    meanLevel /= static_cast<double>(holdHops_);
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < holdHops_; ++i) {
        const double x = static_cast<double>(i) - static_cast<double>(holdHops_ - 1) / 2.0;  // back in time
        sxx += x * x;
        sxy += x * (heardBack(i).levelDb - meanLevel);
    }
    if (holdHops_ > 2 && sxy / sxx / hopSeconds_ > settings_.steadyFallDbPerSecond) return std::nullopt;
    const double centre = pitch + (low + high) / 2.0;
    if (std::abs(centre - std::round(centre)) * 100.0 > settings_.toleranceCents) return std::nullopt;
    if (pitchClassOf(static_cast<int>(std::round(centre))) != *heldPitchClass_) return std::nullopt;
    return noteAt(centre, claritySum / static_cast<double>(frames), frames, true);
}

// The note named by the centre, in the octave of the median frame taken.
HeldNote HeldNoteRule::noteAt(double centre, double clarity, std::size_t count, bool still) {
    framesSinceReport_ = 0;
    const double nearest = std::round(centre);
    const double cents = (centre - nearest) * 100.0;
    auto middle = taken_.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(taken_.begin(), middle, taken_.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const Taken& a, const Taken& b) { return a.pitch < b.pitch; });
    const int midi = static_cast<int>(std::lround(middle->pitch - pitchClassDistance(middle->pitch, nearest)));
    const double frequency = 440.0 * std::pow(2.0, (midi + cents / 100.0 - 69.0) / 12.0);
    return HeldNote{midi, frequency, cents, clarity, still};
}

}  // namespace pimlow

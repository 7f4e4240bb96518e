#include "pimlow/held_note.h"

#include <algorithm>
#include <cmath>

namespace pimlow {
namespace {

// A hop this far below the loudest of the window is the silence before the note, or its echo.
constexpr double kSoundingBelowLoudestDb = 12;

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
      releaseFrames_(atLeastOne(settings.releaseSeconds * framing.sampleRate / static_cast<double>(framing.hopSize))),
      hopLevels_(std::max<std::size_t>(1, framing.frameSize / framing.hopSize), -100.0),
      heard_(holdHops_),
      scratch_(holdHops_, 0.0) {}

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
}

std::size_t HeldNoteRule::soundingHops() const {
    const double loudest = *std::max_element(hopLevels_.begin(), hopLevels_.end());
    const double floor = std::max(settings_.minLevelDb, loudest - kSoundingBelowLoudestDb);
    const std::size_t size = hopLevels_.size();
    std::size_t count = 0;
    while (count < size && hopLevels_[(nextHop_ + size - 1 - count) % size] >= floor) ++count;
    return count;
}

std::optional<HeldNote> HeldNoteRule::update(const PitchFrame& frame, double hopLevelDb) {
    hopLevels_[nextHop_] = hopLevelDb;
    nextHop_ = (nextHop_ + 1) % hopLevels_.size();

    const bool pitched = isPitched(frame);
    const double pitch = pitched ? frequencyToMidi(frame.frequency) : 0.0;
    const std::size_t size = heard_.size();
    if (pitched) {
        const std::size_t sounding = soundingHops();
        heard_[nextHeard_] = {pitch, frame.clarity, sounding,
                              run_ == 0 ? sounding : std::min<std::size_t>(sounding, 1)};
        nextHeard_ = (nextHeard_ + 1) % size;
        run_ = std::min(run_ + 1, size);
    } else {
        run_ = 0;
    }

    if (heldPitchClass_) {
        const double halfRange = settings_.rangeCents / 200.0;
        const bool continues = pitched && std::abs(pitchClassDistance(pitch, *heldPitchClass_)) <= halfRange;
        framesWithoutHeld_ = continues ? 0 : framesWithoutHeld_ + 1;
        if (framesWithoutHeld_ >= releaseFrames_) heldPitchClass_.reset();
    }

    // Back from the newest frame, while the pitch stays within the range, until the frames bring
    // the hold time of sound. The oldest frame taken vouches for all the sound in its window: when
    // a frame before it heard another pitch (the onset of a note can ring at a formant first),
    // the hold time starts there and not a window later.
    std::size_t hops = 0;
    std::size_t count = 0;
    double low = 0;
    double high = 0;
    double claritySum = 0;
    const double range = settings_.rangeCents / 100.0;
    while (count < run_) {
        const Heard& h = heard_[(nextHeard_ + size - 1 - count) % size];
        const double d = pitchClassDistance(h.pitch, pitch);
        if (std::max(high, d) - std::min(low, d) > range) break;
        low = std::min(low, d);
        high = std::max(high, d);
        claritySum += h.clarity;
        scratch_[count++] = h.pitch;
        if (hops + h.sounding >= holdHops_) {
            hops += h.sounding;
            break;
        }
        hops += h.adds;
    }
    if (hops < holdHops_) return std::nullopt;

    const double centre = pitch + (low + high) / 2.0;
    const double nearest = std::round(centre);
    const double cents = (centre - nearest) * 100.0;
    if (std::abs(cents) > settings_.toleranceCents) return std::nullopt;

    const int pitchClass = pitchClassOf(static_cast<int>(nearest));
    if (heldPitchClass_ == pitchClass) return std::nullopt;
    heldPitchClass_ = pitchClass;
    framesWithoutHeld_ = 0;

    // The octave most frames heard: the median frame, moved to the held pitch class.
    auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(scratch_.begin(), middle, scratch_.begin() + static_cast<std::ptrdiff_t>(count));
    const int midi = static_cast<int>(std::lround(*middle - pitchClassDistance(*middle, nearest)));
    const double frequency = 440.0 * std::pow(2.0, (midi + cents / 100.0 - 69.0) / 12.0);
    return HeldNote{midi, frequency, cents, claritySum / static_cast<double>(count)};
}

}  // namespace pimlow

/*
 * Slides a frame-long window over incoming hop-sized blocks, has the detector analyse each window
 * and passes that frame, with the newest block's own level, to the held-note rule, which decides
 * what is reported; reset clears window, frame and rule together.
 */
#include "pimlow/held_note_listener.h"

#include <algorithm>
#include <cmath>

namespace pimlow {

HeldNoteListener::HeldNoteListener(double sampleRate, const HeldNoteSettings& settings)
    : framing_(pitchFraming(sampleRate)),
      detector_(framing_.sampleRate, framing_.frameSize),
      rule_(framing_, settings),
      window_(framing_.frameSize, 0.0f) {}

std::optional<HeldNote> HeldNoteListener::push(std::span<const float> block) {
    // A block of any other size is dropped without touching the window, the frame or the rule.
    if (block.size() != framing_.hopSize) return std::nullopt;
    std::copy(window_.begin() + static_cast<std::ptrdiff_t>(block.size()), window_.end(), window_.begin());
    std::copy(block.begin(), block.end(), window_.end() - static_cast<std::ptrdiff_t>(block.size()));
    double energy = 0;
    for (float s : block) energy += static_cast<double>(s) * s;
    const double rms = std::sqrt(energy / static_cast<double>(block.size()));
    frame_ = detector_.analyse(window_);
    return rule_.update(frame_, levelDbOfRms(rms));
}

void HeldNoteListener::reset() {
    std::fill(window_.begin(), window_.end(), 0.0f);
    frame_ = PitchFrame{};
    rule_.reset();
}

}  // namespace pimlow

// Listens to a stream of microphone samples for held notes: what an AudioWorklet feeds.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "pimlow/held_note.h"
#include "pimlow/pitch_detector.h"

namespace pimlow {

// Takes the samples in blocks of hopSize(), in order; each block moves the analysis window on by
// one hop and may end a held note. Before the first frameSize() samples the window is padded with
// silence. Nothing is allocated after construction.
class HeldNoteListener {
public:
    explicit HeldNoteListener(double sampleRate, const HeldNoteSettings& settings = {});

    std::size_t hopSize() const { return framing_.hopSize; }
    std::size_t frameSize() const { return framing_.frameSize; }

    // A block of any other size than hopSize() is ignored.
    std::optional<HeldNote> push(std::span<const float> block);
    // The analysis of the newest window.
    const PitchFrame& frame() const { return frame_; }
    // Whether the newest window counts as a pitched sound for the held-note rule.
    bool isPitched() const { return rule_.isPitched(frame_); }
    // Forgets the samples and any note in progress, as after a gap in the input.
    void reset();

private:
    PitchFraming framing_;
    PitchDetector detector_;
    HeldNoteRule rule_;
    std::vector<float> window_;
    PitchFrame frame_;
};

}  // namespace pimlow

// The pitch of one frame of microphone samples: its fundamental frequency and how clearly
// periodic it is.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace pimlow {

// The slice of audio one analysis looks at, and how far the next one moves on.
struct PitchFraming {
    double sampleRate;
    std::size_t frameSize;
    std::size_t hopSize;
};

inline constexpr double kMinSampleRate = 8000;
inline constexpr double kMaxSampleRate = 192000;
bool isSupportedSampleRate(double sampleRate);

// Frames of at least 40 ms rounded up to a power of two (2048 samples at 44.1 and 48 kHz), which
// hold more than two periods of the lowest note sought; a hop of a quarter frame (512 samples,
// four render quanta of an AudioWorklet) decides a held note to within about 11 ms. Rates outside
// the supported range are clamped into it.
PitchFraming pitchFraming(double sampleRate);

// The range of fundamentals sought: A1 to A6, from a low bass to above a soprano's top.
inline constexpr double kMinPitchFrequency = 40.0;
inline constexpr double kMaxPitchFrequency = 1760.0;

// The level of samples whose root mean square is `rms` (1 is full scale), in dB relative to full scale,
// floored at -100 for silence; the detector's frames and the held-note rule's hops read the same.
double levelDbOfRms(double rms);

struct PitchFrame {
    double frequency = 0;   // hertz; 0 when no period was found in range
    double clarity = 0;     // 0 to 1: the normalised correlation at that period
    double levelDb = -100;  // root mean square in dB relative to full scale, floored at -100

    bool operator==(const PitchFrame&) const = default;
};

// McLeod's pitch method: the normalised square difference function (NSDF) of the frame, its first
// key maximum within a set fraction of the highest, refined by parabolic interpolation. Chosen
// over YIN because the NSDF peak is itself the clarity figure (1 for a perfectly periodic frame,
// near 0 for noise), it needs only two periods of the note in the frame, and the first-peak rule
// errs by whole octaves if at all, which the held-note rule forgives since it compares pitch
// classes. The autocorrelation is computed through an FFT; every buffer is allocated here, so
// analysing a frame allocates nothing.
class PitchDetector {
public:
    PitchDetector(double sampleRate, std::size_t frameSize, double minFrequency = kMinPitchFrequency,
                  double maxFrequency = kMaxPitchFrequency);
    PitchDetector(PitchDetector&&) noexcept;
    PitchDetector& operator=(PitchDetector&&) noexcept;
    ~PitchDetector();

    std::size_t frameSize() const { return frameSize_; }

    // A frame of any other size than frameSize() gives an empty PitchFrame.
    PitchFrame analyse(std::span<const float> frame);

private:
    struct Fft;

    double sampleRate_;
    std::size_t frameSize_;
    std::size_t minLag_;
    std::size_t maxLag_;
    std::unique_ptr<Fft> fft_;
    std::vector<float> padded_;
    std::vector<float> autocorrelation_;
    std::vector<double> nsdf_;
};

}  // namespace pimlow

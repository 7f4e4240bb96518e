#include "pimlow/pitch_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include <unsupported/Eigen/FFT>

namespace pimlow {
namespace {

// A key maximum counts when it reaches this fraction of the highest one; the first that does is
// the period. High enough that a strong second or third harmonic does not pass for the note.
constexpr double kPeakThreshold = 0.93;
constexpr double kFramingSeconds = 0.040;
constexpr double kSilentEnergy = 1e-12;

std::size_t nextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// The FFT's length: a power of two, or three times one where that is shorter (3072 rather than
// 4096 for a 2048-sample frame), both fast lengths for the transform.
std::size_t transformSize(std::size_t n) {
    const std::size_t power = nextPowerOfTwo(n);
    const std::size_t threeTimes = 3 * nextPowerOfTwo((n + 2) / 3);
    return std::min(power, threeTimes < 8 ? power : threeTimes);
}

}  // namespace

struct PitchDetector::Fft {
    Eigen::FFT<float> transform;
    std::vector<std::complex<float>> spectrum;
};

bool isSupportedSampleRate(double sampleRate) {
    return sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

PitchFraming pitchFraming(double sampleRate) {
    const double rate =
        std::isfinite(sampleRate) ? std::clamp(sampleRate, kMinSampleRate, kMaxSampleRate) : kMinSampleRate;
    const std::size_t frame = nextPowerOfTwo(static_cast<std::size_t>(std::ceil(rate * kFramingSeconds)));
    return {rate, frame, frame / 4};
}

PitchDetector::PitchDetector(double sampleRate, std::size_t frameSize, double minFrequency, double maxFrequency)
    : sampleRate_(sampleRate), frameSize_(std::max<std::size_t>(frameSize, 16)), fft_(std::make_unique<Fft>()) {
    // The overlap at the longest lag must still hold a whole period; two lags short of half the
    // frame keep the transform at three times a power of two.
    const double longest = std::min(sampleRate_ / minFrequency, static_cast<double>(frameSize_ / 2 - 2));
    maxLag_ = static_cast<std::size_t>(std::ceil(longest));
    minLag_ = std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(sampleRate_ / maxFrequency)));
    // Zero padding past the longest lag keeps the circular correlation from wrapping into it.
    const std::size_t size = transformSize(frameSize_ + maxLag_ + 2);
    padded_.assign(size, 0.0f);
    autocorrelation_.assign(size, 0.0f);
    nsdf_.assign(maxLag_ + 2, 0.0);
    fft_->transform.SetFlag(Eigen::FFT<float>::Unscaled);
    fft_->transform.SetFlag(Eigen::FFT<float>::HalfSpectrum);
    fft_->spectrum.assign(size / 2 + 1, {});
    // The transform builds its plans on first use: do it now, not in the audio path.
    fft_->transform.fwd(fft_->spectrum.data(), padded_.data(), static_cast<Eigen::Index>(size));
    fft_->transform.inv(autocorrelation_.data(), fft_->spectrum.data(), static_cast<Eigen::Index>(size));
}

double levelDbOfRms(double rms) {
    return std::max(-100.0, 20.0 * std::log10(std::max(rms, 1e-5)));
}

PitchDetector::PitchDetector(PitchDetector&&) noexcept = default;
PitchDetector& PitchDetector::operator=(PitchDetector&&) noexcept = default;
PitchDetector::~PitchDetector() = default;

PitchFrame PitchDetector::analyse(std::span<const float> frame) {
    PitchFrame out;
    if (frame.size() != frameSize_) return out;

    double sum = 0;
    double energy = 0;
    for (float s : frame) {
        sum += s;
        energy += static_cast<double>(s) * s;
    }
    const double n = static_cast<double>(frameSize_);
    const double rms = std::sqrt(energy / n);
    out.levelDb = levelDbOfRms(rms);

    // Without its mean, a microphone's offset does not read as correlation at every lag.
    const float mean = static_cast<float>(sum / n);
    // m(τ) = Σ x[j]² + x[j+τ]² over the overlap, shrinking by one square at each end per lag.
    double m = 0;
    for (std::size_t i = 0; i < frameSize_; ++i) {
        padded_[i] = frame[i] - mean;
        m += 2.0 * padded_[i] * padded_[i];
    }
    if (m < kSilentEnergy) return out;
    const auto size = static_cast<Eigen::Index>(padded_.size());
    fft_->transform.fwd(fft_->spectrum.data(), padded_.data(), size);
    for (auto& bin : fft_->spectrum) bin = std::norm(bin);
    fft_->transform.inv(autocorrelation_.data(), fft_->spectrum.data(), size);
    const double scale = 1.0 / static_cast<double>(padded_.size());
    for (std::size_t lag = 0; lag < nsdf_.size(); ++lag) {
        if (lag > 0) {
            const double first = padded_[lag - 1];
            const double last = padded_[frameSize_ - lag];
            m -= first * first + last * last;
        }
        nsdf_[lag] = m > kSilentEnergy ? 2.0 * autocorrelation_[lag] * scale / m : 0.0;
    }

    // Key maxima: the highest point of each positive lobe after the first zero crossing. A high
    // formant over a low note makes many lobes; past this many the rest is noise.
    struct Peak {
        double lag;
        double value;
    };
    std::array<Peak, 256> peaks{};
    std::size_t count = 0;
    const std::size_t end = nsdf_.size();
    std::size_t lag = 0;
    while (lag < end && nsdf_[lag] > 0) ++lag;
    while (lag < end && count < peaks.size()) {
        while (lag < end && nsdf_[lag] <= 0) ++lag;
        std::size_t best = lag;
        while (lag < end && nsdf_[lag] > 0) {
            if (nsdf_[lag] > nsdf_[best]) best = lag;
            ++lag;
        }
        if (best == 0 || best + 1 >= end) break;
        const double a = nsdf_[best - 1];
        const double b = nsdf_[best];
        const double c = nsdf_[best + 1];
        const double curvature = a - 2 * b + c;
        const double shift = curvature < 0 ? 0.5 * (a - c) / curvature : 0.0;
        const double peakLag = static_cast<double>(best) + shift;
        if (peakLag >= static_cast<double>(minLag_) && peakLag <= static_cast<double>(maxLag_)) {
            peaks[count++] = {peakLag, b - 0.25 * (a - c) * shift};
        }
    }
    if (count == 0) return out;

    double highest = 0;
    for (std::size_t i = 0; i < count; ++i) highest = std::max(highest, peaks[i].value);
    for (std::size_t i = 0; i < count; ++i) {
        if (peaks[i].value >= kPeakThreshold * highest) {
            out.frequency = sampleRate_ / peaks[i].lag;
            out.clarity = std::clamp(peaks[i].value, 0.0, 1.0);
            break;
        }
    }
    return out;
}

}  // namespace pimlow

// Synthetic microphone signals for the pitch detector's tests and benchmark: voices and
// instruments as sums of partials, vowels through formant resonators, vibrato, glides, octave
// jumps, silence and white noise. Deterministic for a given seed.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace pimlow::signals {

using Samples = std::vector<float>;

// A stretch of sound at one pitch, or gliding between two in equal steps of cents. A frequency of
// 0 is silence.
struct Segment {
    double seconds;
    double hz;
    double endHz = 0;  // 0: the pitch holds
};

struct Formant {
    double hz;
    double bandwidth;
};

struct Timbre {
    std::vector<double> partials{1.0};  // amplitude of harmonic 1, 2, …
    std::vector<Formant> formants{};    // resonators the partials pass through, in cascade
    double inharmonicity = 0;           // stiff strings: partial k at k·f·sqrt(1 + B·k²)
    double decayPerSecond = 0;          // amplitude falls by e each 1/decay seconds after an onset
    double vibratoCents = 0;
    double vibratoHz = 5.5;
};

inline std::vector<double> harmonicSeries(int count, double slope) {
    std::vector<double> p;
    for (int k = 1; k <= count; ++k) p.push_back(1.0 / std::pow(k, slope));
    return p;
}

inline Timbre sine() {
    return {};
}
inline Timbre sawtooth() {
    return {.partials = harmonicSeries(60, 1.0)};
}
// A vowel: a glottal-like source (partials falling 6 dB per octave) through three formants.
inline Timbre vowel(std::vector<Formant> formants) {
    return {.partials = harmonicSeries(60, 1.0), .formants = std::move(formants)};
}
inline Timbre vowelA() {
    return vowel({{730, 90}, {1090, 110}, {2440, 170}});
}
inline Timbre vowelI() {
    return vowel({{270, 60}, {2290, 100}, {3010, 170}});
}
inline Timbre vowelU() {
    return vowel({{300, 60}, {870, 80}, {2240, 150}});
}
inline Timbre vowelE() {
    return vowel({{530, 70}, {1840, 100}, {2480, 160}});
}
inline Timbre vowelO() {
    return vowel({{570, 70}, {840, 80}, {2410, 160}});
}
inline Timbre piano() {
    return {.partials = harmonicSeries(30, 1.2), .inharmonicity = 0.0004, .decayPerSecond = 1.5};
}
inline Timbre guitar() {
    return {.partials = harmonicSeries(30, 1.0), .inharmonicity = 0.0001, .decayPerSecond = 2.5};
}
inline Timbre organ() {
    return {.partials = {1.0, 0.6, 0.45, 0.3, 0.2, 0.25, 0.1, 0.12}};
}
inline Timbre clarinet() {
    return {.partials = {1.0, 0.05, 0.6, 0.04, 0.35, 0.03, 0.2, 0.02, 0.12}};
}
inline Timbre violin() {
    return {.partials = harmonicSeries(40, 0.8),
            .formants = {{450, 150}, {1100, 250}, {2800, 400}},
            .vibratoCents = 25,
            .vibratoHz = 6.0};
}

namespace detail {

// Klatt's two-pole resonator, unit gain at zero frequency.
class Resonator {
public:
    Resonator(Formant f, double sampleRate) {
        const double t = 1.0 / sampleRate;
        c_ = -std::exp(-2.0 * std::numbers::pi * f.bandwidth * t);
        b_ = 2.0 * std::exp(-std::numbers::pi * f.bandwidth * t) * std::cos(2.0 * std::numbers::pi * f.hz * t);
        a_ = 1.0 - b_ - c_;
    }
    double operator()(double x) {
        const double y = a_ * x + b_ * y1_ + c_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a_, b_, c_;
    double y1_ = 0, y2_ = 0;
};

}  // namespace detail

inline double rms(const Samples& s) {
    double e = 0;
    std::size_t n = 0;
    for (float x : s) {
        if (x != 0.0f) ++n;
        e += static_cast<double>(x) * x;
    }
    return n ? std::sqrt(e / static_cast<double>(n)) : 0.0;
}

// The segments in order with a continuous phase, so that a jump or a glide is one sound. Each
// sounding stretch after silence starts with a 10 ms attack and ends with a 10 ms release.
// The result's sounding parts have the root mean square `levelDb` below full scale.
inline Samples render(const Timbre& timbre, const std::vector<Segment>& segments, double sampleRate,
                      double levelDb = -20) {
    Samples out;
    std::vector<detail::Resonator> resonators;
    for (const Formant& f : timbre.formants) resonators.emplace_back(f, sampleRate);
    std::vector<double> phases(timbre.partials.size(), 0.0);
    double vibratoPhase = 0;
    double sinceOnset = 0;
    const double ramp = 0.010 * sampleRate;
    for (std::size_t si = 0; si < segments.size(); ++si) {
        const Segment& seg = segments[si];
        const auto count = static_cast<std::size_t>(std::llround(seg.seconds * sampleRate));
        const bool silentBefore = si == 0 || segments[si - 1].hz <= 0;
        const bool silentAfter = si + 1 == segments.size() || segments[si + 1].hz <= 0;
        if (seg.hz > 0 && silentBefore) sinceOnset = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (seg.hz <= 0) {
                double y = 0;
                for (auto& r : resonators) y = r(y);
                out.push_back(static_cast<float>(y));
                continue;
            }
            const double progress = static_cast<double>(i) / static_cast<double>(count);
            double hz = seg.endHz > 0 ? seg.hz * std::pow(seg.endHz / seg.hz, progress) : seg.hz;
            hz *= std::pow(2.0, timbre.vibratoCents * std::sin(vibratoPhase) / 1200.0);
            vibratoPhase += 2.0 * std::numbers::pi * timbre.vibratoHz / sampleRate;
            double y = 0;
            for (std::size_t k = 0; k < phases.size(); ++k) {
                const double n = static_cast<double>(k + 1);
                const double partialHz = n * hz * std::sqrt(1.0 + timbre.inharmonicity * n * n);
                if (partialHz < 0.45 * sampleRate) y += timbre.partials[k] * std::sin(phases[k]);
                phases[k] =
                    std::fmod(phases[k] + 2.0 * std::numbers::pi * partialHz / sampleRate, 2.0 * std::numbers::pi);
            }
            for (auto& r : resonators) y = r(y);
            double gain = std::exp(-timbre.decayPerSecond * sinceOnset);
            if (silentBefore) gain *= std::min(1.0, static_cast<double>(i) / ramp);
            if (silentAfter) gain *= std::min(1.0, static_cast<double>(count - i) / ramp);
            sinceOnset += 1.0 / sampleRate;
            out.push_back(static_cast<float>(y * gain));
        }
    }
    const double current = rms(out);
    if (current > 0) {
        const double scale = std::pow(10.0, levelDb / 20.0) / current;
        for (float& x : out) x = static_cast<float>(x * scale);
    }
    return out;
}

// White noise at `snrDb` below the sounding parts of the signal (or at `levelDb` in silence).
inline void addWhiteNoise(Samples& s, double snrDb, std::uint32_t seed, double levelDbInSilence = -50) {
    const double signal = rms(s);
    const double noise = signal > 0 ? signal / std::pow(10.0, snrDb / 20.0) : std::pow(10.0, levelDbInSilence / 20.0);
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, noise);
    for (float& x : s) x = static_cast<float>(x + normal(random));
}

inline Samples silence(double seconds, double sampleRate) {
    return Samples(static_cast<std::size_t>(std::llround(seconds * sampleRate)), 0.0f);
}

inline double midiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

}  // namespace pimlow::signals

// Synthetic microphone signals for the pitch detector's tests and benchmark: voices and
// instruments as sums of partials, vowels through formant resonators, vibrato, glides, octave
// jumps, silence and white noise; and what recordings bring besides: scoops into a note, organ
// stops sounding below the note, speech-like syllables, and the application's own tone plans as
// the synthesiser plays them, with the room's echo. Deterministic for a given seed.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "pimlow/tone_plan.h"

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
// A full organ stop on the note an octave and two below its own pitch: render it at the note's
// frequency / 4. The 32' and 16' ranks make the period two octaves below the note, the 8' rank
// (the note itself) is not the strongest, and mutations add a twelfth and a seventeenth.
inline Timbre fullOrgan() {
    return {
        .partials = {0.7, 0.8, 0.05, 0.6, 0.02, 0.35, 0.01, 0.5, 0.01, 0.1, 0.01, 0.3, 0, 0, 0, 0.25, 0, 0.1, 0, 0.1}};
}
// A saxophone: odd and even partials strong up to the fifth, then falling.
inline Timbre saxophone() {
    return {.partials = {0.7, 1.0, 0.8, 0.6, 0.55, 0.3, 0.25, 0.2, 0.12, 0.1, 0.06, 0.05},
            .formants = {{800, 300}, {1600, 500}}};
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

namespace detail {

// The value of a gain parameter at `t` under its steps, as Web Audio computes it.
inline double gainAt(const std::vector<GainStep>& steps, double t) {
    double value = 0;
    double from = 0;  // the time of the value in force
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const GainStep& s = steps[i];
        if (s.kind == GainStep::Kind::LinearRampToValueAtTime) {
            if (t < s.time) return value + (s.value - value) * (t - from) / std::max(1e-9, s.time - from);
            value = s.value;
            from = s.time;
        } else if (t < s.time) {
            return value;
        } else if (s.kind == GainStep::Kind::SetValueAtTime) {
            value = s.value;
            from = s.time;
        } else {
            const double end = i + 1 < steps.size() ? steps[i + 1].time : t;
            const double until = std::min(t, end);
            value = s.value + (value - s.value) * std::exp(-(until - s.time) / s.timeConstant);
            from = until;
            if (t <= end) return value;
        }
    }
    return value;
}

// One period of a Web Audio oscillator's band-limited wave, as its harmonics' amplitudes.
inline double waveHarmonic(Waveform type, int k) {
    switch (type) {
        case Waveform::Sine: return k == 1 ? 1.0 : 0.0;
        case Waveform::Sawtooth: return 2.0 / (std::numbers::pi * k) * (k % 2 ? 1 : -1);
        case Waveform::Triangle:
            return k % 2 ? 8.0 / (std::numbers::pi * std::numbers::pi * k * k) * ((k / 2) % 2 ? -1 : 1) : 0.0;
    }
    return 0;
}

}  // namespace detail

// A tone plan as the synthesiser plays it (its times relative to the start of the result), at
// `gain`, and the room's echo: every partial rings on after the tone's end at `echoGain` of its
// peak, dying away by 60 dB in `echoSeconds`.
inline Samples renderTonePlan(const TonePlan& plan, double seconds, double sampleRate, double gain = 1,
                              double echoGain = 0, double echoSeconds = 1) {
    Samples out(static_cast<std::size_t>(std::llround(seconds * sampleRate)), 0.0f);
    for (const PartialPlan& p : plan.partials) {
        double peak = 0;
        for (const GainStep& s : p.gain) peak = std::max(peak, s.value);
        const double end = p.gain.empty() ? p.stop : p.gain.back().time;
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            if (t < p.start) continue;
            double hz = p.frequency;
            if (plan.vibrato && t >= plan.vibrato->start && t < plan.vibrato->stop) {
                hz += plan.vibrato->depth *
                      std::sin(2 * std::numbers::pi * plan.vibrato->frequency * (t - plan.vibrato->start));
            }
            phase += 2 * std::numbers::pi * hz / sampleRate;
            double wave = 0;
            for (int k = 1; k * hz < 0.45 * sampleRate && k <= 40; ++k) {
                wave += detail::waveHarmonic(p.type, k) * std::sin(k * phase);
            }
            const double direct = t < p.stop ? detail::gainAt(p.gain, t) : 0.0;
            const double echo = t >= end ? echoGain * peak * std::exp(-6.9 * (t - end) / echoSeconds) : 0.0;
            out[i] += static_cast<float>(gain * (direct + echo) * wave);
        }
    }
    return out;
}

inline Samples silence(double seconds, double sampleRate) {
    return Samples(static_cast<std::size_t>(std::llround(seconds * sampleRate)), 0.0f);
}

inline double midiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Speech-like syllables: a consonant's noise, then a vowel whose pitch falls or rises within the
// syllable as speech intonation does (by 1 to 5 semitones), swelling and fading with no
// held part, its formants those of one of five vowels; a short pause after some words.
inline Samples speechLike(int syllables, double sampleRate, std::uint32_t seed, double levelDb = -20) {
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const std::vector<Timbre> vowels{vowelA(), vowelE(), vowelI(), vowelO(), vowelU()};
    const double voice = uniform(45, 62);  // MIDI number of the speaker's middle pitch
    Samples out = silence(0.2, sampleRate);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int n = 0; n < syllables; ++n) {
        // The consonant: noise through a high resonator, 30 to 90 ms.
        detail::Resonator hiss({uniform(2500, 5000), 1500}, sampleRate);
        const auto consonant = static_cast<std::size_t>(uniform(0.03, 0.09) * sampleRate);
        for (std::size_t i = 0; i < consonant; ++i) {
            const double envelope =
                std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(consonant));
            out.push_back(static_cast<float>(0.3 * envelope * hiss(normal(random))));
        }
        const double seconds = uniform(0.12, 0.3);
        const double start = voice + uniform(-3, 3);
        const double move = uniform(1, 5) * (n % 2 ? 1 : -1);
        Samples vowel =
            render(vowels[random() % vowels.size()], {{seconds, midiHz(start), midiHz(start + move)}}, sampleRate, 0);
        for (std::size_t i = 0; i < vowel.size(); ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(vowel.size());
            out.push_back(static_cast<float>(vowel[i] * std::pow(std::sin(std::numbers::pi * t), 1.5)));
        }
        const Samples pause = silence(n % 3 == 2 ? uniform(0.1, 0.25) : uniform(0.0, 0.04), sampleRate);
        out.insert(out.end(), pause.begin(), pause.end());
    }
    const Samples tail = silence(0.2, sampleRate);
    out.insert(out.end(), tail.begin(), tail.end());
    const double scale = std::pow(10.0, levelDb / 20.0) / rms(out);
    for (float& x : out) x = static_cast<float>(x * scale);
    return out;
}

}  // namespace pimlow::signals

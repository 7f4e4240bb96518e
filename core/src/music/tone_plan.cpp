/*
 * Builds playback plans for notes and chords as sums of partials. Each instrument has a table of
 * partials (frequency ratio, relative amplitude, waveform) and an envelope. planTone turns these
 * into one gain schedule per partial, with step kinds named after Web Audio's AudioParam
 * scheduling calls. planNote, planChord and planTonic work out the MIDI pitch and gain, then
 * delegate to planTone. The to_json overloads write the plans out, with enums as their table
 * names.
 */
#include "pimlow/tone_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include <nlohmann/json.hpp>

#include "records/names.h"

namespace pimlow {
namespace {

constexpr std::array<std::string_view, 4> kInstrumentNames{"piano", "guitar", "violin", "organ"};
constexpr std::array<std::string_view, 3> kWaveformNames{"sine", "triangle", "sawtooth"};
constexpr std::array<std::string_view, 3> kGainStepKindNames{"setValueAtTime", "linearRampToValueAtTime",
                                                             "setTargetAtTime"};

// ratio multiplies the fundamental frequency and amp scales the peak gain.
struct Partial {
    double ratio;
    double amp;
    Waveform type;
};

// Times are in seconds. A zero decay selects the sustained shape, which uses release; a decaying
// instrument instead uses decay and harmonicDecayPower.
struct Envelope {
    double attack;
    double decay;  // 0: the instrument sustains
    double harmonicDecayPower;
    double release;
};

constexpr std::array<Partial, 6> kPianoPartials{{{1, 1, Waveform::Triangle},
                                                 {2, 0.6, Waveform::Sine},
                                                 {3, 0.4, Waveform::Sine},
                                                 {4, 0.25, Waveform::Sine},
                                                 {5, 0.15, Waveform::Sine},
                                                 {6, 0.08, Waveform::Sine}}};
constexpr std::array<Partial, 4> kGuitarPartials{{{1, 1, Waveform::Sawtooth},
                                                  {2, 0.35, Waveform::Triangle},
                                                  {3, 0.2, Waveform::Triangle},
                                                  {4, 0.1, Waveform::Sine}}};
constexpr std::array<Partial, 3> kViolinPartials{
    {{1, 1, Waveform::Sawtooth}, {2, 0.3, Waveform::Sine}, {3, 0.15, Waveform::Sine}}};
constexpr std::array<Partial, 4> kOrganPartials{
    {{1, 1, Waveform::Sine}, {2, 0.5, Waveform::Sine}, {3, 0.3, Waveform::Sine}, {4, 0.2, Waveform::Sine}}};

// Indexed by the Instrument value, so the rows follow kInstrumentNames: piano and guitar decay,
// while violin and organ sustain.
constexpr std::array<Envelope, 4> kEnvelopes{{
    {0.002, 1.4, 1.1, 0},
    {0.002, 1.1, 0.8, 0},
    {0.15, 0, 0, 0.2},
    {0.02, 0, 0, 0.05},
}};

// Rate in Hz; depth is a fraction of the fundamental, so a 440 Hz note swings by 4.4 Hz.
constexpr double kVibratoRate = 5.5;
constexpr double kVibratoDepth = 0.01;
// Attack is capped at 30% and release at 40% of the note's duration, so on short notes the ramps
// together take at most 70% of it.
constexpr double kAttackCap = 0.3;
constexpr double kReleaseCap = 0.4;
// Lower bound, in seconds, on the decay time constant.
constexpr double kMinTimeConstant = 0.025;

std::span<const Partial> partialsOf(Instrument instrument) {
    switch (instrument) {
        case Instrument::Guitar: return kGuitarPartials;
        case Instrument::Violin: return kViolinPartials;
        case Instrument::Organ: return kOrganPartials;
        case Instrument::Piano: break;
    }
    return kPianoPartials;
}

}  // namespace

std::string_view instrumentName(Instrument instrument) {
    return detail::nameOf(kInstrumentNames, instrument);
}
std::optional<Instrument> parseInstrument(std::string_view text) {
    return detail::parseName<Instrument>(kInstrumentNames, text);
}
std::string_view waveformName(Waveform waveform) {
    return detail::nameOf(kWaveformNames, waveform);
}
std::string_view gainStepKindName(GainStep::Kind kind) {
    return detail::nameOf(kGainStepKindNames, kind);
}

TonePlan planTone(Instrument instrument, int midi, double duration, double peakGain, double t0) {
    TonePlan plan;
    // A non-positive or NaN gain yields a plan with no partials, so a volume of 0 in planChord or
    // planTonic gives empty plans.
    if (!(peakGain > 0)) return plan;

    const Envelope& env = kEnvelopes[static_cast<std::size_t>(instrument)];
    const double f0 = midiToFrequency(midi);
    const double t1 = t0 + duration;
    const double attack = std::min(env.attack, kAttackCap * duration);
    const double release = std::min(env.release, kReleaseCap * duration);
    // holdEnd is relative to t0. Taking the max keeps the release from starting before the attack
    // ends.
    const double holdEnd = std::max(attack, duration - release);
    const double stop = t1 + kStopMargin;

    if (instrument == Instrument::Violin) {
        // Vibrato starts once the attack finishes.
        plan.vibrato = VibratoPlan{Waveform::Sine, kVibratoRate, f0 * kVibratoDepth, t0 + attack, stop};
    }

    using Kind = GainStep::Kind;
    for (const Partial& partial : partialsOf(instrument)) {
        const double peak = peakGain * partial.amp;
        PartialPlan out{partial.type, f0 * partial.ratio, t0, stop, {}};
        // Every partial starts at gain 0 and ramps linearly to its peak over the attack.
        out.gain.push_back({Kind::SetValueAtTime, 0, t0});
        out.gain.push_back({Kind::LinearRampToValueAtTime, peak, t0 + attack});
        if (env.decay > 0) {
            // Higher partials die away faster, more steeply the larger the power.
            const double tau = std::max(kMinTimeConstant,
                                        0.4 * duration / (env.decay * std::pow(partial.ratio, env.harmonicDecayPower)));
            out.gain.push_back({Kind::SetTargetAtTime, 0, t0 + attack, tau});
        } else {
            // Sustaining instruments hold the peak until holdEnd, then ramp to 0 at the note's
            // end. An organ note of 1 s holds until 0.95 s and fades over the last 0.05 s.
            out.gain.push_back({Kind::SetValueAtTime, peak, t0 + holdEnd});
            out.gain.push_back({Kind::LinearRampToValueAtTime, 0, t1});
        }
        plan.partials.push_back(std::move(out));
    }
    return plan;
}

TonePlan planNote(Degree degree, Key key, Mode mode, int octaveOffset, Instrument instrument, OctaveReference reference,
                  double t0) {
    int midi = degreeMidi(degree, key, mode, reference) + 12 * octaveOffset;
    return planTone(instrument, midi, kNoteDuration, kNotePeakGain, t0);
}

std::vector<TonePlan> planChord(Key key, Mode mode, Instrument instrument, double volume, OctaveReference reference,
                                double t0) {
    const int root = tonicMidi(key, reference);
    const auto voicing = chordVoicing(mode);
    // Weights are normalized so that the chord tones' peak gains sum to kChordGain × volume. In a
    // three-note voicing the root gets kChordRootWeight / (kChordRootWeight + 2 ×
    // kChordUpperWeight) of that total.
    const double totalWeight = kChordRootWeight + kChordUpperWeight * static_cast<double>(voicing.size() - 1);
    std::vector<TonePlan> tones;
    for (std::size_t i = 0; i < voicing.size(); ++i) {
        const double weight = i == 0 ? kChordRootWeight : kChordUpperWeight;
        tones.push_back(
            planTone(instrument, root + voicing[i], kChordDuration, kChordGain * volume * weight / totalWeight, t0));
    }
    return tones;
}

TonePlan planTonic(Key key, Instrument instrument, double volume, OctaveReference reference, double t0) {
    return planTone(instrument, tonicMidi(key, reference), kTonicDuration, kNotePeakGain * volume, t0);
}

void to_json(WireJson& j, Instrument instrument) {
    j = instrumentName(instrument);
}
void to_json(WireJson& j, Waveform waveform) {
    j = waveformName(waveform);
}
void to_json(WireJson& j, const GainStep& step) {
    j = WireJson{{"kind", gainStepKindName(step.kind)}, {"value", step.value}, {"time", step.time}};
    // The time constant is written only for SetTargetAtTime steps.
    if (step.kind == GainStep::Kind::SetTargetAtTime) j["timeConstant"] = step.timeConstant;
}
void to_json(WireJson& j, const PartialPlan& partial) {
    j = WireJson{{"type", partial.type},
                 {"frequency", partial.frequency},
                 {"start", partial.start},
                 {"stop", partial.stop},
                 {"gain", partial.gain}};
}
void to_json(WireJson& j, const TonePlan& plan) {
    // The vibrato key is always present, and is null when the plan has no vibrato.
    j = WireJson{{"partials", plan.partials}, {"vibrato", nullptr}};
    if (const auto& v = plan.vibrato) {
        j["vibrato"] = WireJson{{"type", v->type},
                                {"frequency", v->frequency},
                                {"depth", v->depth},
                                {"start", v->start},
                                {"stop", v->stop}};
    }
}

}  // namespace pimlow

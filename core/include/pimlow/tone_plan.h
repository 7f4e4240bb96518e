// What the synthesiser schedules for one sound, as data: the web side maps a plan onto Web Audio
// oscillators and gain stages without deciding anything itself.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "pimlow/pitch.h"

namespace pimlow {

enum class Instrument { Piano, Guitar, Violin, Organ };
enum class Waveform { Sine, Triangle, Sawtooth };

inline constexpr std::array<Instrument, 4> kAllInstruments{Instrument::Piano, Instrument::Guitar, Instrument::Violin,
                                                           Instrument::Organ};

std::string_view instrumentName(Instrument instrument);
std::optional<Instrument> parseInstrument(std::string_view text);
std::string_view waveformName(Waveform waveform);

// One scheduled change of a gain parameter, named after the Web Audio call that makes it.
struct GainStep {
    enum class Kind { SetValueAtTime, LinearRampToValueAtTime, SetTargetAtTime };
    Kind kind;
    double value;
    double time;
    double timeConstant = 0;  // SetTargetAtTime only

    bool operator==(const GainStep&) const = default;
};
std::string_view gainStepKindName(GainStep::Kind kind);

struct PartialPlan {
    Waveform type;
    double frequency;
    double start;
    double stop;
    std::vector<GainStep> gain;
};

// A sine oscillator through a constant gain stage whose output is added to the frequency of every
// partial of the tone.
struct VibratoPlan {
    Waveform type;
    double frequency;
    double depth;
    double start;
    double stop;
};

struct TonePlan {
    std::vector<PartialPlan> partials;  // empty when the peak gain is zero or less
    std::optional<VibratoPlan> vibrato;
};

inline constexpr double kNoteDuration = 1.0;
inline constexpr double kChordDuration = 1.5;
inline constexpr double kTonicDuration = 1.2;
inline constexpr double kNotePeakGain = 0.8;
inline constexpr double kChordGain = 0.5;
// Shares of a chord's gain: its root, and each tone above it.
inline constexpr double kChordRootWeight = 1.0;
inline constexpr double kChordUpperWeight = 0.7;
// Oscillators run this long past a tone's end, so that its release reaches silence.
inline constexpr double kStopMargin = 0.05;

// All times are in seconds on the audio clock, relative to `t0`, the clock's time at the call.
TonePlan planTone(Instrument instrument, int midi, double duration, double peakGain, double t0 = 0);
TonePlan planNote(Degree degree, Key key, Mode mode = Mode::Major, int octaveOffset = 0,
                  Instrument instrument = Instrument::Piano, OctaveReference reference = OctaveReference::C3,
                  double t0 = 0);
std::vector<TonePlan> planChord(Key key, Mode mode, Instrument instrument, double volume = 1,
                                OctaveReference reference = OctaveReference::C3, double t0 = 0);
TonePlan planTonic(Key key, Instrument instrument, double volume = 1, OctaveReference reference = OctaveReference::C3,
                   double t0 = 0);

void to_json(WireJson& j, Instrument instrument);
void to_json(WireJson& j, Waveform waveform);
// `{kind, value, time}`, with `timeConstant` for SetTargetAtTime only.
void to_json(WireJson& j, const GainStep& step);
void to_json(WireJson& j, const PartialPlan& partial);
// `{partials, vibrato}`, the vibrato null when there is none.
void to_json(WireJson& j, const TonePlan& plan);

}  // namespace pimlow

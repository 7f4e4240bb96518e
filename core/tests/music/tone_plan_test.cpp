/*
 * Pins down the synthesis plans that planNote, planChord, planTonic and planTone build: one
 * TonePlan per sounding pitch, holding oscillator partials, each with a gain automation list, plus
 * an optional vibrato. Decaying instruments (piano, guitar) get a three-step envelope of set,
 * short linear attack and exponential fall. Sustained instruments (violin, organ) get a four-step
 * envelope of set, attack ramp, hold and release ramp. The cases check frequencies, peaks, time
 * constants, timing offsets, the zero-gain cut-off and the Web Audio spellings of the enum names.
 */
#include "pimlow/tone_plan.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pimlow {
namespace {

using Kind = GainStep::Kind;

// Tolerance for values that follow exactly from the arithmetic; kQuoted is half a unit in the
// fourth decimal, so a four-decimal quote such as 0.2857 matches 2/7.
constexpr double kEps = 1e-9;
// Time constants are quoted to four decimals.
constexpr double kQuoted = 5e-5;

// Checks one automation step; the kind's name is streamed into the failure so a mismatch reads as
// text rather than an enum number.
void expectStep(const GainStep& actual, Kind kind, double value, double time) {
    EXPECT_EQ(actual.kind, kind) << gainStepKindName(actual.kind);
    EXPECT_NEAR(actual.value, value, kEps);
    EXPECT_NEAR(actual.time, time, kEps);
}

// The second gain step is the attack ramp, whose target is the tone's peak for both envelope
// shapes; at() makes a short gain list fail the test instead of reading past the end.
double fundamentalPeak(const TonePlan& plan) {
    return plan.partials.at(0).gain.at(1).value;
}

TEST(PlanNote, PianoA4HasSixDecayingPartials) {
    const TonePlan plan = planNote(Degree::Do, Key::A, Mode::Major, 0, Instrument::Piano, OctaveReference::C4);
    ASSERT_EQ(plan.partials.size(), 6u);
    EXPECT_FALSE(plan.vibrato.has_value());
    // Each peak is the note peak 0.8 times the piano's relative amplitude, e.g. partial 2 is 0.8 ×
    // 0.6 = 0.48.
    const double peaks[] = {0.8, 0.48, 0.32, 0.2, 0.12, 0.064};
    // Starts far above any real constant so the first partial always passes the
    // strictly-decreasing check.
    double previousTau = 1e9;
    for (std::size_t i = 0; i < plan.partials.size(); ++i) {
        SCOPED_TRACE("partial " + std::to_string(i + 1));
        const PartialPlan& p = plan.partials[i];
        EXPECT_NEAR(p.frequency, 440.0 * static_cast<double>(i + 1), 1e-9);
        EXPECT_EQ(p.type, i == 0 ? Waveform::Triangle : Waveform::Sine);
        EXPECT_NEAR(p.start, 0, kEps);
        // A note lasts 1.0 s and each oscillator stops 0.05 s after its envelope ends.
        EXPECT_NEAR(p.stop, 1.05, kEps);
        ASSERT_EQ(p.gain.size(), 3u);
        expectStep(p.gain[0], Kind::SetValueAtTime, 0, 0);
        expectStep(p.gain[1], Kind::LinearRampToValueAtTime, peaks[i], 0.002);
        expectStep(p.gain[2], Kind::SetTargetAtTime, 0, 0.002);
        // Higher partials die away faster.
        EXPECT_LT(p.gain[2].timeConstant, previousTau);
        previousTau = p.gain[2].timeConstant;
    }
    // 0.2857 ≈ 0.4 / 1.4, i.e. 0.4 of the 1.0 s note duration divided by 1.4; the tonic and chord
    // cases below scale the same way.
    EXPECT_NEAR(plan.partials[0].gain[2].timeConstant, 0.2857, kQuoted);
}

TEST(PlanTone, DecayTimeConstants) {
    struct Case {
        const char* what;
        TonePlan plan;
        std::size_t partial;
        double tau;
    };
    // With the piano's 1.4 divisor, 0.2857, 0.4286 and 0.342857 are 0.4 × 1.0, 0.6 and 0.48 over
    // 1.4, matching note, chord and tonic lengths of 1.0, 1.5 and 1.2 s; the guitar constants use
    // 1.1 instead (0.4 / 1.1 ≈ 0.3636, 0.6 / 1.1 ≈ 0.5455).
    const Case cases[] = {
        {"piano note", planNote(Degree::Sol, Key::F, Mode::Major, 0, Instrument::Piano), 0, 0.2857},
        {"piano chord", planChord(Key::F, Mode::Major, Instrument::Piano).at(1), 0, 0.4286},
        {"piano tonic", planTonic(Key::F, Instrument::Piano), 0, 0.342857},
        {"guitar note", planNote(Degree::Sol, Key::F, Mode::Major, 0, Instrument::Guitar), 0, 0.3636},
        {"guitar chord", planChord(Key::F, Mode::Minor, Instrument::Guitar).at(0), 0, 0.5455},
        {"guitar note, 2nd partial", planNote(Degree::Do, Key::C, Mode::Major, 0, Instrument::Guitar), 1, 0.208854},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.plan.partials.size(), c.partial);
        // Index 2 is the decay step for decaying instruments only, so every case here is a piano
        // or a guitar.
        const GainStep& decay = c.plan.partials[c.partial].gain.at(2);
        EXPECT_EQ(decay.kind, Kind::SetTargetAtTime);
        EXPECT_NEAR(decay.timeConstant, c.tau, kQuoted);
    }
}

TEST(PlanTone, PartialsOfEachInstrument) {
    struct Partial {
        double ratio;
        double amp;
        Waveform type;
    };
    struct Case {
        Instrument instrument;
        std::vector<Partial> partials;
    };
    const Case cases[] = {
        {Instrument::Piano,
         {{1, 1, Waveform::Triangle},
          {2, 0.6, Waveform::Sine},
          {3, 0.4, Waveform::Sine},
          {4, 0.25, Waveform::Sine},
          {5, 0.15, Waveform::Sine},
          {6, 0.08, Waveform::Sine}}},
        {Instrument::Guitar,
         {{1, 1, Waveform::Sawtooth},
          {2, 0.35, Waveform::Triangle},
          {3, 0.2, Waveform::Triangle},
          {4, 0.1, Waveform::Sine}}},
        {Instrument::Violin, {{1, 1, Waveform::Sawtooth}, {2, 0.3, Waveform::Sine}, {3, 0.15, Waveform::Sine}}},
        {Instrument::Organ,
         {{1, 1, Waveform::Sine}, {2, 0.5, Waveform::Sine}, {3, 0.3, Waveform::Sine}, {4, 0.2, Waveform::Sine}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(instrumentName(c.instrument));
        // MIDI 57 is A3 at 220 Hz and the peak is 0.5, so each partial's expected peak is 0.5
        // times its listed amplitude.
        const TonePlan plan = planTone(c.instrument, 57, 1.0, 0.5);
        ASSERT_EQ(plan.partials.size(), c.partials.size());
        for (std::size_t i = 0; i < c.partials.size(); ++i) {
            SCOPED_TRACE("partial " + std::to_string(i + 1));
            EXPECT_NEAR(plan.partials[i].frequency, 220.0 * c.partials[i].ratio, 1e-9);
            EXPECT_EQ(plan.partials[i].type, c.partials[i].type) << waveformName(plan.partials[i].type);
            EXPECT_NEAR(plan.partials[i].gain.at(1).value, 0.5 * c.partials[i].amp, kEps);
        }
    }
}

// Violin and organ sustain: rise, hold at the peak, then fall to silence at the end.
TEST(PlanTone, SustainedEnvelopes) {
    struct Case {
        const char* what;
        TonePlan plan;
        double peak;
        double attackEnd;
        double holdEnd;
        double end;
    };
    // Hold ends one release length before the end: violin releases over 0.2 s, organ over 0.05 s;
    // attack is 0.15 s for violin and 0.02 s for organ.
    const Case cases[] = {
        {"violin note", planNote(Degree::Mi, Key::G, Mode::Major, 0, Instrument::Violin), 0.8, 0.15, 0.8, 1.0},
        {"organ note", planNote(Degree::Mi, Key::G, Mode::Major, 0, Instrument::Organ), 0.8, 0.02, 0.95, 1.0},
        {"organ tonic", planTonic(Key::G, Instrument::Organ), 0.8, 0.02, 1.15, 1.2},
        {"violin chord root", planChord(Key::G, Mode::Major, Instrument::Violin).at(0), 0.5 / 2.4, 0.15, 1.3, 1.5},
        // Short tones cap the attack at 30 % and the release at 40 % of the duration.
        {"short violin", planTone(Instrument::Violin, 60, 0.2, 1.0), 1.0, 0.06, 0.12, 0.2},
        {"short organ", planTone(Instrument::Organ, 60, 0.05, 1.0), 1.0, 0.015, 0.03, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.plan.partials.empty());
        const PartialPlan& p = c.plan.partials[0];
        ASSERT_EQ(p.gain.size(), 4u);
        expectStep(p.gain[0], Kind::SetValueAtTime, 0, 0);
        expectStep(p.gain[1], Kind::LinearRampToValueAtTime, c.peak, c.attackEnd);
        expectStep(p.gain[2], Kind::SetValueAtTime, c.peak, c.holdEnd);
        expectStep(p.gain[3], Kind::LinearRampToValueAtTime, 0, c.end);
        // Oscillators outlive the final ramp by the same 0.05 s tail as the decaying tones.
        EXPECT_NEAR(p.stop, c.end + 0.05, kEps);
    }
}

// For a 0.1 s piano tone the fundamental's constant stays at 0.04 / 1.4 ≈ 0.0286, while the sixth
// partial, which would fall lower, is held at the 0.025 floor.
TEST(PlanTone, ShortDecayingToneFloorsTheTimeConstant) {
    const TonePlan plan = planTone(Instrument::Piano, 60, 0.1, 1.0);
    ASSERT_EQ(plan.partials.size(), 6u);
    EXPECT_NEAR(plan.partials[0].gain.at(2).timeConstant, 0.04 / 1.4, 1e-12);
    EXPECT_NEAR(plan.partials[5].gain.at(2).timeConstant, 0.025, 1e-12);
}

TEST(PlanNote, ViolinVibratoStartsAfterTheAttack) {
    const double t0 = 2.0;
    // Degree La in C major against the C3 reference is A3, 220 Hz.
    const TonePlan plan = planNote(Degree::La, Key::C, Mode::Major, 0, Instrument::Violin, OctaveReference::C3, t0);
    ASSERT_TRUE(plan.vibrato.has_value());
    const VibratoPlan& v = *plan.vibrato;
    EXPECT_EQ(v.type, Waveform::Sine);
    EXPECT_NEAR(v.frequency, 5.5, kEps);
    EXPECT_NEAR(v.depth, 2.2, 1e-9);  // 1 % of A3's 220 Hz, the same swing for every partial
    // Vibrato waits for the violin's 0.15 s attack to finish and stops with the oscillators at the
    // 1.05 s tail.
    EXPECT_NEAR(v.start, t0 + 0.15, kEps);
    EXPECT_NEAR(v.stop, t0 + 1.05, kEps);

    // Only the violin carries vibrato, whatever the pitch.
    for (Instrument other : {Instrument::Piano, Instrument::Guitar, Instrument::Organ}) {
        EXPECT_FALSE(planNote(Degree::La, Key::C, Mode::Major, 0, other).vibrato.has_value()) << instrumentName(other);
    }
}

TEST(PlanNote, OctaveOffsetMovesByTwelveSemitones) {
    // Reference pitch for offset zero; each offset step should add exactly one octave.
    const int base = degreeMidi(Degree::Mi, Key::D, Mode::Minor, OctaveReference::C4);
    for (int offset = -3; offset <= 3; ++offset) {
        SCOPED_TRACE(offset);
        const TonePlan plan =
            planNote(Degree::Mi, Key::D, Mode::Minor, offset, Instrument::Guitar, OctaveReference::C4);
        ASSERT_FALSE(plan.partials.empty());
        // Frequency goes through midiToFrequency, so the offset must act in whole octaves on the
        // MIDI number.
        EXPECT_NEAR(plan.partials[0].frequency, midiToFrequency(base + 12 * offset), 1e-9);
        // A note's loudness never depends on where it lies.
        EXPECT_NEAR(fundamentalPeak(plan), kNotePeakGain, kEps);
    }
}

TEST(PlanChord, VoicingAndSharedGain) {
    struct Case {
        Mode mode;
        std::vector<int> semitones;
        double rootPeak;
        double upperPeak;
    };
    // The divisors are twice the summed tone weights: 2 × (0.5 + 0.35 + 0.35) = 2.4 for triads and
    // 2 × (0.5 + 3 × 0.35) = 3.1 for the seventh chord, so a fourth tone quiets every tone.
    const Case cases[] = {
        {Mode::Major, {0, 4, 7}, 0.5 / 2.4, 0.35 / 2.4},         {Mode::Minor, {0, 3, 7}, 0.5 / 2.4, 0.35 / 2.4},
        {Mode::Dominant7, {0, 4, 7, 10}, 0.5 / 3.1, 0.35 / 3.1}, {Mode::Diminished, {0, 3, 6}, 0.5 / 2.4, 0.35 / 2.4},
        {Mode::Augmented, {0, 4, 8}, 0.5 / 2.4, 0.35 / 2.4},
    };
    for (const Case& c : cases) {
        for (OctaveReference reference : {OctaveReference::C3, OctaveReference::C4}) {
            SCOPED_TRACE(std::string(modeName(c.mode)) + " " + std::string(octaveReferenceName(reference)));
            // Volume 1 and start time 0.5 s; the chord tones are expected at the tonic plus each
            // mode's semitone offsets.
            const auto tones = planChord(Key::Eb, c.mode, Instrument::Piano, 1, reference, 0.5);
            ASSERT_EQ(tones.size(), c.semitones.size());
            for (std::size_t i = 0; i < tones.size(); ++i) {
                SCOPED_TRACE("tone " + std::to_string(i));
                ASSERT_EQ(tones[i].partials.size(), 6u);
                const PartialPlan& fundamental = tones[i].partials[0];
                EXPECT_NEAR(fundamental.frequency, midiToFrequency(tonicMidi(Key::Eb, reference) + c.semitones[i]),
                            1e-9);
                EXPECT_NEAR(fundamentalPeak(tones[i]), i == 0 ? c.rootPeak : c.upperPeak, kEps);
                EXPECT_NEAR(fundamental.start, 0.5, kEps);
                // Chords last 1.5 s, so with the 0.05 s tail the oscillators stop 1.55 s after the
                // 0.5 s start.
                EXPECT_NEAR(fundamental.stop, 0.5 + 1.55, kEps);
            }
        }
    }
    // The triad's peaks as quoted for the user manual.
    const auto triad = planChord(Key::C, Mode::Major, Instrument::Guitar);
    EXPECT_NEAR(fundamentalPeak(triad.at(0)), 0.2083, kQuoted);
    EXPECT_NEAR(fundamentalPeak(triad.at(2)), 0.1458, kQuoted);
}

TEST(PlanChord, VolumeScalesEveryTone) {
    const auto quiet = planChord(Key::A, Mode::Dominant7, Instrument::Organ, 1);
    const auto loud = planChord(Key::A, Mode::Dominant7, Instrument::Organ, 1.75);
    ASSERT_EQ(loud.size(), 4u);
    ASSERT_EQ(quiet.size(), 4u);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        // Volume multiplies every tone's peak linearly, leaving the root-to-upper balance
        // unchanged.
        EXPECT_NEAR(fundamentalPeak(loud[i]), 1.75 * fundamentalPeak(quiet[i]), kEps);
    }
}

TEST(PlanTonic, VolumeIsNotLimited) {
    const TonePlan plan = planTonic(Key::C, Instrument::Piano, 2);
    ASSERT_EQ(plan.partials.size(), 6u);
    // Volume 2 doubles the 0.8 tonic peak to 1.6 with no clamp at 1.
    EXPECT_NEAR(fundamentalPeak(plan), 1.6, kEps);
    // 130.8128 Hz is C3, so with no reference given the tonic sits in the C3 octave.
    EXPECT_NEAR(plan.partials[0].frequency, 130.8128, 1e-4);
    // The tonic lasts 1.2 s, plus the 0.05 s tail.
    EXPECT_NEAR(plan.partials[0].stop, 1.25, kEps);

    const TonePlan high = planTonic(Key::Bb, Instrument::Guitar, 1, OctaveReference::C4);
    ASSERT_FALSE(high.partials.empty());
    // Bb against the C4 reference is MIDI 70.
    EXPECT_NEAR(high.partials[0].frequency, midiToFrequency(70), 1e-9);
    EXPECT_NEAR(fundamentalPeak(high), 0.8, kEps);
}

// A zero volume or a non-positive peak yields a plan with no partials and no vibrato rather than
// silent oscillators.
TEST(PlanTone, NoPeakGainPlansNothing) {
    for (Instrument instrument : {Instrument::Piano, Instrument::Guitar, Instrument::Violin, Instrument::Organ}) {
        SCOPED_TRACE(instrumentName(instrument));
        const TonePlan tonic = planTonic(Key::D, instrument, 0);
        EXPECT_TRUE(tonic.partials.empty());
        EXPECT_FALSE(tonic.vibrato.has_value());
        for (const TonePlan& tone : planChord(Key::D, Mode::Minor, instrument, 0)) {
            EXPECT_TRUE(tone.partials.empty());
            EXPECT_FALSE(tone.vibrato.has_value());
        }
        EXPECT_TRUE(planTone(instrument, 60, 1, -0.5).partials.empty());
    }
}

TEST(PlanTone, StartTimeShiftsEverything) {
    const double t0 = 37.25;
    for (Instrument instrument : {Instrument::Piano, Instrument::Guitar, Instrument::Violin, Instrument::Organ}) {
        SCOPED_TRACE(instrumentName(instrument));
        // Same pitch, length and peak with and without a start offset, so any difference can come
        // only from timing.
        const TonePlan atZero = planTone(instrument, 64, kChordDuration, 0.3);
        const TonePlan later = planTone(instrument, 64, kChordDuration, 0.3, t0);
        ASSERT_EQ(later.partials.size(), atZero.partials.size());
        for (std::size_t i = 0; i < later.partials.size(); ++i) {
            const PartialPlan& a = atZero.partials[i];
            const PartialPlan& b = later.partials[i];
            // Frequencies, values and time constants are compared exactly: the offset must touch
            // only times.
            EXPECT_EQ(b.frequency, a.frequency);
            EXPECT_NEAR(b.start, a.start + t0, kEps);
            EXPECT_NEAR(b.stop, a.stop + t0, kEps);
            ASSERT_EQ(b.gain.size(), a.gain.size());
            for (std::size_t s = 0; s < b.gain.size(); ++s) {
                EXPECT_EQ(b.gain[s].kind, a.gain[s].kind);
                EXPECT_EQ(b.gain[s].value, a.gain[s].value);
                EXPECT_NEAR(b.gain[s].time, a.gain[s].time + t0, kEps);
                EXPECT_EQ(b.gain[s].timeConstant, a.gain[s].timeConstant);
            }
        }
        ASSERT_EQ(later.vibrato.has_value(), atZero.vibrato.has_value());
        if (later.vibrato) {
            EXPECT_NEAR(later.vibrato->start, atZero.vibrato->start + t0, kEps);
            EXPECT_NEAR(later.vibrato->stop, atZero.vibrato->stop + t0, kEps);
            EXPECT_EQ(later.vibrato->depth, atZero.vibrato->depth);
        }
    }
}

// The web side maps these texts straight onto Web Audio names.
TEST(ToneNames, MatchWebAudio) {
    EXPECT_EQ(waveformName(Waveform::Sine), "sine");
    EXPECT_EQ(waveformName(Waveform::Triangle), "triangle");
    EXPECT_EQ(waveformName(Waveform::Sawtooth), "sawtooth");
    EXPECT_EQ(gainStepKindName(Kind::SetValueAtTime), "setValueAtTime");
    EXPECT_EQ(gainStepKindName(Kind::LinearRampToValueAtTime), "linearRampToValueAtTime");
    EXPECT_EQ(gainStepKindName(Kind::SetTargetAtTime), "setTargetAtTime");
    for (Instrument instrument : {Instrument::Piano, Instrument::Guitar, Instrument::Violin, Instrument::Organ}) {
        // Round-trips every instrument so parseInstrument accepts exactly what instrumentName
        // writes.
        EXPECT_EQ(parseInstrument(instrumentName(instrument)), instrument);
    }
    EXPECT_EQ(instrumentName(Instrument::Organ), "organ");
    // Parsing is case-sensitive; a capitalised name is rejected with nullopt.
    EXPECT_EQ(parseInstrument("Piano"), std::nullopt);
}

}  // namespace
}  // namespace pimlow

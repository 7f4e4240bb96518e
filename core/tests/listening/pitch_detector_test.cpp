/*
 * Tests the choice of frame and hop size for each sample rate and the pitch detector's frequency,
 * clarity and level on rendered tones, noise and silence. analyseMiddle chains pitchFraming, a
 * PitchDetector built for that frame size, and one analyse call on a frame cut from the middle of
 * the signal. A frame of any other length gives back a default PitchFrame.
 */
#include "pimlow/pitch_detector.h"

#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "test_signals.h"

namespace pimlow {
namespace {

using namespace signals;

// Signed interval in cents, 1200 per octave. 880 Hz against 440 Hz gives +1200.
double centsBetween(double hz, double reference) {
    return 1200.0 * std::log2(hz / reference);
}

// One frame from the steady middle of a rendered tone.
PitchFrame analyseMiddle(const Samples& s, double sampleRate) {
    const PitchFraming framing = pitchFraming(sampleRate);
    PitchDetector detector(sampleRate, framing.frameSize);
    // Centres the frame so that the onset and the end of the rendered tone fall outside it. For
    // 0.3 s at 48 kHz (14400 samples) and a 2048-sample frame, start is 6176. The signal must hold
    // at least one frame.
    const std::size_t start = (s.size() - framing.frameSize) / 2;
    return detector.analyse(std::span(s).subspan(start, framing.frameSize));
}

// Each frame in the table is the smallest power of two that holds 40 ms, and each hop is a quarter
// of its frame. At 48 kHz, 40 ms is 1920 samples, so the frame is 2048 and the hop 512. At 8 kHz,
// 320 samples gives 512 and 128.
TEST(PitchFraming, FramesOfFortyMillisecondsAndQuarterHops) {
    struct Case {
        double sampleRate;
        std::size_t frame;
        std::size_t hop;
    };
    const Case cases[] = {
        {48000, 2048, 512},
        {44100, 2048, 512},
        {96000, 4096, 1024},
        {22050, 1024, 256},
        {8000, 512, 128},
        // Outside the supported rates: clamped to the nearest.
        {4000, 512, 128},
        {384000, 8192, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        const PitchFraming framing = pitchFraming(c.sampleRate);
        EXPECT_EQ(framing.frameSize, c.frame);
        EXPECT_EQ(framing.hopSize, c.hop);
    }
    EXPECT_TRUE(isSupportedSampleRate(44100));
    EXPECT_FALSE(isSupportedSampleRate(4000));
    // NaN compares false with everything, so no range check can accept it.
    EXPECT_FALSE(isSupportedSampleRate(std::nan("")));
}

TEST(PitchDetector, FindsTheFundamentalOfVoicesAndInstruments) {
    struct Case {
        const char* name;
        Timbre timbre;
        double hz;
        double sampleRate;
        double toleranceCents;
    };
    // Tolerances widen at the top because a short period spans few samples. A6 at 48 kHz repeats
    // every 27.3 samples, which is why it is allowed 6 cents.
    const Case cases[] = {
        {"sine, the lowest note sought (A1)", sine(), 55.0, 48000, 3},
        {"sine A2", sine(), 110.0, 48000, 2},
        {"sine A4", sine(), 440.0, 48000, 2},
        {"sine between semitones", sine(), 440.0 * std::pow(2.0, 0.37 / 12), 48000, 2},
        {"sine C6", sine(), midiHz(84), 48000, 3},
        {"sine, the highest note sought (A6)", sine(), 1760.0, 48000, 6},
        {"sine A4 at 44.1 kHz", sine(), 440.0, 44100, 2},
        {"sawtooth C2", sawtooth(), midiHz(36), 48000, 3},
        {"sawtooth A3", sawtooth(), 220.0, 44100, 2},
        {"sawtooth A5", sawtooth(), 880.0, 48000, 3},
        {"bass singing 'a' on G2", vowelA(), midiHz(43), 48000, 3},
        {"bass singing 'i' on A2: the first formant on the second and third partials", vowelI(), 110.0, 48000, 3},
        {"tenor singing 'u' on C4", vowelU(), midiHz(60), 48000, 3},
        {"alto singing 'o' on F4", vowelO(), midiHz(65), 44100, 3},
        {"soprano singing 'i' on E5", vowelI(), midiHz(76), 48000, 3},
        {"soprano singing 'a' on C6", vowelA(), midiHz(84), 48000, 4},
        // Stretched partials pull the period a little sharp, as they do the ear.
        {"piano C4", piano(), midiHz(60), 48000, 15},
        {"guitar low E", guitar(), midiHz(40), 48000, 12},
        {"organ C3", organ(), midiHz(48), 48000, 2},
        {"clarinet D4: weak even partials", clarinet(), midiHz(62), 48000, 2},
        // Its period repeats at half the lag with 91 % of the correlation: the peak threshold must
        // not take that for the note.
        {"a weak fundamental under a strong second harmonic", Timbre{.partials = {0.2, 1.0, 0.1, 0.3}}, 220, 48000, 2},
        {"the same at 44.1 kHz, high", Timbre{.partials = {0.2, 1.0, 0.1, 0.3}}, midiHz(79), 44100, 3},
        // 32' and 16' ranks: the period lies two octaves below the key, under A1.
        {"a full organ on G#3: its period, G#1", fullOrgan(), midiHz(32), 48000, 3},
        {"a full organ on A3 at 44.1 kHz: its period, A1", fullOrgan(), midiHz(33), 44100, 3},
    };
    // Renders a steady 0.3 s tone and requires both the pitch and a clarity above 0.95 from its
    // middle frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Samples s = render(c.timbre, {{0.3, c.hz}}, c.sampleRate);
        const PitchFrame frame = analyseMiddle(s, c.sampleRate);
        EXPECT_NEAR(centsBetween(frame.frequency, c.hz), 0.0, c.toleranceCents);
        EXPECT_GT(frame.clarity, 0.95);
    }
}

TEST(PitchDetector, NoiseLowersTheClarityButKeepsThePitch) {
    struct Case {
        const char* name;
        Timbre timbre;
        double hz;
        double snrDb;
        double minClarity;
    };
    const Case cases[] = {
        {"sine at 20 dB", sine(), 196.0, 20, 0.95},
        {"sine at 10 dB", sine(), 196.0, 10, 0.85},
        {"sawtooth at 10 dB", sawtooth(), 330.0, 10, 0.85},
        {"sung 'e' at 10 dB", vowelE(), midiHz(57), 10, 0.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Samples s = render(c.timbre, {{0.3, c.hz}}, 48000);
        addWhiteNoise(s, c.snrDb, 7);
        const PitchFrame frame = analyseMiddle(s, 48000);
        EXPECT_NEAR(centsBetween(frame.frequency, c.hz), 0.0, 10);
        EXPECT_GT(frame.clarity, c.minClarity);
        // Clarity must stay below 1, so the noise shows in it even when the pitch survives.
        EXPECT_LT(frame.clarity, 1.0);
    }
}

TEST(PitchDetector, SilenceAndNoiseHaveNoClearPitch) {
    Samples noise = silence(0.3, 48000);
    addWhiteNoise(noise, 0, 11, -20);
    const PitchFrame noisy = analyseMiddle(noise, 48000);
    EXPECT_LT(noisy.clarity, 0.5);
    EXPECT_NEAR(noisy.levelDb, -20, 0.5);

    const PitchFrame quiet = analyseMiddle(silence(0.3, 48000), 48000);
    // Pure silence must give a frame equal to a default-constructed one, not merely a low clarity.
    EXPECT_EQ(quiet, PitchFrame{});
}

// 14400 samples is 0.3 s at 48 kHz. A full-scale sine has an RMS of 1/√2, and 20·log10(0.7071)
// gives the −3.01 dB expected.
TEST(PitchDetector, LevelIsTheRootMeanSquareInDecibels) {
    Samples fullScale(14400);
    for (std::size_t i = 0; i < fullScale.size(); ++i) {
        fullScale[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
    }
    EXPECT_NEAR(analyseMiddle(fullScale, 48000).levelDb, -3.01, 0.05);
    EXPECT_NEAR(analyseMiddle(render(sawtooth(), {{0.3, 220}}, 48000, -42), 48000).levelDb, -42, 0.3);
    // The one conversion, floored for silence.
    const std::pair<double, double> levels[] = {{1, 0},       {0.1, -20},   {0.001, -60},
                                                {1e-5, -100}, {1e-7, -100}, {0, -100}};
    // Each row is 20·log10(rms): 0.1 gives −20 and 0.001 gives −60. 1e-7 and 0 both floor at −100,
    // where the logarithm would go below it or to minus infinity.
    for (const auto& [rms, db] : levels) EXPECT_NEAR(levelDbOfRms(rms), db, 1e-9) << rms;
}

TEST(PitchDetector, AMicrophoneOffsetDoesNotHideThePitch) {
    Samples s = render(vowelA(), {{0.3, 147}}, 48000, -20);
    // Adds a constant 0.2 to every sample. The detector must still find 147 Hz within 3 cents with
    // high clarity.
    for (float& x : s) x += 0.2f;
    const PitchFrame frame = analyseMiddle(s, 48000);
    EXPECT_NEAR(centsBetween(frame.frequency, 147), 0.0, 3);
    EXPECT_GT(frame.clarity, 0.95);
}

TEST(PitchDetector, AFrameOfAnotherSizeGivesNothing) {
    PitchDetector detector(48000, 2048);
    const Samples s = render(sine(), {{0.3, 440}}, 48000);
    // Frames one sample short (2047) and twice as long (4096) both give the default frame. Only
    // exactly the size given to the constructor is analysed.
    EXPECT_EQ(detector.analyse(std::span(s).first(2047)), PitchFrame{});
    EXPECT_EQ(detector.analyse(std::span(s).first(4096)), PitchFrame{});
}

}  // namespace
}  // namespace pimlow

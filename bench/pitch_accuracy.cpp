// Accuracy and speed of the pitch detector with its held-note rule on a generated corpus of held
// notes: voices singing vowels (with vibrato, intonation off by up to 20 cents, a scoop into some
// notes) and instruments, in every key and mode, at 44.1 and 48 kHz, in white noise from 10 to 30
// dB below the note. Prints the pitch error, the wrong-degree rate and the time from the start of
// each note to its answer (in audio time), then the native detector's speed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "pimlow/held_note_listener.h"
#include "pimlow/pitch.h"
#include "pimlow/pitch_degree.h"
#include "test_signals.h"

using namespace pimlow;
using namespace pimlow::signals;

namespace {

struct Source {
    const char* name;
    bool sung;
    int lowMidi;
    int highMidi;
    Timbre (*timbre)();
};

const Source kSources[] = {
    {"bass 'a'", true, 40, 62, vowelA},    {"bass 'o'", true, 40, 62, vowelO},    {"tenor 'e'", true, 48, 69, vowelE},
    {"tenor 'u'", true, 48, 69, vowelU},   {"alto 'a'", true, 53, 74, vowelA},    {"alto 'i'", true, 53, 74, vowelI},
    {"soprano 'o'", true, 60, 84, vowelO}, {"soprano 'i'", true, 60, 84, vowelI}, {"piano", false, 36, 88, piano},
    {"guitar", false, 40, 76, guitar},     {"organ", false, 36, 84, organ},       {"clarinet", false, 50, 84, clarinet},
    {"violin", false, 55, 88, violin},
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, 1e9));
    return v[i];
}

struct Heard {
    HeldNote note;
    double seconds;
};

std::vector<Heard> listen(HeldNoteListener& listener, const Samples& s, double rate) {
    listener.reset();
    std::vector<Heard> heard;
    const std::size_t hop = listener.hopSize();
    for (std::size_t at = 0; at + hop <= s.size(); at += hop) {
        if (auto note = listener.push(std::span(s).subspan(at, hop))) {
            heard.push_back({*note, static_cast<double>(at + hop) / rate});
        }
    }
    return heard;
}

}  // namespace

int main(int argc, char** argv) {
    const int notes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 650;
    std::mt19937 random(20240519);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    HeldNoteListener at44(44100);
    HeldNoteListener at48(48000);
    std::vector<double> errors;
    std::vector<double> latencies;
    int wrongDegree = 0;
    int missed = 0;
    int extra = 0;
    int octaveOff = 0;
    int sungCount = 0;
    double worstLatency = 0;
    std::string worstNote;

    for (int n = 0; n < notes; ++n) {
        const Source& source = kSources[pick(std::size(kSources))];
        const Key key = kAllKeys[pick(kAllKeys.size())];
        const Mode mode = kAllModes[pick(kAllModes.size())];
        std::vector<Degree> degrees;
        for (Degree d : kAllDegrees) {
            if (!isDegreeExcluded(d, mode)) degrees.push_back(d);
        }
        const Degree degree = degrees[pick(degrees.size())];
        // The degree in an octave the voice or instrument reaches.
        std::vector<int> choices;
        for (int midi = degreeMidi(degree, key, mode) - 36; midi <= 127; midi += 12) {
            if (midi >= source.lowMidi && midi <= source.highMidi) choices.push_back(midi);
        }
        const int midi = choices[pick(choices.size())];
        const double rate = n % 2 ? 44100.0 : 48000.0;

        Timbre timbre = source.timbre();
        double detuneCents = 0;
        std::vector<Segment> segments{{uniform(0.25, 0.4), 0}};
        if (source.sung) {
            ++sungCount;
            timbre.vibratoCents = uniform(0, 50);
            timbre.vibratoHz = uniform(4.5, 6.5);
            detuneCents = uniform(-20, 20);
        }
        const double hz = midiHz(midi + detuneCents / 100.0);
        const double onset = segments[0].seconds;
        const bool scooped = source.sung && n % 3 == 0;
        if (scooped) {
            // A scoop from up to a semitone below.
            segments.push_back({0.06, hz * std::pow(2.0, -uniform(0.3, 1.0) / 12.0), hz});
            segments.push_back({uniform(0.45, 0.7), hz});
        } else {
            segments.push_back({uniform(0.5, 0.8), hz});
        }
        segments.push_back({0.3, 0});
        Samples s = render(timbre, segments, rate, uniform(-35, -10));
        addWhiteNoise(s, uniform(10, 30), static_cast<std::uint32_t>(n + 1));

        const auto heard = listen(rate == 44100.0 ? at44 : at48, s, rate);
        if (heard.empty()) {
            ++missed;
            continue;
        }
        if (heard.size() > 1) extra += static_cast<int>(heard.size()) - 1;
        const HeldNote& note = heard[0].note;
        const double latency = (heard[0].seconds - onset) * 1000.0;
        latencies.push_back(latency);
        if (latency > worstLatency) {
            worstLatency = latency;
            worstNote = std::string(source.name) + " on MIDI " + std::to_string(midi) + (scooped ? ", scooped" : "") +
                        ", vibrato " + std::to_string(std::lround(timbre.vibratoCents)) + " cents";
        }
        double cents = 1200.0 * std::log2(note.frequency / hz);
        if (std::abs(cents) > 600) ++octaveOff;
        cents -= 1200.0 * std::round(cents / 1200.0);
        errors.push_back(std::abs(cents));
        const Degree expected = degree == Degree::HighDo ? Degree::Do : degree;
        if (answerForPitch(note.midi, key, mode, degrees) != expected) ++wrongDegree;
    }

    // Sound with no note in it: noise of several levels, and silence.
    int falseNotes = 0;
    const int noiseStreams = 100;
    for (int n = 0; n < noiseStreams; ++n) {
        Samples s = silence(1.0, 48000);
        if (n % 10) addWhiteNoise(s, 0, static_cast<std::uint32_t>(1000 + n), -70 + 6.0 * (n % 10));
        falseNotes += static_cast<int>(listen(at48, s, 48000).size());
    }

    const double total = notes;
    std::printf("pitch corpus: %d held notes (%d sung, %d played), 44.1 and 48 kHz, noise 10 to 30 dB below\n", notes,
                sungCount, notes - sungCount);
    std::printf("  pitch error (cents, pitch class): median %.1f (target <= 10), 90th percentile %.1f, worst %.1f\n",
                percentile(errors, 0.5), percentile(errors, 0.9), percentile(errors, 1.0));
    std::printf(
        "  wrong degree: %d (%.2f %%, target <= 1 %%); missed: %d (%.2f %%); extra notes: %d; heard an octave"
        " off: %d\n",
        wrongDegree, 100.0 * wrongDegree / total, missed, 100.0 * missed / total, extra, octaveOff);
    std::printf(
        "  from the note's start to its answer (audio time): median %.0f ms, 95th percentile %.0f ms, worst"
        " %.0f ms (target <= 200 ms)\n",
        percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
    std::printf("  slowest answer: %s\n", worstNote.c_str());
    std::printf("  noise and silence alone: %d notes in %d one-second streams\n", falseNotes, noiseStreams);

    // Speed: one second of a sung note in noise, pushed hop by hop; the fastest of many rounds is
    // the one no other program on the machine interrupted.
    Samples second = render(vowelA(), {{1.0, 220}}, 48000, -20);
    addWhiteNoise(second, 20, 99);
    std::vector<double> rounds;
    for (int round = 0; round < 100; ++round) {
        const auto start = std::chrono::steady_clock::now();
        listen(at48, second, 48000);
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf(
        "  detector, native: 1 s of 48 kHz audio in %.2f ms at best, %.2f ms median (%.2f %% of one core at"
        " best)\n",
        percentile(rounds, 0), percentile(rounds, 0.5), percentile(rounds, 0) / 10.0);
    return 0;
}

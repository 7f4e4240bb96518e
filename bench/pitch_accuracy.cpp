// Accuracy and speed of the pitch detector with its held-note rule on a generated corpus of held
// notes: voices singing vowels (with vibrato, intonation off by up to 20 cents, a scoop into some
// notes) and instruments, in every key and mode, at 44.1 and 48 kHz, in white noise from 10 to 30
// dB below the note. Prints the pitch error, the wrong-degree rate and the time from the start of
// each note to its answer (in audio time). Then material that behaves as recordings do: slow and
// deep scoops into notes, organ stops sounding below their key, notes begun under the application's
// own note (its tone plan as the synthesiser plays it, with a room's echo) and answered through the
// session engine's deaf window, and glides and speech-like syllables, which must answer nothing.
// Last, the native detector's speed.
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
#include "pimlow/session_engine.h"
#include "pimlow/tone_plan.h"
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

// The notes as first held (a note held on is reported again, as still held: not counted here).
std::vector<Heard> listen(HeldNoteListener& listener, const Samples& s, double rate) {
    listener.reset();
    std::vector<Heard> heard;
    const std::size_t hop = listener.hopSize();
    for (std::size_t at = 0; at + hop <= s.size(); at += hop) {
        const auto note = listener.push(std::span(s).subspan(at, hop));
        if (note && !note->stillHeld) heard.push_back({*note, static_cast<double>(at + hop) / rate});
    }
    return heard;
}

// Answers to a kind of held note: right, wrong (the first answer names another pitch class), none.
struct Tally {
    int notes = 0;
    int wrong = 0;
    int missed = 0;
    std::vector<double> latencies;

    void count(const std::vector<Heard>& heard, int midi, double onset) {
        ++notes;
        if (heard.empty()) {
            ++missed;
        } else if ((heard[0].note.midi - midi) % 12 != 0) {
            ++wrong;
        } else {
            latencies.push_back((heard[0].seconds - onset) * 1000.0);
        }
    }
    void print(const char* what) const {
        std::printf(
            "  %-44s %4d: wrong %d (target 0), missed %d (%.1f %%, target <= 1 %%); answer after %.0f ms"
            " median, %.0f ms at worst\n",
            what, notes, wrong, missed, 100.0 * missed / std::max(1, notes), percentile(latencies, 0.5),
            percentile(latencies, 1.0));
    }
};

// One exercise of the session engine with no reference sound, heard through a microphone: the
// target note as the synthesiser plays it, the room's echo, and what `sing` adds. The engine's
// clock follows the audio, its timers fire on time. Returns the attempts and whether the answer
// was right, and when (ms after the deaf window's end: 150 ms after the note's oscillators stop).
struct Exercise {
    int attempts;
    bool correct;
    double answeredAfterMs;
    int targetMidi;
};
template <typename Sing>
Exercise exerciseHeard(std::mt19937& random, Instrument instrument, double echoSeconds, Sing sing) {
    constexpr double kRate = 48000;
    double now = 0;
    auto uniform = [&] { return std::uniform_real_distribution<double>(0.0, 0.999999)(random); };
    const std::string parameters = R"({"referenceSound":"none","playbackScaleOnError":false,"instrument":")" +
                                   std::string(instrumentName(instrument)) + R"("})";
    SessionEngine engine(SessionInputs{}, parameters, R"({"level":1,"lesson":4})", uniform, [&] { return now; });
    std::vector<std::pair<double, TimerId>> timers;
    std::optional<effect::PlayNote> target;
    auto take = [&](const std::vector<Effect>& effects) {
        for (const Effect& e : effects) {
            if (const auto* t = std::get_if<effect::StartTimer>(&e)) timers.emplace_back(now + t->delayMs, t->id);
            if (const auto* n = std::get_if<effect::PlayNote>(&e); n && !target) target = *n;
        }
    };
    take(engine.update(event::Created{}));
    take(engine.update(event::StartPractice{}));
    const TonePlan plan = planNote(target->degree, target->key, target->mode, target->octaveOffset, target->instrument,
                                   target->octaveReference, target->delayMs / 1000.0);
    const int targetMidi =
        degreeMidi(target->degree, target->key, target->mode, target->octaveReference) + 12 * target->octaveOffset;
    const double windowEndMs = target->delayMs + (kNoteDuration + kStopMargin) * 1000 + 150;
    Samples heard = renderTonePlan(plan, 3.2, kRate, 0.05 + 0.1 * uniform(), 0.2 + 0.3 * uniform(), echoSeconds);
    sing(heard, targetMidi, windowEndMs / 1000.0);
    addWhiteNoise(heard, 25 + 10 * uniform(), static_cast<std::uint32_t>(random()));

    HeldNoteListener listener(kRate);
    const std::size_t hop = listener.hopSize();
    Exercise out{0, false, 0, targetMidi};
    for (std::size_t at = 0; at + hop <= heard.size(); at += hop) {
        now = static_cast<double>(at + hop) / kRate * 1000.0;
        std::sort(timers.begin(), timers.end());
        while (!timers.empty() && timers.front().first <= now) {
            const TimerId id = timers.front().second;
            timers.erase(timers.begin());
            take(engine.update(event::TimerFired{id}));
        }
        if (const auto note = listener.push(std::span(heard).subspan(at, hop))) {
            take(engine.update(event::HeardPitch{note->midi, 0, note->stillHeld}));
            if (out.attempts == 0 && engine.view().totalAttempts > 0) out.answeredAfterMs = now - windowEndMs;
            out.attempts = engine.view().totalAttempts;
        }
    }
    out.correct = engine.view().correctMark;
    return out;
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

    // ---- Recorded-like material

    // Scoops: from 0.5 to 2.5 semitones below (a quarter of them from above) over 60 to 250 ms,
    // then held, by voices and a saxophone.
    Tally scoops;
    Timbre (*const scoopTimbres[])() = {vowelA, vowelE, vowelO, vowelU, saxophone};
    for (int n = 0; n < 200; ++n) {
        const double rate = n % 2 ? 44100.0 : 48000.0;
        Timbre timbre = scoopTimbres[pick(std::size(scoopTimbres))]();
        timbre.vibratoCents = n % 3 == 0 ? uniform(15, 45) : 0;
        timbre.vibratoHz = uniform(4.5, 6.5);
        const int midi = 45 + static_cast<int>(pick(30));
        const double hz = midiHz(midi + uniform(-15, 15) / 100.0);
        const double from = hz * std::pow(2.0, (n % 4 == 3 ? 1 : -1) * uniform(0.5, 2.5) / 12.0);
        Samples s = render(timbre, {{0.3, 0}, {uniform(0.06, 0.25), from, hz}, {uniform(0.5, 0.8), hz}, {0.3, 0}}, rate,
                           uniform(-35, -10));
        addWhiteNoise(s, uniform(15, 30), static_cast<std::uint32_t>(5000 + n));
        scoops.count(listen(rate == 44100.0 ? at44 : at48, s, rate), midi, 0.3);
    }

    // Organ stops: a full organ whose 32' and 16' ranks put the period two octaves below the key,
    // an 8' chorus with a weak fundamental, and the plain organ, from C2 to C6.
    Tally organs;
    for (int n = 0; n < 150; ++n) {
        const double rate = n % 2 ? 44100.0 : 48000.0;
        const int midi = 36 + static_cast<int>(pick(49));
        Timbre timbre = organ();
        double hz = midiHz(midi);
        if (n % 3 == 0) {
            timbre = fullOrgan();
            hz /= 4;
        } else if (n % 3 == 1) {
            timbre.partials = {0.25, 1.0, 0.7, 0.8, 0.3, 0.6, 0.1, 0.5, 0.1, 0.2, 0.05, 0.3};
        }
        Samples s = render(timbre, {{0.3, 0}, {uniform(0.5, 0.8), hz}, {0.3, 0}}, rate, uniform(-35, -10));
        addWhiteNoise(s, uniform(15, 30), static_cast<std::uint32_t>(6000 + n));
        organs.count(listen(rate == 44100.0 ? at44 : at48, s, rate), midi, 0.3);
    }

    // Singing along with the application's target note, from somewhere in it, and holding on for
    // half a second to a second after the deaf window; and the target note alone, with its echo.
    Tally along;
    int alongWrongAttempts = 0;
    int ownNoteAnswers = 0;
    const int ownNotes = 60;
    for (int n = 0; n < 100 + ownNotes; ++n) {
        const bool singing = n < 100;
        const Instrument instrument = kAllInstruments[pick(kAllInstruments.size())];
        const double echoSeconds = uniform(0.4, 2.5);
        const double from = uniform(0.35, 1.2);
        const double after = uniform(0.5, 1.0);
        const double level = uniform(-30, -18);
        const Exercise e = exerciseHeard(random, instrument, echoSeconds, [&](Samples& heard, int midi, double end) {
            if (!singing) return;
            Timbre voice = scoopTimbres[pick(4)]();
            voice.vibratoCents = uniform(0, 40);
            int sung = midi;
            while (sung < 48) sung += 12;
            while (sung > 72) sung -= 12;
            const Samples s =
                render(voice, {{from, 0}, {end + after - from, midiHz(sung + uniform(-15, 15) / 100.0)}}, 48000, level);
            for (std::size_t i = 0; i < s.size() && i < heard.size(); ++i) heard[i] += s[i];
        });
        if (!singing) {
            ownNoteAnswers += e.attempts;
            continue;
        }
        ++along.notes;
        if (e.attempts == 0) ++along.missed;
        if (e.attempts > 0 && !e.correct) ++along.wrong;
        if (e.attempts > 1) ++alongWrongAttempts;
        if (e.correct) along.latencies.push_back(e.answeredAfterMs);
    }

    // Glides from 300 to 1500 cents a second, and speech-like syllables: no note at all.
    int glideNotes = 0;
    const int glides = 100;
    for (int n = 0; n < glides; ++n) {
        const double rate = n % 2 ? 44100.0 : 48000.0;
        const double start = uniform(45, 75);
        const double seconds = uniform(0.5, 2.0);
        const double end = start + (n % 2 ? 1 : -1) * uniform(3, 15) * seconds;
        Samples s = render(scoopTimbres[pick(std::size(scoopTimbres))](),
                           {{0.3, 0}, {seconds, midiHz(start), midiHz(end)}, {0.3, 0}}, rate, uniform(-35, -10));
        addWhiteNoise(s, uniform(15, 30), static_cast<std::uint32_t>(7000 + n));
        glideNotes += static_cast<int>(listen(rate == 44100.0 ? at44 : at48, s, rate).size());
    }
    int speechNotes = 0;
    const int speeches = 60;
    const int syllables = 12;
    for (int n = 0; n < speeches; ++n) {
        const double rate = n % 2 ? 44100.0 : 48000.0;
        Samples s = speechLike(syllables, rate, static_cast<std::uint32_t>(8000 + n), uniform(-35, -15));
        addWhiteNoise(s, uniform(15, 30), static_cast<std::uint32_t>(9000 + n));
        speechNotes += static_cast<int>(listen(rate == 44100.0 ? at44 : at48, s, rate).size());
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

    std::printf("recorded-like material, noise 15 to 30 dB below\n");
    scoops.print("scoops into notes (0.5 to 2.5 semitones)");
    organs.print("organ stops (32' and 16', weak 8', plain)");
    along.print("notes begun under the application's note");
    std::printf("    (their answer: ms after the deaf window's end; a wrong note held on counted twice: %d)\n",
                alongWrongAttempts);
    std::printf("  the application's note alone, with its echo: %d answers in %d exercises (target 0)\n",
                ownNoteAnswers, ownNotes);
    std::printf("  glides, 3 to 15 semitones a second: %d notes in %d glides (target 0)\n", glideNotes, glides);
    std::printf("  speech-like syllables: %d notes in %d syllables (target 0)\n", speechNotes, speeches * syllables);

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

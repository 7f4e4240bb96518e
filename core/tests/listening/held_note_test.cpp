#include "pimlow/held_note.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "allocation_count.h"
#include "pimlow/held_note_listener.h"
#include "test_signals.h"

namespace pimlow {
namespace {

using namespace signals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct Heard {
    HeldNote note;
    double seconds;  // of audio pushed when the note was reported
};

// The notes as first held, or with `stillHeld` their later reports too.
std::vector<Heard> listen(const Samples& s, double sampleRate, bool stillHeld = false) {
    HeldNoteListener listener(sampleRate);
    const std::size_t hop = listener.hopSize();
    std::vector<Heard> heard;
    for (std::size_t at = 0; at + hop <= s.size(); at += hop) {
        const auto note = listener.push(std::span(s).subspan(at, hop));
        if (note && (stillHeld || !note->stillHeld))
            heard.push_back({*note, static_cast<double>(at + hop) / sampleRate});
    }
    return heard;
}

std::vector<int> midiNumbers(const std::vector<Heard>& heard) {
    std::vector<int> out;
    for (const Heard& h : heard) out.push_back(h.note.midi);
    return out;
}

Samples noisy(Samples s, double snrDb) {
    addWhiteNoise(s, snrDb, 3);
    return s;
}

// A sound framed by silence, as a singer starts and stops.
std::vector<Segment> alone(std::vector<Segment> sound) {
    sound.insert(sound.begin(), Segment{0.2, 0});
    sound.push_back({0.2, 0});
    return sound;
}

Samples at48k(const Timbre& timbre, std::vector<Segment> segments, double levelDb = -20) {
    return render(timbre, alone(std::move(segments)), 48000, levelDb);
}

Timbre withVibrato(Timbre t, double cents, double hz) {
    t.vibratoCents = cents;
    t.vibratoHz = hz;
    return t;
}

TEST(HeldNote, SyntheticSignalsGiveTheirNoteOrNone) {
    Samples whiteNoise = silence(1.0, 48000);
    addWhiteNoise(whiteNoise, 0, 5, -20);
    const double a4 = 440.0;
    struct Case {
        const char* name;
        Samples signal;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"sine A4", at48k(sine(), {{0.5, a4}}), {69}},
        {"sawtooth C3", at48k(sawtooth(), {{0.5, midiHz(48)}}), {48}},
        {"bass singing 'a' on G2", at48k(vowelA(), {{0.5, midiHz(43)}}), {43}},
        {"tenor singing 'u' on C4", at48k(vowelU(), {{0.5, midiHz(60)}}), {60}},
        {"soprano singing 'i' on E5", at48k(vowelI(), {{0.5, midiHz(76)}}), {76}},
        {"vibrato of 50 cents at 5.5 Hz on a sawtooth D4",
         at48k(withVibrato(sawtooth(), 50, 5.5), {{0.6, midiHz(62)}}),
         {62}},
        {"vibrato of 50 cents at 5.5 Hz on a sung 'o' A3",
         at48k(withVibrato(vowelO(), 50, 5.5), {{0.6, midiHz(57)}}),
         {57}},
        {"sine F#3 in white noise at 10 dB", noisy(at48k(sine(), {{0.5, midiHz(54)}}), 10), {54}},
        {"sung 'e' on B flat 3 in white noise at 10 dB", noisy(at48k(vowelE(), {{0.5, midiHz(58)}}), 10), {58}},
        {"white noise alone", whiteNoise, {}},
        {"silence", silence(1.0, 48000), {}},
        {"a hum below the level of a voice", at48k(sine(), {{0.5, 220}}, -70), {}},
        {"octave jump within one sound: one note", at48k(sawtooth(), {{0.3, 220}, {0.3, 440}}), {57}},
        {"octave jump down within one sung 'a'", at48k(vowelA(), {{0.3, midiHz(64)}, {0.3, midiHz(52)}}), {64}},
        {"two notes apart", at48k(sawtooth(), {{0.3, midiHz(60)}, {0.2, 0}, {0.3, midiHz(64)}}), {60, 64}},
        {"two notes joined", at48k(vowelA(), {{0.3, midiHz(60)}, {0.3, midiHz(62)}}), {60, 62}},
        {"one note sung twice", at48k(sawtooth(), {{0.3, midiHz(60)}, {0.25, 0}, {0.3, midiHz(60)}}), {60, 60}},
        {"a break of 30 ms in the voice is still one note",
         at48k(sawtooth(), {{0.3, midiHz(60)}, {0.03, 0}, {0.3, midiHz(60)}}),
         {60}},
        {"too short: 100 ms", at48k(sawtooth(), {{0.1, a4}}), {}},
        {"too short: 140 ms", at48k(vowelA(), {{0.14, midiHz(72)}}), {}},
        {"long enough: 170 ms", at48k(vowelA(), {{0.17, midiHz(72)}}), {72}},
        {"45 cents sharp: between two notes", at48k(sawtooth(), {{0.5, a4 * std::pow(2.0, 0.45 / 12)}}), {}},
        {"30 cents flat: still the note", at48k(sawtooth(), {{0.5, a4 * std::pow(2.0, -0.30 / 12)}}), {69}},
        {"a quick slide up a fifth into the note",
         at48k(vowelA(), {{0.2, midiHz(55), midiHz(62)}, {0.4, midiHz(62)}}),
         {62}},
        {"piano C4", at48k(piano(), {{0.6, midiHz(60)}}), {60}},
        {"guitar low E", at48k(guitar(), {{0.6, midiHz(40)}}), {40}},
        {"organ G3", at48k(organ(), {{0.5, midiHz(55)}}), {55}},
        {"clarinet D4", at48k(clarinet(), {{0.5, midiHz(62)}}), {62}},
        {"violin with its vibrato on E5", at48k(violin(), {{0.5, midiHz(76)}}), {76}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(midiNumbers(listen(c.signal, 48000)), ElementsAreArray(c.expected));
    }
}

Samples joined(std::vector<Samples> parts) {
    Samples out;
    for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

double cents(double midi, double c) {
    return midiHz(midi + c / 100.0);
}

// What recordings of voices and instruments bring besides a clean held note: an attack from below
// or above the note, a stop sounding below the note, a legato from a fading note, glides, speech.
TEST(HeldNote, RecordedLikeSoundsGiveTheirNoteOrNone) {
    struct Case {
        const char* name;
        Samples signal;
        std::vector<int> expected;
    };
    const double rate = 48000;
    const Timbre sax = saxophone();
    const Case cases[] = {
        // A slow scoop passes through B+35 cents on its way: it must not name B.
        {"a saxophone scooping slowly into C4 from a semitone below",
         at48k(sax, {{0.25, cents(59, 0), cents(59, 90)}, {0.5, midiHz(60)}}),
         {60}},
        {"a voice scooping into C4 from a tone below",
         at48k(vowelA(), {{0.09, midiHz(58), midiHz(60)}, {0.5, midiHz(60)}}),
         {60}},
        {"a voice scooping into C4 from a semitone and a half below, slowly",
         at48k(vowelO(), {{0.2, cents(58, 50), cents(59, 80)}, {0.5, midiHz(60)}}),
         {60}},
        {"a voice falling into G4 from a tone above",
         at48k(vowelE(), {{0.12, midiHz(69), midiHz(67)}, {0.5, midiHz(67)}}),
         {67}},
        {"a scoop into a note sung with vibrato",
         at48k(withVibrato(vowelA(), 30, 5.5), {{0.1, cents(62, -20), cents(64, 0)}, {0.6, midiHz(64)}}),
         {64}},
        // The fading release of the last note still sounds, far below, as the next one begins.
        {"a note joined to the fading release of the one before",
         joined({render(vowelA(), {{0.2, 0}, {0.4, cents(64, -10)}}, rate),
                 render(vowelA(), {{0.25, cents(64, -10)}}, rate, -56),
                 render(vowelA(), {{0.6, cents(65, -25)}, {0.2, 0}}, rate)}),
         {64, 65}},
        // 32' and 16' ranks put the period two octaves below the key, below the lowest note sung,
        // and the key's own pitch recurs only every fourth period: the note is heard there.
        {"a full organ on G#3, its period G#1", at48k(fullOrgan(), {{0.6, midiHz(56 - 24)}}), {32}},
        {"a full organ on A3, its period A1", at48k(fullOrgan(), {{0.6, midiHz(57 - 24)}}), {33}},
        {"a slide from 200 to 330 Hz in 1.5 s", at48k(vowelA(), {{1.5, 200, 330}}), {}},
        {"a slide down a fifth in 1 s", at48k(vowelO(), {{1.0, midiHz(67), midiHz(60)}}), {}},
        {"a siren up an octave in 0.8 s", at48k(vowelU(), {{0.8, midiHz(52), midiHz(64)}}), {}},
        {"a slide up a third in 1 s, in noise", noisy(at48k(vowelE(), {{1.0, midiHz(57), midiHz(61)}}), 15), {}},
        {"speech-like syllables, a low voice", speechLike(12, rate, 1), {}},
        {"speech-like syllables, another voice", speechLike(12, rate, 2), {}},
        {"speech-like syllables in noise", noisy(speechLike(12, rate, 3), 20), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(midiNumbers(listen(c.signal, rate)), ElementsAreArray(c.expected));
    }
}

// A note reported once goes on being reported, as still held, each hold time while it is held at
// a steady level; the fading echo of a note that stopped is not held.
TEST(HeldNote, ANoteHeldOnIsReportedAgainWhileItsLevelHolds) {
    const double rate = 48000;
    struct Case {
        const char* name;
        Samples signal;
        int stillHeldFrom;  // reports after the first, at least
        int stillHeldTo;    // and at most
        double soundEnds;   // seconds: no report later than 150 ms after
    };
    // The note for 0.6 s, then the room's echo alone, dying away by 60 dB in 2.5 s.
    Timbre echo = vowelA();
    echo.decayPerSecond = 6.9 / 2.5;
    const Case cases[] = {
        {"a sung note held 1.2 s", at48k(vowelA(), {{1.2, midiHz(62)}}), 5, 7, 1.4},
        {"with a vibrato", at48k(withVibrato(vowelO(), 45, 5.5), {{1.2, midiHz(57)}}), 4, 7, 1.4},
        {"a note of 0.25 s", at48k(vowelA(), {{0.25, midiHz(62)}}), 0, 0, 0.45},
        {"a note, then its echo for a second",
         joined({render(vowelA(), {{0.2, 0}, {0.6, midiHz(62)}}, rate, -20),
                 render(echo, {{1.0, midiHz(62)}, {0.2, 0}}, rate, -22)}),
         1, 3, 0.8},
        {"a struck string dying away", at48k(guitar(), {{1.5, midiHz(52)}}), 0, 0, 1.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto heard = listen(c.signal, rate, true);
        ASSERT_FALSE(heard.empty());
        EXPECT_FALSE(heard[0].note.stillHeld);
        int again = 0;
        for (std::size_t i = 1; i < heard.size(); ++i) {
            EXPECT_TRUE(heard[i].note.stillHeld);
            EXPECT_EQ(heard[i].note.midi % 12, heard[0].note.midi % 12);
            EXPECT_GE(heard[i].seconds - heard[i - 1].seconds, 0.150);
            EXPECT_LE(heard[i].seconds, c.soundEnds + 0.150);
            ++again;
        }
        EXPECT_GE(again, c.stillHeldFrom);
        EXPECT_LE(again, c.stillHeldTo);
    }
}

TEST(HeldNote, SameAnswersAtOtherSampleRates) {
    for (double rate : {22050.0, 32000.0, 44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const Samples s = render(vowelO(), alone({{0.4, midiHz(50)}, {0.2, 0}, {0.4, midiHz(57)}}), rate);
        EXPECT_THAT(midiNumbers(listen(s, rate)), ElementsAre(50, 57));
    }
}

TEST(HeldNote, ReportsTheCentreOfTheHeldPitch) {
    const double hz = 440.0 * std::pow(2.0, -0.25 / 12);
    const auto heard = listen(at48k(withVibrato(vowelA(), 40, 5.5), {{0.6, hz}}), 48000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].note.midi, 69);
    EXPECT_NEAR(heard[0].note.cents, -25, 10);
    EXPECT_NEAR(1200 * std::log2(heard[0].note.frequency / hz), 0, 10);
    EXPECT_GT(heard[0].note.clarity, 0.9);
}

// In audio time: the note needs 150 ms of sound, and comes within two hops of that.
TEST(HeldNote, AnsweredOnceHeldForTheHoldTime) {
    struct Case {
        const char* name;
        Timbre timbre;
        double midi;
    };
    const Case cases[] = {
        {"bass 'a'", vowelA(), 43},
        {"alto 'a'", vowelA(), 57},
        {"soprano 'a'", vowelA(), 69},
        {"soprano 'a', high", vowelA(), 81},
        // The onset rings at the first formant, a twelfth below, before the note is heard.
        {"soprano 'i' on G5", vowelI(), 79},
        {"piano", piano(), 60},
    };
    for (double rate : {44100.0, 48000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate) + " Hz");
            const auto heard = listen(render(c.timbre, {{0.5, 0}, {0.5, midiHz(c.midi)}}, rate), rate);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_GE(heard[0].seconds - 0.5, 0.150);
            EXPECT_LE(heard[0].seconds - 0.5, 0.150 + 2 * 512 / rate);
        }
    }
}

TEST(HeldNoteListener, ResetForgetsTheNoteInProgress) {
    const Samples s = render(sawtooth(), {{1.0, 330}}, 48000);
    HeldNoteListener listener(48000);
    const std::size_t hop = listener.hopSize();
    std::size_t at = 0;
    // 100 ms of the note, then a reset: the hold time starts again.
    for (; at < 4800; at += hop) EXPECT_FALSE(listener.push(std::span(s).subspan(at, hop)));
    listener.reset();
    EXPECT_EQ(listener.frame(), PitchFrame{});
    std::size_t heardAt = 0;
    for (; at + hop <= s.size() && !heardAt; at += hop) {
        if (listener.push(std::span(s).subspan(at, hop))) heardAt = at + hop;
    }
    EXPECT_GE(heardAt, 4800u + 7200u);
    // A note already answered is answered again after a reset.
    listener.reset();
    bool again = false;
    for (; at + hop <= s.size(); at += hop) again = again || listener.push(std::span(s).subspan(at, hop)).has_value();
    EXPECT_TRUE(again);
}

TEST(HeldNoteListener, ABlockOfAnotherSizeIsIgnored) {
    HeldNoteListener listener(48000);
    const Samples s = render(sawtooth(), {{0.5, 330}}, 48000);
    for (std::size_t at = 0; at + 4096 <= s.size(); at += 4096) {
        EXPECT_FALSE(listener.push(std::span(s).subspan(at, 4096)));
    }
    EXPECT_EQ(listener.frame(), PitchFrame{});
}

TEST(HeldNoteListener, ListeningAllocatesNothing) {
    const Samples s = noisy(render(vowelA(), alone({{0.5, 220}, {0.1, 0}, {0.5, 330}}), 48000), 20);
    HeldNoteListener listener(48000);
    const std::size_t hop = listener.hopSize();
    int notes = 0;
    const std::size_t before = allocationCount();
    for (std::size_t at = 0; at + hop <= s.size(); at += hop) {
        const auto note = listener.push(std::span(s).subspan(at, hop));
        if (note && !note->stillHeld) ++notes;
    }
    listener.reset();
    EXPECT_EQ(allocationCount(), before);
    EXPECT_EQ(notes, 2);
}

}  // namespace
}  // namespace pimlow

#include "pimlow/melody.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pimlow/curriculum.h"

namespace pimlow {
namespace {

using ::testing::ElementsAre;
using D = Degree;

// A fixed, seeded source: the same draws on every machine (mt19937 is fully specified, unlike the
// standard distributions).
class FixedSource {
public:
    explicit FixedSource(std::uint32_t seed) : generator_(seed) {}
    double operator()() { return (static_cast<double>(generator_()) + 0.5) / 4294967296.0; }

private:
    std::mt19937 generator_;
};

// Draws in order from a script, for cases worked out by hand.
std::function<double()> scripted(std::vector<double> draws) {
    auto next = std::make_shared<std::size_t>(0);
    return [draws = std::move(draws), next]() {
        if (*next >= draws.size()) {
            ADD_FAILURE() << "the draw took more numbers than scripted";
            return 0.0;
        }
        return draws[(*next)++];
    };
}

MelodySetting lessonSetting(int lesson, Mode mode = Mode::Major, Key key = Key::C,
                            OctaveReference reference = OctaveReference::C3) {
    const Lesson& l = lessonById(lesson);
    return MelodySetting{l.playableNotes, mode, l.octaves, key, reference};
}

int pitch(MelodyNote note, const MelodySetting& s) {
    return melodyNoteMidi(note, s.key, s.mode, s.reference);
}

std::string text(const std::vector<MelodyNote>& melody) {
    std::string out;
    for (const MelodyNote& n : melody) {
        out += (out.empty() ? "" : " ") + std::string(degreeName(n.degree));
        if (n.octaveOffset != 0) out += (n.octaveOffset > 0 ? "+" : "") + std::to_string(n.octaveOffset);
    }
    return out;
}

// ---- The notes a melody may use

TEST(MelodyNotePool, OnePitchPerNoteWithinTheSpreadAndTheRange) {
    EXPECT_EQ(text(melodyNotePool(lessonSetting(1))), "Do Mi Sol HighDo");
    // The augmented chord leaves Fa out.
    EXPECT_EQ(text(melodyNotePool(lessonSetting(4, Mode::Augmented))), "Do Re Mi Sol La Si HighDo");
    EXPECT_EQ(text(melodyNotePool(lessonSetting(2, Mode::Minor, Key::C, OctaveReference::C3))), "Do Mi Fa Sol HighDo");
    // Three octaves: where one octave's upper Do is the next one's Do, "Do" stands for it.
    const MelodySetting three{lessonById(1).playableNotes, Mode::Major, OctaveSpread::Three, Key::C,
                              OctaveReference::C3};
    EXPECT_EQ(text(melodyNotePool(three)), "Do-1 Mi-1 Sol-1 Do Mi Sol Do+1 Mi+1 Sol+1 HighDo+1");
    // Lesson 6 in C from C3: only the offsets that keep every note between E1 and C7 (-1 to +3).
    const auto all = melodyNotePool(lessonSetting(6));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(pitch(all.front(), lessonSetting(6)), 36);
    EXPECT_EQ(pitch(all.back(), lessonSetting(6)), 96);
}

TEST(MelodyMove, StepsAreNeighboursOfTheLessonsNotesAndLeapsStayWithinAnOctave) {
    struct Case {
        const char* name;
        MelodySetting setting;
        MelodyNote from;
        MelodyNote to;
        std::optional<MelodyMove> move;
    };
    const MelodySetting three{lessonById(1).playableNotes, Mode::Major, OctaveSpread::Three, Key::C,
                              OctaveReference::C3};
    const Case cases[] = {
        {"lesson 1: Do to Mi, its next note, is a step", lessonSetting(1), {D::Do, 0}, {D::Mi, 0}, MelodyMove::Step},
        {"lesson 1: Sol to the upper Do is a step", lessonSetting(1), {D::Sol, 0}, {D::HighDo, 0}, MelodyMove::Step},
        {"lesson 1: Do to Sol is a leap", lessonSetting(1), {D::Do, 0}, {D::Sol, 0}, MelodyMove::Leap},
        {"lesson 4: Do to Re is a step", lessonSetting(4), {D::Do, 0}, {D::Re, 0}, MelodyMove::Step},
        {"lesson 4: Do to the upper Do, an octave, is a leap",
         lessonSetting(4),
         {D::Do, 0},
         {D::HighDo, 0},
         MelodyMove::Leap},
        {"the same note", lessonSetting(4), {D::La, 0}, {D::La, 0}, MelodyMove::Repeat},
        {"the upper Do and the next octave's Do are one pitch", three, {D::HighDo, -1}, {D::Do, 0}, MelodyMove::Repeat},
        {"across octaves: Sol to the Do above is a step", three, {D::Sol, -1}, {D::Do, 0}, MelodyMove::Step},
        {"an octave and a third is too far", three, {D::Do, -1}, {D::Mi, 0}, std::nullopt},
        {"Re is not a note of lesson 1", lessonSetting(1), {D::Do, 0}, {D::Re, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pool = melodyNotePool(c.setting);
        EXPECT_EQ(melodyMove(pool, c.setting, c.from, c.to), c.move);
    }
}

// ---- The draw, case by case

// In lesson 1 from Sol the candidates, lowest first, weigh: Do (a leap) 0.2, Mi (a step) 0.35,
// Sol (a repeat) 0.1, the upper Do (a step) 0.35.
TEST(DrawMelody, NamedCases) {
    struct Case {
        const char* name;
        int count;
        MelodySetting setting;
        std::vector<double> draws;
        const char* melody;
    };
    const double sol = 2.5 / 4;  // the third of lesson 1's four degrees
    const Case cases[] = {
        {"one note: a target and its offset", 1, lessonSetting(1), {sol, 0.5}, "Sol"},
        {"a leap down to Do", 2, lessonSetting(1), {sol, 0.5, 0.1}, "Sol Do"},
        {"a step down to Mi", 2, lessonSetting(1), {sol, 0.5, 0.3}, "Sol Mi"},
        {"a repeat", 2, lessonSetting(1), {sol, 0.5, 0.6}, "Sol Sol"},
        {"a step up to the upper Do", 2, lessonSetting(1), {sol, 0.5, 0.9}, "Sol HighDo"},
        // Without the repeat the weights are Do 0.2, Mi 0.35, the upper Do 0.35: 0.6 of 0.9 is Mi.
        {"no third Sol: the same draw moves on", 3, lessonSetting(1), {sol, 0.5, 0.6, 0.6}, "Sol Sol Mi"},
        // Lesson 6 in C from C3: the upper Do at offset 0 is the Do of offset +1, whose neighbours
        // are Si and Re above it; twelve leaps share 0.2 below them, so 0.7 falls on the Re.
        {"lesson 6 steps across the octave", 2, lessonSetting(6), {7.5 / 8, 1.5 / 5, 0.7}, "HighDo Re+1"},
        {"no degree left: no melody",
         3,
         MelodySetting{std::span<const Degree>(), Mode::Major, OctaveSpread::One, Key::C, OctaveReference::C3},
         {0.5, 0.5},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(drawMelody(c.count, c.setting, nullptr, scripted(c.draws))), c.melody);
    }
    // A practice pool of one note can only repeat it.
    const std::vector<Degree> la{D::La};
    const MelodySetting pool{la, Mode::Major, OctaveSpread::One, Key::C, OctaveReference::C3};
    EXPECT_EQ(text(drawMelody(3, pool, nullptr, scripted({0.5, 0.5, 0.5, 0.5}))), "La La La");
}

// ---- The draw over many melodies

// 10,000 melodies of five notes in lesson 4 from a fixed source. A step takes 0.7 of the moves and
// a leap 0.2 while a repeat is open (0.1); after a repeat, which may not come a third time, they
// share it: 0.78 and 0.22. Over four moves that makes 70.5 % steps, 20.2 % leaps, 9.3 % repeats.
TEST(DrawMelody, MostlyStepsSomeLeapsFewRepeats) {
    FixedSource source(20261215);
    const std::function<double()> random = std::ref(source);
    const MelodySetting setting = lessonSetting(4);
    const auto pool = melodyNotePool(setting);
    std::map<MelodyMove, int> moves;
    int total = 0;
    for (int i = 0; i < 10'000; ++i) {
        const auto melody = drawMelody(5, setting, nullptr, random);
        ASSERT_EQ(melody.size(), 5u);
        for (std::size_t j = 1; j < melody.size(); ++j) {
            const auto move = melodyMove(pool, setting, melody[j - 1], melody[j]);
            ASSERT_TRUE(move) << text(melody);
            ++moves[*move];
            ++total;
        }
    }
    auto share = [&](MelodyMove m) { return static_cast<double>(moves[m]) / total; };
    EXPECT_NEAR(share(MelodyMove::Step), 0.705, 0.01);
    EXPECT_NEAR(share(MelodyMove::Leap), 0.202, 0.01);
    EXPECT_NEAR(share(MelodyMove::Repeat), 0.093, 0.01);
}

// Whatever the lesson, key, chord type and octave reference: every note is one of the lesson's, at a
// playable offset of its spread, between E1 and C7; no move is wider than an octave; no pitch comes
// three times in a row; the first note is any degree of the lesson.
TEST(DrawMelody, StaysWithinTheLessonTheSpreadAndTheRange) {
    struct Case {
        int lesson;
        Mode mode;
        Key key;
        OctaveReference reference;
    };
    const Case cases[] = {
        {1, Mode::Major, Key::C, OctaveReference::C3},      {2, Mode::Minor, Key::Fs, OctaveReference::C4},
        {3, Mode::Dominant7, Key::B, OctaveReference::C4},  {4, Mode::Augmented, Key::Db, OctaveReference::C3},
        {5, Mode::Diminished, Key::E, OctaveReference::C3}, {6, Mode::Major, Key::C, OctaveReference::C3},
        {6, Mode::Minor, Key::B, OctaveReference::C4},
    };
    FixedSource source(7);
    const std::function<double()> random = std::ref(source);
    for (const Case& c : cases) {
        const MelodySetting s = lessonSetting(c.lesson, c.mode, c.key, c.reference);
        SCOPED_TRACE("lesson " + std::to_string(c.lesson) + " " + std::string(modeName(c.mode)) + " " +
                     std::string(keyName(c.key)));
        const auto pool = melodyNotePool(s);
        std::map<Degree, int> firsts;
        int doubles = 0;
        for (int i = 0; i < 2000; ++i) {
            const auto melody = drawMelody(5, s, nullptr, random);
            ASSERT_EQ(melody.size(), 5u);
            ++firsts[melody.front().degree];
            for (std::size_t j = 0; j < melody.size(); ++j) {
                const MelodyNote n = melody[j];
                const auto playable = playableOctaveOffsets(s.octaves, n.degree, s.key, s.mode, s.reference);
                EXPECT_THAT(playable, ::testing::Contains(n.octaveOffset)) << text(melody);
                EXPECT_FALSE(isDegreeExcluded(n.degree, s.mode)) << text(melody);
                EXPECT_GE(pitch(n, s), kLowestPlayedMidi) << text(melody);
                EXPECT_LE(pitch(n, s), kHighestPlayedMidi) << text(melody);
                if (j == 0) continue;
                EXPECT_LE(std::abs(pitch(n, s) - pitch(melody[j - 1], s)), kMelodyMaxLeapSemitones) << text(melody);
                if (pitch(n, s) == pitch(melody[j - 1], s)) ++doubles;
                if (j >= 2) {
                    EXPECT_FALSE(pitch(n, s) == pitch(melody[j - 1], s) && pitch(n, s) == pitch(melody[j - 2], s))
                        << "a third repeat: " << text(melody);
                }
            }
        }
        EXPECT_GT(doubles, 0);
        for (Degree d : lessonNoteSet(1 + static_cast<int>(c.mode), lessonById(c.lesson))) {
            EXPECT_GT(firsts[d], 0) << degreeName(d) << " never came first";
        }
    }
}

// Weak-note focus weighs every note: with Sol never right and every other degree always right, Sol
// weighs 3 and the others 1. The first note is Sol 3 times in 10 (3 of 3 + 7) instead of 1 in 8, and
// Sol comes more often at every later place too.
TEST(DrawMelody, WeakNoteFocusWeighsEveryNote) {
    DegreeTallies tallies;
    for (Degree d : kAllDegrees) tallies.add(Mode::Major, d, {10, d == D::Sol ? 0 : 10});
    const MelodySetting setting = lessonSetting(4);
    auto solShares = [&](const DegreeTallies* weights) {
        FixedSource source(99);
        const std::function<double()> random = std::ref(source);
        int firstSol = 0;
        int laterSol = 0;
        for (int i = 0; i < 10'000; ++i) {
            const auto melody = drawMelody(5, setting, weights, random);
            firstSol += melody.front().degree == D::Sol;
            for (std::size_t j = 1; j < melody.size(); ++j) laterSol += melody[j].degree == D::Sol;
        }
        return std::pair{firstSol / 10'000.0, laterSol / 40'000.0};
    };
    const auto [plainFirst, plainLater] = solShares(nullptr);
    const auto [weakFirst, weakLater] = solShares(&tallies);
    EXPECT_NEAR(plainFirst, 1.0 / 8, 0.01);
    EXPECT_NEAR(weakFirst, 0.3, 0.015);
    EXPECT_GT(weakLater, 1.8 * plainLater);
    EXPECT_LT(weakLater, 3 * plainLater);
    // Without any count every weight is 2: exactly the plain draw.
    DegreeTallies none;
    FixedSource a(5);
    FixedSource b(5);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(drawMelody(5, setting, &none, std::ref(a)), drawMelody(5, setting, nullptr, std::ref(b)));
    }
}

// ---- The tones

TEST(PlanMelody, NotesOf600MsEvery700Ms) {
    const std::vector<MelodyNote> notes{{D::Sol, 0}, {D::La, 0}, {D::Do, 1}};
    const auto tones = planMelody(notes, Key::D, Mode::Major, Instrument::Organ, OctaveReference::C3, 2.0);
    ASSERT_EQ(tones.size(), 3u);
    const double starts[] = {2.0, 2.7, 3.4};
    const int midis[] = {57, 59, 62};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE(i);
        const TonePlan expected = planTone(Instrument::Organ, midis[i], 0.6, kNotePeakGain, starts[i]);
        ASSERT_EQ(tones[i].partials.size(), expected.partials.size());
        EXPECT_DOUBLE_EQ(tones[i].partials[0].start, expected.partials[0].start);
        EXPECT_DOUBLE_EQ(tones[i].partials[0].stop, expected.partials[0].stop);
        EXPECT_DOUBLE_EQ(tones[i].partials[0].frequency, expected.partials[0].frequency);
        EXPECT_NEAR(tones[i].partials[0].stop - starts[i], 0.6 + kStopMargin, 1e-9);
    }
}

}  // namespace
}  // namespace pimlow

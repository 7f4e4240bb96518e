// The session engine's melodies: two to five notes after the reference sound, named place by place.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pimlow/session_engine.h"
#include "session/session_driver.h"

namespace pimlow {
namespace {

using test::Driver;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using D = Degree;

SessionInputs signedIn(std::optional<int> seconds = std::nullopt, std::optional<int> iterations = std::nullopt) {
    SessionInputs in;
    in.loggedIn = true;
    in.responseTimeSeconds = seconds;
    in.iterationsPerLevel = iterations;
    return in;
}

std::string threeNotes(const std::string& more = "") {
    return R"({"notesPerExercise":3)" + (more.empty() ? "" : "," + more) + "}";
}

// Lesson 1's melody Sol, Mi, upper Do: Sol of four degrees and offset 0; from Sol the candidates
// weigh Do 0.2, Mi 0.35, Sol 0.1, upper Do 0.35, so 0.35 falls on Mi; from Mi they weigh Do 0.35,
// Mi 0.1, Sol 0.35, upper Do 0.2, so 0.95 falls on the upper Do.
Driver& solMiHighDo(Driver& run) {
    return run.pick(2, 4).pick(0, 1).pick(3, 10).pick(9, 10);
}

// The row of slots as one line: each slot's state, the degree named and the degree asked, then the
// place that answers next.
std::string slots(const SessionView& v) {
    if (!v.melody) return "no melody";
    std::string out;
    for (const MelodySlot& s : v.melody->slots) {
        out += "[" + std::string(slotStateName(s.state)) + " " + (s.answer ? s.answer->label : "-") + "|" +
               (s.solution ? s.solution->label : "-") + "] ";
    }
    return out + (v.melody->place ? "place " + std::to_string(*v.melody->place) : "no place");
}

Mistakes mistakesAtTheEnd(Driver& run) {
    run.send(event::FinishPractice{});
    return std::get<effect::Complete>(run.all().back()).totals.mistakes;
}

// ---- Hearing it

// After any of the four reference sounds the notes come 700 ms apart, and nothing answers before
// the last of them has started.
TEST(Melody, TheNotesFollowEachReferenceSound700MsApart) {
    struct Case {
        const char* sound;
        std::vector<std::string> start;
        double leadIn;
    };
    const Case cases[] = {
        {"chord", {"chord C major guitar 1.5 C3", "start 2900"}, 1500},
        {"tonic", {"tonic C guitar 1.5 C3", "start 2900"}, 1500},
        {"none", {"start 1700"}, 300},
        {"cadence", {"cadence C major guitar 1.5 C3", "start 4100"}, 2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        Driver run(SessionInputs{}, threeNotes(R"("referenceSound":")" + std::string(c.sound) + "\""));
        solMiHighDo(run);
        EXPECT_EQ(run.send(event::StartPractice{}), c.start);
        EXPECT_THAT(run.advance(c.leadIn - 1), IsEmpty());
        EXPECT_THAT(run.advance(1), ElementsAre("tone Sol 0 C"));
        EXPECT_THAT(run.advance(699), IsEmpty());
        EXPECT_THAT(run.advance(1), ElementsAre("tone Mi 0 C"));
        run.advance(600);
        EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), IsEmpty());
        for (const NoteButton& b : run.view().noteButtons) EXPECT_FALSE(b.enabled) << b.number;
        EXPECT_EQ(slots(run.view()), "[empty -|-] [empty -|-] [empty -|-] no place");
        EXPECT_THAT(run.advance(100), ElementsAre("tone HighDo 0 C"));
        for (const NoteButton& b : run.view().noteButtons) EXPECT_EQ(b.enabled, b.active) << b.number;
        EXPECT_EQ(slots(run.view()), "[empty -|-] [empty -|-] [empty -|-] place 0");
        EXPECT_EQ(run.view().totalAttempts, 0);
    }
}

TEST(Melody, RePlayPlaysTheWholeMelodyAgain) {
    Driver run(SessionInputs{}, threeNotes(R"("referenceSound":"none")"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1700);
    run.send(event::SubmitAnswer{D::Sol});
    EXPECT_THAT(run.send(event::ReplayTarget{}), ElementsAre("tone Sol 0 C"));
    EXPECT_THAT(run.advance(1400), ElementsAre("tone Mi 0 C", "tone HighDo 0 C"));
    // The place reached stays.
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [empty -|-] [empty -|-] place 1");
}

// ---- Naming it

TEST(Melody, NamedRightPlaceByPlace) {
    Driver run(signedIn(), threeNotes(R"("referenceSound":"none")"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1700 + 1000);
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), IsEmpty());
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [empty -|-] [empty -|-] place 1");
    EXPECT_FALSE(run.view().incorrectMark || run.view().correctMark);
    run.send(event::KeyPressed{"e"});
    run.advance(200);
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [right Mi|Mi] [empty -|-] place 2");
    run.send(event::SubmitAnswer{D::Do});  // the upper Do, as either Do button answers it
    const SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_EQ(slots(v), "[right Sol|Sol] [right Mi|Mi] [right Do|Do] no place");
    EXPECT_TRUE(v.correctMark);
    EXPECT_EQ(v.exercisesCompleted, 1);
    EXPECT_EQ(v.totalAttempts, 3);
    EXPECT_EQ(v.solution, std::nullopt);
    EXPECT_EQ(v.interval, std::nullopt);
    // The staff draws the tonic and the melody, the line names each note's degree.
    ASSERT_TRUE(v.melody && v.melody->staff);
    EXPECT_EQ(v.melody->staff, (MelodyStaffView{Key::C,
                                                Mode::Major,
                                                48,
                                                "Do",
                                                {{D::Sol, "Sol", 55, "intervalPerfect5th"},
                                                 {D::Mi, "Mi", 52, "intervalMajor3rd"},
                                                 {D::HighDo, "Do", 60, "intervalOctave"}}}));
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Sol","correct":true,"timedOut":false,"attempts":3,)"
                            R"("responseTimeMs":1200,"octaves":"1","key":"C","mode":"major",)"
                            R"("notes":["Sol","Mi","HighDo"],"noteSuccesses":[true,true,true],"correctNotes":3})"));
}

// With retry on error a wrong note leaves its place open and plays its note again 500 ms later; the
// attempt counts, and the place is no longer right at its first attempt.
TEST(Melody, AWrongMiddleNoteIsRetried) {
    Driver run(signedIn(std::nullopt, 5), threeNotes(R"("referenceSound":"none","playbackScaleOnError":false)"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1700);
    run.send(event::SubmitAnswer{D::Sol});
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), IsEmpty());
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [wrong Sol|-] [empty -|-] place 1");
    EXPECT_TRUE(run.view().showRetryMessage);
    EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
    EXPECT_THAT(run.advance(500), ElementsAre("tone Mi 0 C"));
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [right Mi|Mi] [empty -|-] place 2");
    EXPECT_FALSE(run.view().showRetryMessage);
    run.send(event::SubmitAnswer{D::HighDo});
    const SessionView v = run.view();
    EXPECT_TRUE(v.correctMark);
    EXPECT_EQ(v.totalAttempts, 4);
    EXPECT_EQ(v.exercisesCompleted, 1);
    EXPECT_EQ(v.scoredCount, 1);
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Sol","correct":true,"timedOut":false,"attempts":4,)"
                            R"("responseTimeMs":500,"octaves":"1","key":"C","mode":"major",)"
                            R"("notes":["Sol","Mi","HighDo"],"noteSuccesses":[true,false,true],"correctNotes":2})"));
    EXPECT_THAT(mistakesAtTheEnd(run), IsEmpty());
}

// With the scale on error a wrong note is passed as missed, its degree shown, and the melody is
// heard again from that place; the next answer names the next place, and the melody is wrong.
TEST(Melody, AWrongNoteWithTheScalePlaysTheMelodyAgainFromIt) {
    Driver run(signedIn(std::nullopt, 5), threeNotes(R"("referenceSound":"none")"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1700);
    run.send(event::SubmitAnswer{D::Sol});
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Do}), ElementsAre("tone Mi 0 C"));
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [wrong Do|Mi] [empty -|-] place 2");
    EXPECT_FALSE(run.view().showRetryMessage);
    EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
    EXPECT_THAT(run.advance(700), ElementsAre("tone HighDo 0 C"));
    run.send(event::SubmitAnswer{D::Do});
    const SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_EQ(slots(v), "[right Sol|Sol] [wrong Do|Mi] [right Do|Do] no place");
    EXPECT_TRUE(v.incorrectMark);
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_EQ(v.scoredCount, 1);
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Sol","correct":false,"timedOut":false,"attempts":3,)"
                            R"("responseTimeMs":700,"octaves":"1","key":"C","mode":"major",)"
                            R"("notes":["Sol","Mi","HighDo"],"noteSuccesses":[true,false,true],"correctNotes":2})"));
    // "Play Interval": the tonic, then the melody.
    EXPECT_THAT(run.send(event::DemonstrateInterval{}), ElementsAre("note Do C major 0 guitar C3"));
    EXPECT_THAT(run.advance(2100), ElementsAre("tone Sol 0 C", "tone Mi 0 C", "tone HighDo 0 C"));
    EXPECT_EQ(mistakesAtTheEnd(run), (Mistakes{{D::Mi, 1}}));
}

// The time limit is the response time once per note, counted from the last note's start; every
// place not yet named right counts as missed.
TEST(Melody, TheTimeLimitCoversEveryNote) {
    Driver run(signedIn(5), threeNotes());
    solMiHighDo(run);
    run.send(event::StartPractice{});
    EXPECT_EQ(run.view().secondsLeft, 15);
    EXPECT_THAT(run.advance(1500 + 1400),
                ElementsAre("tone Sol 0 C", "tone Mi 0 C", "tone HighDo 0 C", "start 1000", "start 15000"));
    run.send(event::SubmitAnswer{D::Sol});
    run.advance(14999);
    EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
    run.advance(1);
    const SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_TRUE(v.timedOut);
    EXPECT_EQ(slots(v), "[right Sol|Sol] [empty -|Mi] [empty -|Do] no place");
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Sol","correct":false,"timedOut":true,"attempts":1,)"
                            R"("responseTimeMs":15000,"octaves":"1","key":"C","mode":"major",)"
                            R"("notes":["Sol","Mi","HighDo"],"noteSuccesses":[true,false,false],"correctNotes":1})"));
    EXPECT_EQ(mistakesAtTheEnd(run), (Mistakes{{D::Mi, 1}, {D::HighDo, 1}}));
}

TEST(Melody, ARevealShowsEveryPlaceAndCountsNothing) {
    Driver run(signedIn(5, 3), threeNotes());
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(2900);
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::RevealAnswer{});
    const SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_EQ(slots(v), "[right Sol|Sol] [empty -|Mi] [empty -|Do] no place");
    ASSERT_TRUE(v.melody && v.melody->staff);
    EXPECT_EQ(v.melody->staff->notes.size(), 3u);
    EXPECT_EQ(v.scoredCount, 0);
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_THAT(run.posts(), IsEmpty());
}

// A sung note answers the next place, as a click does; the microphone is deaf while the melody
// plays (each note 600 ms and the 50 ms stop margin, then 150 ms), a keyboard is not.
TEST(Melody, SungAndPlayedNotesAnswerPlaceByPlace) {
    Driver run(SessionInputs{}, threeNotes(R"("referenceSound":"none")"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1000);
    run.send(event::HeardPitch{67});
    run.advance(1700 + 800 - 1000);  // the last note started at 1.7 s and is heard until 2.5 s
    run.send(event::HeardPitch{67});
    EXPECT_EQ(run.view().totalAttempts, 0);
    run.advance(1);
    run.send(event::HeardPitch{55});                // Sol, an octave below
    run.send(event::MidiMessage{{0x90, 76, 100}});  // Mi, an octave above
    EXPECT_EQ(slots(run.view()), "[right Sol|Sol] [right Mi|Mi] [empty -|-] place 2");
    run.send(event::HeardPitch{60});
    EXPECT_TRUE(run.view().correctMark);
    EXPECT_EQ(run.view().totalAttempts, 3);
}

// Lessons 5 and 6 spread a melody over octaves: the staff's tonic is the Do of the octave the melody
// starts in, and each note stands where it sounded.
TEST(Melody, TheStaffStartsAtTheTonicOfTheMelodysFirstOctave) {
    Driver run(SessionInputs{}, R"({"notesPerExercise":2,"referenceSound":"none"})", R"({"level":1,"lesson":5})");
    run.pick(4, 8).pick(2, 3).pick(0, 50);  // Sol at offset +1, then the lowest note within an octave
    run.send(event::StartPractice{});
    run.send(event::RevealAnswer{});
    const SessionView v = run.view();
    ASSERT_TRUE(v.melody && v.melody->staff);
    EXPECT_EQ(v.melody->staff->tonicMidi, 60);
    ASSERT_EQ(v.melody->staff->notes.size(), 2u);
    EXPECT_EQ(v.melody->staff->notes[0].midi, 67);
    EXPECT_EQ(v.melody->staff->notes[1].midi, 55);
}

// Weak-note focus learns from every note of a melody: after Sol right, Mi missed and the upper Do
// right, the weights are Do 2 (unknown), Mi 3, Sol 1, upper Do 1. The next single note, never the
// melody's last, is drawn among Do 2, Mi 3, Sol 1: the draw 0.75 (4.5 of 6) falls on Mi, where the
// plain draw, or one that counted the melody as a miss of its first note alone, takes Sol.
TEST(Melody, WeakNoteFocusLearnsFromEveryNoteOfAMelody) {
    Driver run(SessionInputs{}, threeNotes(R"("referenceSound":"none","focusOnWeakNotes":true)"));
    solMiHighDo(run);
    run.send(event::StartPractice{});
    run.advance(1700);
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::SubmitAnswer{D::Re});  // Mi missed, with the scale
    run.send(event::SubmitAnswer{D::Do});
    ASSERT_EQ(run.view().state, RunState::Finished);
    TrainingParametersChange single;
    single.notesPerExercise = 1;
    run.send(event::ChangeTrainingParameters{single});
    run.pick(7, 10).pick(0, 1);
    run.send(event::NewExercise{});
    EXPECT_THAT(run.advance(300), ElementsAre("note Mi C major 0 guitar C3"));
}

// With "Resolve to Do" a right melody walks from its last note to the nearer Do.
TEST(Melody, ARightMelodyResolvesFromItsLastNote) {
    Driver run(SessionInputs{}, threeNotes(R"("referenceSound":"none","resolveToDo":true)"));
    run.pick(2, 4).pick(0, 1).pick(3, 10).pick(6, 10);  // Sol, Mi, then a step back up to Sol
    run.send(event::StartPractice{});
    run.advance(1700);
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), ElementsAre("note Sol C major 0 guitar C3"));
    EXPECT_THAT(run.advance(900), ElementsAre("note La C major 0 guitar C3", "note Si C major 0 guitar C3",
                                              "note HighDo C major 0 guitar C3"));
}

// ---- The key, the parameter, and one note as it always was

// A random key is drawn first, once per melody: every note of it sounds in that key.
TEST(Melody, ARandomKeyIsOneKeyPerMelody) {
    Driver run(signedIn(), threeNotes(R"("randomKey":true,"referenceSound":"tonic","instrument":"piano")"));
    run.pick(9, 12);  // A
    solMiHighDo(run);
    EXPECT_THAT(run.send(event::StartPractice{}), ElementsAre("tonic A piano 1.5 C3", "start 2900"));
    EXPECT_THAT(run.advance(2900), ElementsAre("tone Sol 0 A", "tone Mi 0 A", "tone HighDo 0 A"));
    EXPECT_EQ(run.view().keyLabel, "La");
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::SubmitAnswer{D::Mi});
    run.send(event::SubmitAnswer{D::Do});
    EXPECT_EQ(nlohmann::json::parse(run.posts().at(0))["key"], "A");
    EXPECT_EQ(run.view().melody->staff->key, Key::A);
    EXPECT_EQ(run.view().melody->staff->tonicMidi, 57);
    run.pick(0, 11);  // of the eleven others, C
    solMiHighDo(run);
    EXPECT_THAT(run.send(event::NewExercise{}), ElementsAre("tonic C piano 1.5 C3", "start 2900"));
}

TEST(Melody, NotesPerExerciseIsChosenInTheDialogFromTheNextExercise) {
    Driver run(SessionInputs{}, R"({"referenceSound":"none"})");
    run.target(2, 4);
    run.send(event::StartPractice{});
    auto parsed = parseEvent(
        nlohmann::json::parse(R"({"type":"onChangeTrainingParameters","parameters":{"notesPerExercise":3}})"));
    ASSERT_TRUE(std::holds_alternative<Event>(parsed));
    EXPECT_THAT(run.send(std::get<Event>(parsed)),
                ElementsAre(R"(store ear-training-parameters {"key":"C","instrument":"guitar","chordVolume":1.5,)"
                            R"("referenceSound":"none","octaveReference":"C3","playbackScaleOnError":true,)"
                            R"("mode":"major","octaves":1,"resolveToDo":false,"focusOnWeakNotes":false,)"
                            R"("randomKey":false,"notesPerExercise":3})"));
    EXPECT_EQ(run.view().trainingParameters.notesPerExercise, 3);
    // The exercise under way stays a single note.
    EXPECT_EQ(run.view().melody, std::nullopt);
    EXPECT_THAT(run.advance(300), ElementsAre("note Sol C major 0 guitar C3"));
    run.send(event::SubmitAnswer{D::Sol});
    run.pick(1, 4).pick(0, 1).pick(0, 10).pick(3, 10);  // Mi, Do, Mi
    run.send(event::NewExercise{});
    EXPECT_THAT(run.advance(1700), ElementsAre("tone Mi 0 C", "tone Do 0 C", "tone Mi 0 C"));
    // Outside 1 to 5 the dialog's value is refused, and one given to the engine otherwise is ignored.
    for (int notes : {0, 6}) {
        auto refused = parseEvent(
            nlohmann::json{{"type", "onChangeTrainingParameters"}, {"parameters", {{"notesPerExercise", notes}}}});
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        EXPECT_EQ(std::get<std::string>(refused), "notesPerExercise must be an integer from 1 to 5");
        TrainingParametersChange change;
        change.notesPerExercise = notes;
        run.send(event::ChangeTrainingParameters{change});
        EXPECT_EQ(run.view().trainingParameters.notesPerExercise, 3);
    }
}

// One note per exercise is the exercise it always was: the same draws give the same effects and the
// same views, field for field, with the parameter stored or not, and no melody on the wire.
TEST(Melody, OneNoteIsTheExerciseItAlwaysWas) {
    const std::string base = R"("referenceSound":"cadence","playbackScaleOnError":false,"resolveToDo":true)";
    Driver plain(signedIn(10, 3), "{" + base + "}");
    Driver one(signedIn(10, 3), "{" + base + R"(,"notesPerExercise":1})");
    const std::vector<Event> script{
        event::Created{},      event::StartPractice{},     event::SubmitAnswer{D::Mi}, event::SubmitAnswer{D::Sol},
        event::ReplayTarget{}, event::SubmitAnswer{D::Mi}, event::NewExercise{},       event::RevealAnswer{},
        event::NewExercise{}};
    for (const Event& e : script) {
        for (Driver* run : {&plain, &one}) run->target(1, 4);
        EXPECT_EQ(one.send(e), plain.send(e));
        EXPECT_EQ(one.advance(1500), plain.advance(1500));
        EXPECT_EQ(one.view(), plain.view());
        EXPECT_EQ(one.view().melody, std::nullopt);
        WireJson wire = one.view();
        EXPECT_FALSE(wire.contains("melody"));
        EXPECT_FALSE(wire["trainingParameters"].contains("notesPerExercise"));
    }
    EXPECT_EQ(one.posts(), plain.posts());
    EXPECT_FALSE(one.posts().empty());
    for (const std::string& post : one.posts()) EXPECT_FALSE(nlohmann::json::parse(post).contains("notes"));
}

}  // namespace
}  // namespace pimlow

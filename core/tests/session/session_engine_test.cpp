#include "pimlow/session_engine.h"

#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pimlow/held_note_listener.h"
#include "session/session_driver.h"
#include "test_signals.h"

namespace pimlow {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using D = Degree;
using test::Driver;
using test::show;

SessionInputs signedIn(std::optional<int> iterations = std::nullopt, std::optional<int> seconds = std::nullopt) {
    SessionInputs in;
    in.loggedIn = true;
    in.iterationsPerLevel = iterations;
    in.responseTimeSeconds = seconds;
    return in;
}

const std::string kRetry = R"({"playbackScaleOnError":false})";
const std::string kPianoNoReference = R"({"instrument":"piano","referenceSound":"none"})";

std::vector<int> activeButtons(const SessionView& v) {
    std::vector<int> out;
    for (const NoteButton& b : v.noteButtons) {
        if (b.active) out.push_back(b.number);
    }
    return out;
}

std::string shortcutLine(const SessionView& v) {
    std::string out;
    for (const Shortcut& s : v.shortcuts) out += std::string(out.empty() ? "" : ", ") + s.letter + " for " + s.label;
    return out;
}

// ---- Start and the lead-in

TEST(SessionEngine, ReadyScreenBeforeStart) {
    Driver run(SessionInputs{});
    EXPECT_THAT(run.send(event::Created{}), IsEmpty());
    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Ready);
    EXPECT_EQ(v.level, 1);
    EXPECT_EQ(v.lesson, 1);
    EXPECT_EQ(v.keyLabel, "Do");
    EXPECT_THAT(activeButtons(v), IsEmpty());
    for (const NoteButton& b : v.noteButtons) EXPECT_FALSE(b.enabled) << b.number;
    EXPECT_EQ(v.noteButtons[7].note, D::Do);
    EXPECT_EQ(v.noteButtons[7].degree, D::HighDo);
    EXPECT_EQ(v.noteButtons[7].label, "Do");
    EXPECT_EQ(shortcutLine(v), "C for Do, E for Mi, G for Sol, C for Do");
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_EQ(v.totalAttempts, 0);
    EXPECT_FALSE(v.showStatusRow);
}

// The interface hands the nomenclature over as text; one that names none shows solfège throughout,
// the buttons as well as the key.
TEST(SessionEngine, ANomenclatureTextThatNamesNoneShowsSolfegeThroughout) {
    auto inputs = parseSessionInputs(nlohmann::json{{"noteNomenclature", "solfege"}});
    ASSERT_TRUE(std::holds_alternative<SessionInputs>(inputs));
    Driver run(std::get<SessionInputs>(inputs), R"({"key":"D"})", R"({"level":2,"lesson":4})");
    const SessionView v = run.view();
    EXPECT_EQ(v.noteNomenclature, Nomenclature::Latin);
    EXPECT_EQ(v.keyLabel, "Re");
    std::vector<std::string> labels;
    for (const NoteButton& b : v.noteButtons) labels.push_back(b.label);
    EXPECT_THAT(labels, ElementsAre("Do", "Re", "Mi\u266D", "Fa", "Sol", "La\u266D", "Si\u266D", "Do"));
}

TEST(SessionEngine, SignedInScreenFetchesTheMasteredLessonsWhenCreated) {
    Driver run(signedIn());
    EXPECT_THAT(run.send(event::Created{}), ElementsAre("fetch"));
    nlohmann::json summary = nlohmann::json::parse(
        R"({"summaryByLesson":[{"mode":"minor","lesson":6,"mastered":true},{"mode":"major","lesson":2,"mastered":false}]})");
    run.send(event::ResultsArrived{readResultsSummary(summary)});
    EXPECT_EQ(run.view().masteredLessons, (MasteredLessons{"2-6"}));
    run.send(event::ResultsFailed{});
    EXPECT_EQ(run.view().masteredLessons, (MasteredLessons{"2-6"}));
}

TEST(SessionEngine, LeadInFollowsTheReferenceSound) {
    struct Case {
        std::string parameters;
        std::vector<std::string> start;
        double leadIn;
    };
    const Case cases[] = {
        {"{}", {"chord C major guitar 1.5 C3", "start 1500"}, 1500},
        {R"({"referenceSound":"tonic","key":"A","chordVolume":2,"octaveReference":"C4"})",
         {"tonic A guitar 2 C4", "start 1500"},
         1500},
        {R"({"referenceSound":"none"})", {"start 300"}, 300},
        // Four chords 600 ms apart, then the note 900 ms after the last.
        {R"({"referenceSound":"cadence","key":"Bb","chordVolume":0.5})",
         {"cadence Bb major guitar 0.5 C3", "start 2700"},
         2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        Driver run(SessionInputs{}, c.parameters);
        run.target(2, 4);  // Sol
        EXPECT_EQ(run.send(event::StartPractice{}), c.start);
        EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
        EXPECT_THAT(activeButtons(run.view()), ElementsAre(1, 3, 5, 8));
        EXPECT_THAT(run.advance(c.leadIn - 1), IsEmpty());
        auto sounded = run.advance(1);
        ASSERT_EQ(sounded.size(), 1u);
        EXPECT_EQ(sounded[0].substr(0, 9), "note Sol ");
    }
}

// ---- Judging

TEST(SessionEngine, BothTonicButtonsAnswerDoAndDoIsRightForEitherTonic) {
    struct Case {
        int targetIndex;  // among Do, Mi, Sol, HighDo
        Event answer;
    };
    const Case cases[] = {
        {3, event::SubmitAnswer{D::Do}},  // HighDo, button 1 or 8
        {3, event::KeyPressed{"C"}},      // HighDo, key C
        {0, event::SubmitAnswer{D::Do}},  // Do
        {0, event::KeyPressed{"c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetIndex);
        Driver run(signedIn(), kPianoNoReference);
        run.target(c.targetIndex, 4);
        run.send(event::StartPractice{});
        run.advance(300);
        run.advance(1234);
        run.send(c.answer);
        SessionView v = run.view();
        EXPECT_EQ(v.state, RunState::Finished);
        EXPECT_TRUE(v.correctMark);
        EXPECT_EQ(v.exercisesCompleted, 1);
        const char* note = c.targetIndex == 3 ? "HighDo" : "Do";
        EXPECT_THAT(run.posts(), ElementsAre(std::string(R"({"level":1,"lesson":1,"note":")") + note +
                                             R"(","correct":true,"timedOut":false,"attempts":1,)"
                                             R"("responseTimeMs":1234,"octaves":"1","key":"C","mode":"major"})"));
        ASSERT_TRUE(v.interval);
        EXPECT_EQ(v.interval->refMidi, 48);
        EXPECT_EQ(v.interval->targetMidi, c.targetIndex == 3 ? 60 : 48);
    }
}

// A wall clock set back, or a screen left open for hours, must not make the server refuse the result.
TEST(SessionEngine, ResponseTimeStaysWithinWhatTheServerAccepts) {
    const std::pair<double, std::string> cases[] = {{-5000, "0"}, {5'000'000, "3600000"}};
    for (const auto& [clockMove, expected] : cases) {
        SCOPED_TRACE(clockMove);
        Driver run(signedIn(), kPianoNoReference);
        run.target(0, 4);
        run.send(event::StartPractice{});
        run.advance(300);
        run.advance(clockMove);
        run.send(event::SubmitAnswer{D::Do});
        EXPECT_THAT(run.posts(), ElementsAre(R"({"level":1,"lesson":1,"note":"Do","correct":true,"timedOut":false,)"
                                             R"("attempts":1,"responseTimeMs":)" +
                                             expected + R"(,"octaves":"1","key":"C","mode":"major"})"));
    }
}

TEST(SessionEngine, RetryOnErrorCountsEveryAnswerButRecordsOnce) {
    Driver run(signedIn(10, 30), kRetry);
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    run.advance(1500);
    EXPECT_EQ(run.view().secondsLeft, 30);

    EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), IsEmpty());
    EXPECT_TRUE(run.view().showRetryMessage);
    EXPECT_EQ(run.advance(500), (std::vector<std::string>{"note Mi C major 0 guitar C3"}));
    run.send(event::SubmitAnswer{D::Do});
    run.advance(1500);
    EXPECT_EQ(run.view().secondsLeft, 28);  // the clock runs across retries
    run.send(event::SubmitAnswer{D::Mi});

    SessionView v = run.view();
    EXPECT_EQ(v.totalAttempts, 3);
    EXPECT_EQ(v.exercisesCompleted, 1);
    EXPECT_EQ(v.scoredCount, 1);
    EXPECT_FALSE(v.incorrectMark);
    EXPECT_TRUE(v.correctMark);
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Mi","correct":true,"timedOut":false,)"
                            R"("attempts":3,"responseTimeMs":2000,"octaves":"1","key":"C","mode":"major"})"));
    run.target(0, 3);
    run.send(event::NewExercise{});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::RevealAnswer{});
    run.send(event::FinishPractice{});
    auto* done = std::get_if<effect::Complete>(&run.all().back());
    ASSERT_NE(done, nullptr);
    EXPECT_THAT(done->totals.mistakes, IsEmpty());
}

TEST(SessionEngine, ScaleOnErrorPlaysTheScaleUpToTheTarget) {
    struct Case {
        int level;
        int lesson;
        int targetIndex;
        int count;
        Degree target;
        std::vector<Degree> scale;
    };
    const Case cases[] = {
        {1, 1, 2, 4, D::Sol, {D::Do, D::Re, D::Mi, D::Fa, D::Sol}},
        {5, 4, 6, 7, D::HighDo, {D::Do, D::Re, D::Mi, D::Sol, D::La, D::Si, D::HighDo}},
        {5, 4, 0, 7, D::Do, {D::Do}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(degreeName(c.target));
        const Mode mode = modeForLevel(c.level);
        Driver run(signedIn(), std::nullopt, saveCurriculumPosition({c.level, c.lesson}));
        run.target(c.targetIndex, c.count);
        run.send(event::StartPractice{});
        run.advance(1500);
        auto note = [&](Degree d) {
            return "note " + std::string(degreeName(d)) + " C " + std::string(modeName(mode)) + " 0 guitar C3";
        };
        const Degree wrong = c.target == D::Mi ? D::Re : D::Mi;
        const std::size_t answered = run.all().size();
        auto effects = run.send(event::SubmitAnswer{wrong});
        std::vector<std::string> expected{show(run.all().at(answered)), note(c.scale[0])};
        for (std::size_t i = 1; i < c.scale.size(); ++i) expected.push_back("start " + std::to_string(i * 450));
        EXPECT_EQ(effects, expected);
        auto result = nlohmann::json::parse(run.posts().at(0));
        EXPECT_EQ(result["attempts"], 1);
        EXPECT_EQ(result["correct"], false);
        EXPECT_EQ(result["note"], degreeName(c.target));

        for (std::size_t i = 1; i <= c.scale.size(); ++i) {
            EXPECT_EQ(run.view().scaleRunStarted.size(), i);
            if (i < c.scale.size()) {
                EXPECT_THAT(run.advance(450), ElementsAre(note(c.scale[i])));
            }
        }
        SessionView v = run.view();
        EXPECT_TRUE(v.showScaleBlock);
        EXPECT_EQ(v.scaleRunStarted.back().degree, c.scale.back());
        EXPECT_EQ(v.exercisesCompleted, 0);
        EXPECT_EQ(v.totalAttempts, 1);
        run.send(event::FinishPractice{});
        auto* done = std::get_if<effect::Complete>(&run.all().back());
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->totals.mistakes, (Mistakes{{c.target, 1}}));
    }
}

// ---- Response time

TEST(SessionEngine, TimeOutRecordsAMissAndTheCountdownStartsWithTheNote) {
    Driver run(signedIn(std::nullopt, 10));
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    EXPECT_EQ(run.view().secondsLeft, 10);
    run.advance(1499);
    EXPECT_EQ(run.view().secondsLeft, 10);
    EXPECT_THAT(run.advance(1), ElementsAre("note Mi C major 0 guitar C3", "start 1000", "start 10000"));
    run.advance(3000);
    EXPECT_EQ(run.view().secondsLeft, 7);
    EXPECT_TRUE(run.view().showStatusRow);

    run.advance(7000);
    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_EQ(v.secondsLeft, std::nullopt);
    EXPECT_FALSE(v.incorrectMark);
    EXPECT_FALSE(v.correctMark);
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_EQ(v.totalAttempts, 0);
    EXPECT_THAT(run.posts(),
                ElementsAre(R"({"level":1,"lesson":1,"note":"Mi","correct":false,"timedOut":true,)"
                            R"("attempts":0,"responseTimeMs":10000,"octaves":"1","key":"C","mode":"major"})"));
    EXPECT_EQ(run.pendingTimers(), 0u);
    run.send(event::FinishPractice{});
    EXPECT_EQ(std::get<effect::Complete>(run.all().back()).totals.mistakes, (Mistakes{{D::Mi, 1}}));
}

TEST(SessionEngine, TimeOutAfterAWrongRetryClearsTheIncorrectMark) {
    Driver run(signedIn(std::nullopt, 5), kRetry);
    run.target(2, 4);  // Sol
    run.send(event::StartPractice{});
    run.advance(2000);
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_TRUE(run.view().showRetryMessage);
    run.advance(5000);
    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    EXPECT_FALSE(v.incorrectMark);
    EXPECT_FALSE(v.showRetryMessage);
    EXPECT_FALSE(v.showScaleBlock);
    EXPECT_EQ(v.totalAttempts, 1);
    auto result = nlohmann::json::parse(run.posts().at(0));
    EXPECT_EQ(result["timedOut"], true);
    EXPECT_EQ(result["attempts"], 1);
}

// Nothing answers a note nobody has heard yet: a click, a letter, a sung note or a keyboard's key
// during the reference sound counts no attempt, and the note buttons wait, disabled, for the note.
TEST(SessionEngine, NothingAnswersBeforeTheTargetHasSounded) {
    struct Case {
        const char* name;
        Event answer;
    };
    const Case cases[] = {
        {"a note button", event::SubmitAnswer{D::Mi}},
        {"its letter", event::KeyPressed{"e"}},
        {"a keyboard's key", event::MidiMessage{{0x90, 64, 100}}},
        {"a sung note", event::HeardPitch{64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver run(signedIn(std::nullopt, 10));
        run.target(1, 4);  // Mi
        run.send(event::StartPractice{});
        EXPECT_THAT(activeButtons(run.view()), ElementsAre(1, 3, 5, 8));
        for (const NoteButton& b : run.view().noteButtons) EXPECT_FALSE(b.enabled) << b.number;
        run.advance(800);  // in the chord
        EXPECT_THAT(run.send(c.answer), IsEmpty());
        run.advance(699);
        EXPECT_THAT(run.send(c.answer), IsEmpty());
        SessionView v = run.view();
        EXPECT_EQ(v.state, RunState::AwaitingAnswer);
        EXPECT_EQ(v.totalAttempts, 0);
        EXPECT_FALSE(v.incorrectMark || v.correctMark);
        EXPECT_THAT(run.posts(), IsEmpty());
        // The note starts at 1.5 s: from then on the same answer counts, with its response time.
        EXPECT_THAT(run.advance(1), ElementsAre("note Mi C major 0 guitar C3", "start 1000", "start 10000"));
        for (const NoteButton& b : run.view().noteButtons) EXPECT_EQ(b.enabled, b.active) << b.number;
        run.advance(2000);
        run.send(c.answer);
        EXPECT_TRUE(run.view().correctMark);
        ASSERT_EQ(run.posts().size(), 1u);
        EXPECT_TRUE(nlohmann::json::parse(run.posts().at(0)).contains("responseTimeMs"));
    }
}

// "Answer" still reveals before the note; the note sounds at its time and starts no countdown.
TEST(SessionEngine, RevealBeforeTheNoteSoundsStartsNoCountdown) {
    Driver run(signedIn(std::nullopt, 10));
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    run.advance(800);
    run.send(event::RevealAnswer{});
    EXPECT_EQ(run.view().state, RunState::Finished);
    EXPECT_THAT(run.advance(700), ElementsAre("note Mi C major 0 guitar C3"));
    EXPECT_EQ(run.pendingTimers(), 0u);
    EXPECT_EQ(run.view().secondsLeft, std::nullopt);
    EXPECT_THAT(run.posts(), IsEmpty());
}

// ---- What counts

TEST(SessionEngine, RevealCountsNothing) {
    Driver run(signedIn(3, 10));
    run.target(1, 4);
    run.send(event::StartPractice{});
    run.advance(1500);
    EXPECT_THAT(run.send(event::RevealAnswer{}), ElementsAre("cancel", "cancel"));
    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Finished);
    ASSERT_TRUE(v.interval);
    EXPECT_EQ(v.interval->nameKey, "intervalMajor3rd");
    run.target(0, 3);
    run.send(event::NewExercise{});
    v = run.view();
    EXPECT_EQ(v.state, RunState::AwaitingAnswer);
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_EQ(v.totalAttempts, 0);
    EXPECT_EQ(v.scoredCount, 0);
    EXPECT_THAT(run.posts(), IsEmpty());
}

TEST(SessionEngine, ScoredSessionCompletesOnItsThirdFinishedExercise) {
    Driver run(signedIn(3, 5), kRetry);
    run.send(event::Created{});
    // 1: correct after a retry
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_EQ(run.view().scoredCount, 1);
    // revealed: does not count
    run.target(0, 3);
    run.send(event::NewExercise{});
    run.send(event::RevealAnswer{});
    EXPECT_EQ(run.view().scoredCount, 1);
    // 2: timed out
    run.target(0, 3);
    run.send(event::NewExercise{});
    run.advance(6500);
    EXPECT_EQ(run.view().scoredCount, 2);
    // 3: wrong with scale on error
    TrainingParametersChange scaleOnError;
    scaleOnError.playbackScaleOnError = true;
    run.send(event::ChangeTrainingParameters{scaleOnError});
    run.target(0, 3);
    run.send(event::NewExercise{});
    run.advance(1500);
    auto effects = run.send(event::SubmitAnswer{D::HighDo});
    EXPECT_THAT(effects, ::testing::Contains("fetch"));

    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::SessionComplete);
    EXPECT_EQ(v.sessionSummary, (SessionSummaryView{3, 1, 1, 1, 3}));
    EXPECT_FALSE(v.showStatusRow);
    EXPECT_EQ(run.posts().size(), 3u);
    // Nothing but "See Results" acts now.
    EXPECT_THAT(run.send(event::NewExercise{}), IsEmpty());
    EXPECT_THAT(run.send(event::SelectLesson{1, 2}), IsEmpty());
    run.send(event::ResultsArrived{readResultsSummary(
        nlohmann::json::parse(R"({"summaryByLesson":[{"mode":"major","lesson":1,"mastered":true}]})"))});
    EXPECT_EQ(run.view().masteredLessons, (MasteredLessons{"1-1"}));
    run.send(event::FinishPractice{});
    EXPECT_TRUE(std::holds_alternative<effect::Complete>(run.all().back()));
}

TEST(SessionEngine, SignedOutSendsNothingAndHasNoSessionOrTimeLimit) {
    SessionInputs in;
    in.iterationsPerLevel = 1;  // ignored while signed out
    in.responseTimeSeconds = 3;
    Driver run(in);
    EXPECT_THAT(run.send(event::Created{}), IsEmpty());
    for (int i = 0; i < 3; ++i) {
        run.target(0, i == 0 ? 4 : 3);
        run.send(i == 0 ? Event{event::StartPractice{}} : Event{event::NewExercise{}});
        for (const std::string& text : run.advance(60000)) EXPECT_EQ(text.substr(0, 5), "note ");
        EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
        EXPECT_FALSE(run.view().showStatusRow);
        EXPECT_EQ(run.view().secondsLeft, std::nullopt);
        run.send(event::SubmitAnswer{D::Re});  // wrong
    }
    EXPECT_EQ(run.view().state, RunState::Finished);
    for (const Effect& e : run.all()) {
        EXPECT_FALSE(std::holds_alternative<effect::PostResult>(e) || std::holds_alternative<effect::FetchResults>(e))
            << show(e);
    }
}

// ---- Targets and octaves

TEST(SessionEngine, NoTargetComesTwiceInARowUnlessItIsTheOnlyOne) {
    Driver run(SessionInputs{});
    run.target(0, 4);
    run.send(event::StartPractice{});
    for (int i = 0; i < 6; ++i) {
        run.send(event::RevealAnswer{});
        run.target(0, 3);  // always the first remaining candidate
        run.send(event::NewExercise{});
    }
    std::vector<std::string> notes;
    for (const std::string& text : run.advance(1500 * 7)) notes.push_back(text.substr(5, 3));
    // Timers of replaced exercises still sound their notes.
    EXPECT_THAT(notes, ElementsAre("Do ", "Mi ", "Do ", "Mi ", "Do ", "Mi ", "Do "));
}

TEST(SessionEngine, PracticePoolOfOneDegreeAsksItEveryTime) {
    SessionInputs in;
    in.practiceNotePool = {D::La};
    Driver run(in);
    SessionView v = run.view();
    EXPECT_TRUE(v.isPracticeSession);
    ASSERT_EQ(v.practiceBanner.size(), 1u);
    EXPECT_EQ(v.practiceBanner[0].label, "La");
    EXPECT_EQ(shortcutLine(v), "A for La");
    run.target(0, 1);
    run.send(event::StartPractice{});
    EXPECT_THAT(activeButtons(run.view()), ElementsAre(6));
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(run.advance(1500), ElementsAre("note La C major 0 guitar C3"));
        run.send(event::KeyPressed{"a"});
        EXPECT_TRUE(run.view().correctMark);
        run.target(0, 1);
        run.send(event::NewExercise{});
    }
    EXPECT_EQ(run.view().exercisesCompleted, 3);
}

TEST(SessionEngine, PracticePoolOfOnlyExcludedDegreesHasNoTarget) {
    SessionInputs in;
    in.practiceNotePool = {D::Fa};
    Driver run(in, std::nullopt, R"({"level":5,"lesson":2})");
    run.target(0, 1);
    EXPECT_THAT(run.send(event::StartPractice{}), ElementsAre("chord C augmented guitar 1.5 C3"));
    EXPECT_THAT(activeButtons(run.view()), IsEmpty());
    EXPECT_THAT(run.advance(1500), IsEmpty());
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Fa}), IsEmpty());
    EXPECT_EQ(run.view().totalAttempts, 0);
    run.send(event::RevealAnswer{});
    EXPECT_EQ(run.view().state, RunState::Finished);
    EXPECT_EQ(run.view().interval, std::nullopt);
    EXPECT_THAT(run.send(event::SelectLesson{5, 2}),
                ElementsAre(R"(store ear-training-level-lesson {"level":5,"lesson":2})", "clear pool"));
    EXPECT_FALSE(run.view().isPracticeSession);
    EXPECT_EQ(shortcutLine(run.view()), "C for Do, E for Mi, G for Sol, C for Do");
}

// In C with the octave reference C3 the tonic C1 of offset -2 would be below E1: Re and Mi take the
// five offsets from -1 to +3.
TEST(SessionEngine, LessonSixSpreadsTheTargetOverTheOctavesInRangeButNotTheReference) {
    Driver run(SessionInputs{}, R"({"playbackScaleOnError":true})", R"({"level":1,"lesson":6})");
    const int offsets[] = {-1, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(offsets[i]);
        run.pick(1, i == 0 ? 8 : 7).pick(i, 5);  // Re, or Mi after Re
        auto started = run.send(i == 0 ? Event{event::StartPractice{}} : Event{event::NewExercise{}});
        EXPECT_EQ(started.front(), "chord C major guitar 1.5 C3");
        const std::string degree = i == 0 ? "Re" : (i % 2 == 1 ? "Mi" : "Re");
        const std::string note = "note " + degree + " C major " + std::to_string(offsets[i]) + " guitar C3";
        EXPECT_THAT(run.advance(1500), ElementsAre(note));
        EXPECT_THAT(run.send(event::ReplayTarget{}), ElementsAre(note));
        const std::size_t answered = run.all().size();
        run.send(event::SubmitAnswer{D::Si});
        EXPECT_EQ(show(run.all().at(answered)), "note Do C major " + std::to_string(offsets[i]) + " guitar C3");
        run.advance(2000);
        EXPECT_THAT(run.send(event::DemonstrateInterval{}),
                    ElementsAre("note Do C major " + std::to_string(offsets[i]) + " guitar C3"));
        EXPECT_THAT(run.advance(1600),
                    ElementsAre(note, "note Do C major " + std::to_string(offsets[i]) + " guitar C3", note));
    }
}

// Whatever lesson 6 draws, every note it plays is between E1 and C7: the target, its replay, the
// scale run, the interval and the walk to Do.
TEST(SessionEngine, LessonSixPlaysNoNoteBelowE1OrAboveC7) {
    const int draws = 40;
    for (const char* parameters : {R"({"key":"C","octaveReference":"C3","resolveToDo":true})",
                                   R"({"key":"B","octaveReference":"C4","resolveToDo":true})",
                                   R"({"key":"E","octaveReference":"C3","randomKey":true})"}) {
        SCOPED_TRACE(parameters);
        Driver run(SessionInputs{}, parameters, R"({"level":1,"lesson":6})");
        const bool randomKey = std::string(parameters).find("randomKey") != std::string::npos;
        for (int i = 0; i < draws; ++i) {
            run.pick(i % 7, 8).pick(i, draws);
            if (randomKey) run.pick(i % 11, 11);
            run.send(i == 0 ? Event{event::StartPractice{}} : Event{event::NewExercise{}});
            run.advance(1500);
            run.send(event::ReplayTarget{});
            // Wrong (a scale run from Do) on even draws, right (a walk to Do) on odd ones.
            const NoteButton wrong = run.view().noteButtons[i % 2 == 0 ? 1 : 0];
            run.send(event::SubmitAnswer{i % 2 == 0 ? wrong.note : D::Do});
            if (!run.view().correctMark) {
                for (const NoteButton& b : run.view().noteButtons) {
                    if (run.view().state == RunState::AwaitingAnswer) run.send(event::SubmitAnswer{b.note});
                }
            }
            run.send(event::DemonstrateInterval{});
            run.advance(3000);
        }
        int notes = 0;
        for (const Effect& e : run.all()) {
            const auto* note = std::get_if<effect::PlayNote>(&e);
            if (!note) continue;
            ++notes;
            const int midi =
                degreeMidi(note->degree, note->key, note->mode, note->octaveReference) + 12 * note->octaveOffset;
            EXPECT_GE(midi, 28) << show(e);
            EXPECT_LE(midi, 96) << show(e);
        }
        EXPECT_GT(notes, draws * 3);
    }
}

// ---- Lessons, parameters, leaving

TEST(SessionEngine, ChoosingALesson) {
    Driver run(signedIn(5, 10), kRetry, R"({"level":2,"lesson":3})");
    EXPECT_THAT(run.send(event::SelectLesson{2, 3}), IsEmpty());  // the current one, in Ready

    run.target(0, 7);
    run.send(event::StartPractice{});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Do});
    run.target(0, 6);
    run.send(event::NewExercise{});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Fa});  // wrong, and the exercise stays open
    run.advance(500);
    ASSERT_EQ(run.view().totalAttempts, 2);
    // The current lesson again during a run: back to Ready, every counter 0, position saved again.
    EXPECT_THAT(
        run.send(event::SelectLesson{2, 3}),
        ElementsAre("cancel", "cancel", R"(store ear-training-level-lesson {"level":2,"lesson":3})", "clear pool"));
    SessionView v = run.view();
    EXPECT_EQ(v.state, RunState::Ready);
    EXPECT_EQ(v.exercisesCompleted, 0);
    EXPECT_EQ(v.totalAttempts, 0);
    EXPECT_EQ(v.scoredCount, 0);
    EXPECT_FALSE(v.showStatusRow);
    EXPECT_EQ(run.pendingTimers(), 0u);

    EXPECT_THAT(run.send(event::SelectLesson{4, 5}),
                ElementsAre(R"(store ear-training-level-lesson {"level":4,"lesson":5})", "clear pool"));
    EXPECT_EQ(run.view().mode, Mode::Diminished);
    EXPECT_EQ(run.view().octaves, OctaveSpread::Three);
    run.send(event::FinishPractice{});  // not in Ready
    EXPECT_FALSE(std::holds_alternative<effect::Complete>(run.all().back()));
}

// The volume follows the record's rule: any finite number above 0; anything else leaves it as it was.
TEST(SessionEngine, ANewVolumeIsKeptOnlyWhenTheRecordWouldKeepIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {{3, 3}, {0.01, 0.01}, {0, 0.75}, {-0.5, 0.75}, {nan, 0.75}, {inf, 0.75}};
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        Driver run(SessionInputs{}, R"({"chordVolume":0.75})");
        TrainingParametersChange change;
        change.chordVolume = given;
        run.send(event::ChangeTrainingParameters{change});
        EXPECT_EQ(run.view().trainingParameters.chordVolume, kept);
    }
}

TEST(SessionEngine, NewTrainingParametersAreSavedAndUsedFromTheNextSoundScheduled) {
    Driver run(SessionInputs{}, std::nullopt, R"({"level":4,"lesson":5})");
    run.pick(4, 8).pick(2, 3);  // Sol, offset +1
    run.send(event::StartPractice{});
    TrainingParametersChange change{
        Key::D, Instrument::Violin, 0.5,          ReferenceSound::Tonic, OctaveReference::C4,
        false,  std::nullopt,       std::nullopt, std::nullopt};
    EXPECT_THAT(run.send(event::ChangeTrainingParameters{change}),
                ElementsAre(R"(store ear-training-parameters {"key":"D","instrument":"violin","chordVolume":0.5,)"
                            R"("referenceSound":"tonic","octaveReference":"C4","playbackScaleOnError":false,)"
                            R"("mode":"diminished","octaves":3,"resolveToDo":false,"focusOnWeakNotes":false,)"
                            R"("randomKey":false})"));
    // The note after the lead-in was scheduled with the chord: one key for the exercise.
    EXPECT_THAT(run.advance(1500), ElementsAre("note Sol C diminished 1 guitar C3"));
    run.send(event::SubmitAnswer{D::Do});
    EXPECT_THAT(run.advance(500), ElementsAre("note Sol D diminished 1 violin C4"));
    run.send(event::SubmitAnswer{D::Sol});
    run.send(event::FinishPractice{});
    const auto& totals = std::get<effect::Complete>(run.all().back()).totals;
    EXPECT_EQ(totals, (SessionTotals{1,
                                     2,
                                     SettingsRecord{{Key::D, Instrument::Violin, 0.5, ReferenceSound::Tonic,
                                                     OctaveReference::C4, false, false, false, false},
                                                    OctaveSpread::Three,
                                                    Mode::Diminished},
                                     {},
                                     false}));
}

// Each delayed sound is handed over when it is scheduled, with its offset, so that it can start on
// the audio clock; it carries the parameters in force at that moment.
TEST(SessionEngine, DelayedSoundsAreScheduledAtOnceWithTheParametersInForce) {
    auto delayedNotes = [](const std::vector<Effect>& effects, std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < effects.size(); ++i) {
            if (auto* n = std::get_if<effect::PlayNote>(&effects[i])) {
                out.push_back(std::to_string(n->delayMs) + " " + std::string(degreeName(n->degree)) + " " +
                              std::string(keyName(n->key)) + " " + std::string(instrumentName(n->instrument)));
            }
        }
        return out;
    };
    TrainingParametersChange toD;
    toD.key = Key::D;
    toD.instrument = Instrument::Organ;

    Driver run(SessionInputs{}, R"({"instrument":"piano"})");
    run.target(2, 4);  // Sol
    std::size_t mark = run.all().size();
    run.send(event::StartPractice{});
    EXPECT_THAT(delayedNotes(run.all(), mark), ElementsAre("1500 Sol C piano"));
    run.advance(1500);

    mark = run.all().size();
    run.send(event::SubmitAnswer{D::Mi});  // scale on error
    EXPECT_THAT(delayedNotes(run.all(), mark),
                ElementsAre("0 Do C piano", "450 Re C piano", "900 Mi C piano", "1350 Fa C piano", "1800 Sol C piano"));
    run.advance(500);
    run.send(event::ChangeTrainingParameters{toD});
    EXPECT_THAT(run.advance(1300),
                ElementsAre("note Mi C major 0 piano C3", "note Fa C major 0 piano C3", "note Sol C major 0 piano C3"));
    EXPECT_EQ(run.view().scaleRunStarted.size(), 5u);

    mark = run.all().size();
    run.send(event::DemonstrateInterval{});
    EXPECT_THAT(delayedNotes(run.all(), mark),
                ElementsAre("0 Do D organ", "700 Sol D organ", "1600 Do D organ", "1600 Sol D organ"));
    TrainingParametersChange toE;
    toE.key = Key::E;
    run.send(event::ChangeTrainingParameters{toE});
    EXPECT_THAT(run.advance(1600), ElementsAre("note Sol D major 0 organ C3", "note Do D major 0 organ C3",
                                               "note Sol D major 0 organ C3"));
    // A replay is a sound started later: it takes what is in force then.
    EXPECT_EQ(run.pendingSounds(), 0u);
}

// The countdown and the time-out count from the moment the note sounds, even when the timer that
// starts them fires late.
TEST(SessionEngine, ResponseTimeCountsFromTheNotesOnsetWhenTimersRunLate) {
    Driver run(signedIn(std::nullopt, 10));
    run.delayTimersBy(30);
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    EXPECT_THAT(run.advance(1530), ElementsAre("note Mi C major 0 guitar C3", "start 970", "start 9970"));
    run.advance(1970);
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_EQ(nlohmann::json::parse(run.posts().at(0))["responseTimeMs"], 2000);
}

TEST(SessionEngine, MistakesKeepTheOrderOfTheirFirstMiss) {
    Driver run(SessionInputs{}, R"({"referenceSound":"none"})");
    const int picks[][2] = {{2, 4}, {1, 3}, {1, 3}, {0, 3}};  // Sol, Mi, Sol, Do
    for (int i = 0; i < 4; ++i) {
        run.target(picks[i][0], picks[i][1]);
        run.send(i == 0 ? Event{event::StartPractice{}} : Event{event::NewExercise{}});
        run.advance(300);
        run.send(event::KeyPressed{"d"});  // Re is not asked in lesson 1: does nothing
        run.send(event::SubmitAnswer{D::Si});
    }
    run.send(event::FinishPractice{});
    EXPECT_EQ(std::get<effect::Complete>(run.all().back()).totals.mistakes,
              (Mistakes{{D::Sol, 2}, {D::Mi, 1}, {D::Do, 1}}));
}

TEST(SessionEngine, AugmentedLevelLeavesFaOut) {
    Driver run(SessionInputs{}, std::nullopt, R"({"level":5,"lesson":4})");
    EXPECT_EQ(shortcutLine(run.view()), "C for Do, D for Re♯, E for Mi, G for Sol, A for La♭, B for Si, C for Do");
    run.target(2, 7);  // Mi
    run.send(event::StartPractice{});
    EXPECT_THAT(activeButtons(run.view()), ElementsAre(1, 2, 3, 5, 6, 7, 8));
    run.advance(1500);
    EXPECT_THAT(run.send(event::KeyPressed{"f"}), IsEmpty());
    EXPECT_EQ(run.view().totalAttempts, 0);
    run.send(event::KeyPressed{"E"});
    EXPECT_TRUE(run.view().correctMark);
}

TEST(SessionEngine, DelayedActionsOfAReplacedExerciseSoundButChangeNothing) {
    Driver run(signedIn(std::nullopt, 10));
    run.target(2, 4);  // Sol
    run.send(event::StartPractice{});
    run.advance(1000);
    run.send(event::RevealAnswer{});  // before the note
    run.advance(400);
    run.target(1, 3);  // Mi
    run.send(event::NewExercise{});
    // The first exercise's target note still sounds, but starts no countdown for the new exercise.
    EXPECT_THAT(run.advance(100), ElementsAre("note Sol C major 0 guitar C3"));
    EXPECT_EQ(run.view().secondsLeft, 10);
    EXPECT_THAT(run.advance(1400), ElementsAre("note Mi C major 0 guitar C3", "start 1000", "start 10000"));
    run.send(event::SubmitAnswer{D::Sol});  // wrong at 2.9 s: the scale run Do … Mi
    run.advance(500);
    run.target(0, 3);  // Do
    run.send(event::NewExercise{});
    // The rest of the scale run still sounds ...
    EXPECT_THAT(run.advance(1400), ElementsAre("note Mi C major 0 guitar C3"));
    // ... but touches neither the new exercise's scale line nor its state.
    SessionView v = run.view();
    EXPECT_THAT(v.scaleRunStarted, IsEmpty());
    EXPECT_EQ(v.secondsLeft, 10);
    EXPECT_EQ(v.state, RunState::AwaitingAnswer);
    EXPECT_THAT(run.advance(100), ElementsAre("note Do C major 0 guitar C3", "start 1000", "start 10000"));
}

// ---- Leaving, and what a result may hold

TEST(SessionEngine, AClosedScreenPostsNothingAndStartsNoCountdown) {
    struct Case {
        const char* when;
        double before;  // ms after "Start" at which the screen closes
        bool answerWrong;
    };
    const Case cases[] = {{"lead-in", 800, false}, {"awaiting answer", 4000, false}, {"scale run", 1600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Driver run(signedIn(5, 10));
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        run.advance(c.before);
        if (c.answerWrong) run.send(event::SubmitAnswer{D::Mi});
        const std::size_t posted = run.posts().size();
        run.send(event::Closed{});
        EXPECT_EQ(run.pendingTimers(), 0u);
        // Sounds already scheduled may still play; nothing else happens.
        for (const std::string& text : run.advance(60000)) EXPECT_EQ(text.substr(0, 5), "note ");
        EXPECT_EQ(run.posts().size(), posted);
        EXPECT_THAT(run.send(event::SubmitAnswer{D::Sol}), IsEmpty());
    }
}

// The server refuses more than 1000 attempts; the result must still arrive.
TEST(SessionEngine, AttemptsInAResultAreCappedAtWhatTheServerAccepts) {
    Driver run(signedIn(), kRetry);
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    run.advance(1500);
    for (int i = 0; i < kMaxAttempts + 5; ++i) run.send(event::SubmitAnswer{D::Sol});
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_EQ(run.view().totalAttempts, kMaxAttempts + 6);
    EXPECT_EQ(nlohmann::json::parse(run.posts().at(0))["attempts"], kMaxAttempts);
}

// The staff spells the interval in the key the exercise was played in, whatever was chosen since,
// and the result records that key.
TEST(SessionEngine, TheIntervalAndTheResultKeepTheExercisesOwnKey) {
    Driver run(signedIn(), R"({"key":"Eb"})", R"({"level":2,"lesson":4})");
    run.target(2, 8).pick(0, 1);  // Mi
    run.send(event::StartPractice{});
    TrainingParametersChange change;
    change.key = Key::A;
    change.octaveReference = OctaveReference::C4;
    run.send(event::ChangeTrainingParameters{change});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Mi});
    SessionView v = run.view();
    ASSERT_TRUE(v.interval);
    EXPECT_EQ(v.interval->key, Key::Eb);
    EXPECT_EQ(v.interval->mode, Mode::Minor);
    EXPECT_EQ(v.interval->refMidi, degreeMidi(D::Do, Key::Eb, Mode::Minor));
    EXPECT_EQ(v.interval->targetMidi, degreeMidi(D::Mi, Key::Eb, Mode::Minor));
    EXPECT_EQ(v.keyLabel, "La");  // the parameter line already shows the new key
    EXPECT_EQ(nlohmann::json::parse(run.posts().at(0))["key"], "Eb");
}

// ---- The functional method

// After a right answer the note walks to the nearest Do, 300 ms a step on the audio clock, in the
// exercise's octave; the exercise is finished at once, so nothing waits for the walk.
TEST(SessionEngine, ARightAnswerResolvesToDo) {
    struct Case {
        int lesson;
        int targetIndex;
        int count;
        int offsetIndex;
        int offsets;
        Degree target;
        std::vector<std::string> walk;
    };
    const Case cases[] = {
        {1, 2, 4, 0, 1, D::Sol, {"Sol", "La", "Si", "HighDo"}},
        {1, 1, 4, 0, 1, D::Mi, {"Mi", "Re", "Do"}},
        {1, 3, 4, 0, 1, D::HighDo, {"HighDo"}},
        {5, 3, 8, 0, 3, D::Fa, {"Fa", "Mi", "Re", "Do"}},  // offset -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(degreeName(c.target));
        Driver run(SessionInputs{}, R"({"resolveToDo":true,"key":"G"})", saveCurriculumPosition({1, c.lesson}));
        run.pick(c.targetIndex, c.count).pick(c.offsetIndex, c.offsets);
        run.send(event::StartPractice{});
        run.advance(1500);
        const int offset = c.offsets == 3 ? -1 : 0;
        auto note = [&](const std::string& degree) {
            return "note " + degree + " G major " + std::to_string(offset) + " guitar C3";
        };
        EXPECT_THAT(run.send(event::SubmitAnswer{c.target == D::HighDo ? D::Do : c.target}),
                    ElementsAre(note(c.walk[0])));
        EXPECT_EQ(run.view().state, RunState::Finished);
        for (std::size_t i = 1; i < c.walk.size(); ++i) {
            EXPECT_THAT(run.advance(299), IsEmpty());
            EXPECT_THAT(run.advance(1), ElementsAre(note(c.walk[i])));
        }
        EXPECT_EQ(run.pendingSounds(), 0u);
    }
}

TEST(SessionEngine, OnlyARightAnswerResolvesAndOnlyWhenAskedTo) {
    struct Case {
        const char* parameters;
        Degree answer;
        std::size_t notes;  // sounds scheduled by the answer
    };
    const Case cases[] = {
        {R"({"resolveToDo":true})", D::Sol, 4},
        {R"({"resolveToDo":true})", D::Mi, 5},  // wrong: the scale up to Sol instead
        {R"({})", D::Sol, 0},
        {R"({"resolveToDo":true,"playbackScaleOnError":false})", D::Mi, 1},  // the retry replay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parameters) + " " + std::string(degreeName(c.answer)));
        Driver run(SessionInputs{}, c.parameters);
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        run.advance(1500);
        const std::size_t before = run.all().size();
        run.send(event::SubmitAnswer{c.answer});
        std::size_t notes = 0;
        for (std::size_t i = before; i < run.all().size(); ++i)
            notes += std::holds_alternative<effect::PlayNote>(run.all()[i]);
        EXPECT_EQ(notes, c.notes);
    }
    // Right after a retry, the walk follows too.
    Driver run(SessionInputs{}, R"({"resolveToDo":true,"playbackScaleOnError":false})");
    run.target(1, 4);  // Mi
    run.send(event::StartPractice{});
    run.advance(1500);
    run.send(event::SubmitAnswer{D::Sol});
    run.advance(500);
    EXPECT_THAT(run.send(event::SubmitAnswer{D::Mi}), ElementsAre("note Mi C major 0 guitar C3"));
    EXPECT_THAT(run.advance(600), ElementsAre("note Re C major 0 guitar C3", "note Do C major 0 guitar C3"));
}

TEST(SessionEngine, WeakNoteCountsAreAskedForWhileSignedInWithTheFocusOn) {
    struct Case {
        SessionInputs inputs;
        const char* parameters;
        std::vector<std::string> created;
    };
    const Case cases[] = {
        {signedIn(), R"({"focusOnWeakNotes":true})", {"fetch", "fetch stats 90"}},
        {signedIn(), R"({})", {"fetch"}},
        {SessionInputs{}, R"({"focusOnWeakNotes":true})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        Driver run(c.inputs, c.parameters);
        EXPECT_EQ(run.send(event::Created{}), c.created);
    }
    // Switched on in the dialog: asked for once, when it comes on.
    Driver run(signedIn());
    run.send(event::Created{});
    TrainingParametersChange on;
    on.focusOnWeakNotes = true;
    auto effects = run.send(event::ChangeTrainingParameters{on});
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[1], "fetch stats 90");
    EXPECT_EQ(run.send(event::ChangeTrainingParameters{on}).size(), 1u);
}

// One draw either way: with the focus on it falls on the degrees by their weights. In lesson 1
// with Mi always missed the weights are Do 2, Mi 3, Sol 2, HighDo 2, so the draw 0.5 (4.5 of 9)
// falls on Mi, where the plain draw takes the third of four, Sol. Counts of minor do not count.
TEST(SessionEngine, FocusOnWeakNotesDrawsByTheServersCounts) {
    const auto stats = nlohmann::json::parse(R"({"daily": [], "byDegree": [
      {"mode": "major", "note": "Mi", "exercises": 10, "successes": 0},
      {"mode": "minor", "note": "Sol", "exercises": 10, "successes": 0}
    ]})");
    struct Case {
        const char* parameters;
        bool statsArrive;
        Degree target;
    };
    const Case cases[] = {
        {R"({"focusOnWeakNotes":true})", true, D::Mi},
        {R"({"focusOnWeakNotes":true})", false, D::Sol},
        {R"({})", true, D::Sol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parameters) + (c.statsArrive ? " with counts" : " without counts"));
        Driver run(signedIn(), c.parameters);
        run.send(event::Created{});
        if (c.statsArrive) {
            auto parsed = parseEvent(nlohmann::json{{"type", "degreeStatsArrived"}, {"stats", stats}});
            ASSERT_TRUE(std::holds_alternative<Event>(parsed));
            run.send(std::get<Event>(parsed));
        }
        run.pick(1, 3).pick(0, 1);  // the draw 0.5
        run.send(event::StartPractice{});
        EXPECT_THAT(run.advance(1500),
                    ElementsAre("note " + std::string(degreeName(c.target)) + " C major 0 guitar C3"));
    }
}

// Signed out, this run's answers are the counts: a first-attempt right answer counts as a success,
// a miss, a time-out or a retried answer as none; a revealed exercise does not count.
TEST(SessionEngine, SignedOutTheRunsOwnAnswersWeighTheDraw) {
    Driver run(SessionInputs{}, R"({"focusOnWeakNotes":true,"referenceSound":"none"})");
    run.target(2, 4);  // Sol: every weight is still 2
    run.send(event::StartPractice{});
    run.advance(300);
    run.send(event::SubmitAnswer{D::Mi});  // Sol missed: weight 3
    run.target(0, 3);                      // Do of Do, Mi, HighDo (equal weights)
    run.send(event::NewExercise{});
    run.advance(300);
    run.send(event::SubmitAnswer{D::Do});  // Do right: weight 1
    run.target(0, 3);                      // Mi of Mi 2, Sol 3, HighDo 2
    run.send(event::NewExercise{});
    run.send(event::RevealAnswer{});  // counts for nothing
    // Do 1, Sol 3, HighDo 2 without Mi: the draw 0.25 (1.5 of 6) falls past Do on Sol, where the
    // plain draw would take the first of three, Do.
    run.pick(1, 6).pick(0, 1);
    run.send(event::NewExercise{});
    run.send(event::RevealAnswer{});
    ASSERT_TRUE(run.view().interval);
    EXPECT_EQ(run.view().interval->targetMidi, degreeMidi(D::Sol, Key::C));
}

// Each exercise draws its key after its target and octave, never the key of the exercise before;
// its sounds, its parameter line, its note names, its staff and its result all take that key.
TEST(SessionEngine, RandomKeyDrawsANewKeyForEveryExercise) {
    Driver run(signedIn(), R"({"randomKey":true,"key":"D","referenceSound":"tonic","instrument":"piano"})");
    run.send(event::Created{});
    SessionView ready = run.view();
    EXPECT_EQ(ready.key, std::nullopt);
    EXPECT_EQ(ready.keyLabel, "");
    EXPECT_EQ(ready.trainingParameters.key, Key::D);

    run.target(2, 4).pick(9, 12);  // Sol in A
    EXPECT_THAT(run.send(event::StartPractice{}), ElementsAre("tonic A piano 1.5 C3", "start 1500"));
    EXPECT_EQ(run.view().key, Key::A);
    EXPECT_EQ(run.view().keyLabel, "La");
    EXPECT_THAT(run.advance(1500), ElementsAre("note Sol A major 0 piano C3"));
    EXPECT_THAT(run.send(event::ReplayTarget{}), ElementsAre("note Sol A major 0 piano C3"));
    run.send(event::SubmitAnswer{D::Mi});  // wrong: the scale in A
    EXPECT_THAT(run.advance(450), ElementsAre("note Re A major 0 piano C3"));
    ASSERT_TRUE(run.view().interval);
    EXPECT_EQ(run.view().interval->key, Key::A);
    EXPECT_EQ(run.view().interval->refMidi, 57);
    EXPECT_EQ(nlohmann::json::parse(run.posts().at(0))["key"], "A");

    // Without A the eleven others: the tenth is Bb.
    run.target(0, 3).pick(9, 11);
    EXPECT_THAT(run.send(event::NewExercise{}), ElementsAre("tonic Bb piano 1.5 C3", "start 1500"));
    EXPECT_EQ(run.view().keyLabel, "Si\u266D");
    run.send(event::RevealAnswer{});
    run.send(event::FinishPractice{});
    const auto& totals = std::get<effect::Complete>(run.all().back()).totals;
    EXPECT_TRUE(totals.trainingParameters.randomKey);
    EXPECT_EQ(totals.trainingParameters.key, Key::D);
}

// A fixed random source that always draws 0 alternates between the first two keys: never the same
// key twice in a row.
TEST(SessionEngine, RandomKeySequenceFromAFixedSource) {
    SessionInputs anglo;
    anglo.noteNomenclature = Nomenclature::Anglo;
    Driver run(anglo, R"({"randomKey":true,"referenceSound":"none"})", R"({"level":2,"lesson":1})");
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) {
        run.pick(0, 4).pick(0, 1).pick(0, 12);
        run.send(i == 0 ? Event{event::StartPractice{}} : Event{event::NewExercise{}});
        keys.push_back(run.view().keyLabel + " " + run.view().noteButtons[2].label);
        run.send(event::RevealAnswer{});
    }
    // The buttons are named in the exercise's key: Mi of C minor is E flat, of D flat minor F flat.
    EXPECT_THAT(keys, ElementsAre("C Eb", "D\u266D Fb", "C Eb", "D\u266D Fb", "C Eb", "D\u266D Fb"));
}

// ---- Feedback

// After "Answer", a wrong answer with the scale and a time-out the screen names the degree that was
// asked, as its button names it, and marks that button; a retry or a right answer shows none.
TEST(SessionEngine, AFinishedExerciseWithoutARightAnswerNamesItsDegree) {
    struct Case {
        const char* name;
        std::string parameters;
        int targetIndex;  // among Do, Mi, Sol, HighDo
        std::vector<Event> answers;
        double waitMs;
        const char* solution;  // none: no solution shown
        int button;
        bool timedOut;
    };
    const std::string anglo = R"({"key":"D","referenceSound":"none","playbackScaleOnError":)";
    const Case cases[] = {
        {"revealed", anglo + "true}", 1, {event::RevealAnswer{}}, 0, "F#", 3, false},
        {"wrong, with the scale", anglo + "true}", 2, {event::SubmitAnswer{D::Mi}}, 0, "A", 5, false},
        {"the upper tonic, revealed: button 8", anglo + "true}", 3, {event::RevealAnswer{}}, 0, "D", 8, false},
        {"timed out after a retry", anglo + "false}", 2, {event::SubmitAnswer{D::Mi}}, 5000, "A", 5, true},
        {"timed out", anglo + "true}", 0, {}, 5000, "D", 1, true},
        {"wrong, with retry: still open", anglo + "false}", 2, {event::SubmitAnswer{D::Mi}}, 0, nullptr, 0, false},
        {"right", anglo + "true}", 2, {event::SubmitAnswer{D::Sol}}, 0, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionInputs inputs = signedIn(std::nullopt, 5);
        inputs.noteNomenclature = Nomenclature::Anglo;
        Driver run(inputs, c.parameters);
        run.target(c.targetIndex, 4);
        run.send(event::StartPractice{});
        run.advance(300);
        for (const Event& answer : c.answers) run.send(answer);
        run.advance(c.waitMs);
        const SessionView v = run.view();
        EXPECT_EQ(v.timedOut, c.timedOut);
        std::vector<int> marked;
        for (const NoteButton& b : v.noteButtons) {
            if (b.solution) marked.push_back(b.number);
        }
        if (!c.solution) {
            EXPECT_EQ(v.solution, std::nullopt);
            EXPECT_THAT(marked, IsEmpty());
            continue;
        }
        EXPECT_EQ(v.state, RunState::Finished);
        ASSERT_TRUE(v.solution);
        EXPECT_EQ(v.solution->label, c.solution);
        EXPECT_THAT(marked, ElementsAre(c.button));
        // The next exercise starts without it.
        run.target(0, 3);
        run.send(event::NewExercise{});
        EXPECT_EQ(run.view().solution, std::nullopt);
        EXPECT_FALSE(run.view().timedOut);
    }
}

// The staff's text alternative names its two notes like the note buttons.
TEST(SessionEngine, TheIntervalNamesItsTwoNotes) {
    SessionInputs inputs;
    inputs.noteNomenclature = Nomenclature::Latin;
    Driver run(inputs, R"({"key":"Db","referenceSound":"none"})", R"({"level":2,"lesson":1})");
    run.target(1, 4);  // Mi, of D flat minor
    run.send(event::StartPractice{});
    run.send(event::RevealAnswer{});
    ASSERT_TRUE(run.view().interval);
    EXPECT_EQ(run.view().interval->refLabel, "Do");
    EXPECT_EQ(run.view().interval->targetLabel, "Mi\u266D");
    EXPECT_EQ(run.view().interval->nameKey, "intervalMinor3rd");
}

// ---- Sung and played answers

// With no reference sound the target note sounds from 300 ms to 1350 ms (its 1 s and the
// oscillators' 50 ms stop margin); the microphone is deaf to it until 150 ms after that.
constexpr double kTargetHeardUntilMs = 300 + 1050 + 150;

TEST(SessionEngine, ASungOrPlayedNoteAnswersExactlyLikeItsNoteButton) {
    struct Case {
        const char* name;
        Event answer;
        D button;
    };
    const Case cases[] = {
        {"Sol sung an octave below the target", event::HeardPitch{55}, D::Sol},
        {"Sol played on channel 4", event::MidiMessage{{0x93, 79, 1}}, D::Sol},
        {"Mi sung, wrong", event::HeardPitch{76}, D::Mi},
        {"the upper tonic played, Do", event::MidiMessage{{0x90, 72, 100}}, D::Do},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver clicked(signedIn(2), kPianoNoReference);
        Driver sung(signedIn(2), kPianoNoReference);
        for (Driver* run : {&clicked, &sung}) {
            run->target(2, 4);  // Sol
            run->send(event::StartPractice{});
            run->advance(kTargetHeardUntilMs + 1);
        }
        EXPECT_EQ(sung.send(c.answer), clicked.send(event::SubmitAnswer{c.button}));
        EXPECT_EQ(sung.view(), clicked.view());
        EXPECT_EQ(sung.posts(), clicked.posts());
        EXPECT_EQ(sung.view().totalAttempts, 1);
    }
}

TEST(SessionEngine, APitchTheLessonDoesNotAskIsNamedAndCountsNoAttempt) {
    Driver run(signedIn(), kRetry);
    run.target(1, 4);  // Mi, lesson 1: Do, Mi, Sol
    run.send(event::StartPractice{});
    run.advance(3000);
    EXPECT_EQ(run.view().pitchOutsideLesson, std::nullopt);
    struct Heard {
        Event note;
        const char* shown;
    };
    const Heard heard[] = {
        {event::HeardPitch{62}, "Re"},                // a degree of the mode that lesson 1 does not ask
        {event::MidiMessage{{0x90, 66, 64}}, "Fa♯"},  // no degree of C major at all
        {event::MidiMessage{{0x9F, 61, 64}}, "Re♭"},
    };
    for (const Heard& h : heard) {
        EXPECT_THAT(run.send(h.note), IsEmpty());
        EXPECT_EQ(run.view().pitchOutsideLesson, std::optional<std::string>(h.shown));
        EXPECT_EQ(run.view().totalAttempts, 0);
        EXPECT_EQ(run.view().state, RunState::AwaitingAnswer);
    }
    // A wrong note of the lesson is an attempt like a wrong click, and the line goes.
    run.send(event::HeardPitch{67});
    EXPECT_EQ(run.view().pitchOutsideLesson, std::nullopt);
    EXPECT_TRUE(run.view().showRetryMessage);
    EXPECT_EQ(run.view().totalAttempts, 1);
    run.send(event::HeardPitch{61});
    run.send(event::SubmitAnswer{D::Mi});
    EXPECT_EQ(run.view().pitchOutsideLesson, std::nullopt);
    EXPECT_TRUE(run.view().correctMark);
    EXPECT_EQ(run.view().totalAttempts, 2);
}

TEST(SessionEngine, OutsideTheLessonIsNamedInTheModeAndKeyOfTheExercise) {
    struct Case {
        const char* name;
        std::string position;
        int midi;
        const char* nomenclature;
        const char* shown;
    };
    const Case cases[] = {
        {"E natural in C minor is no degree", R"({"level":2,"lesson":1})", 64, "latin", "Mi"},
        {"Fa, excluded from augmented", R"({"level":5,"lesson":4})", 65, "latin", "Fa"},
        {"Re in D, spelled in letters", R"({"level":1,"lesson":1})", 64, "anglo", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionInputs inputs;
        inputs.noteNomenclature = *parseNomenclature(c.nomenclature);
        const std::string key = std::string(c.nomenclature) == "anglo" ? "D" : "C";
        Driver run(inputs, R"({"referenceSound":"none","key":")" + key + R"("})", c.position);
        run.target(0, 1);
        run.send(event::StartPractice{});
        run.advance(3000);
        run.send(event::HeardPitch{c.midi});
        EXPECT_EQ(run.view().pitchOutsideLesson, std::optional<std::string>(c.shown));
    }
}

TEST(SessionEngine, TheMicrophoneIsDeafWhileTheApplicationsOwnSoundIsHeard) {
    struct Case {
        const char* name;
        double atMs;
        double latencyMs;
        bool answers;
    };
    const Case cases[] = {
        {"before the target note, in the silent lead-in: no note to answer yet", 100, 0, false},
        {"as the target note starts", 300, 0, false},
        {"while it sounds", 900, 0, false},
        {"in its release and its stop margin", 1349, 0, false},
        {"150 ms after it stopped", kTargetHeardUntilMs, 0, false},
        {"just after that", kTargetHeardUntilMs + 1, 0, true},
        {"later, but not beyond a slow audio path's delay", kTargetHeardUntilMs + 150, 200, false},
        {"after the slow path's delay too", kTargetHeardUntilMs + 201, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver run(SessionInputs{}, kPianoNoReference);
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        run.advance(c.atMs);
        run.send(event::HeardPitch{67, c.latencyMs});
        EXPECT_EQ(run.view().correctMark, c.answers);
        EXPECT_EQ(run.view().totalAttempts, c.answers ? 1 : 0);
    }
}

TEST(SessionEngine, EverySoundOfTheApplicationKeepsTheMicrophoneDeaf) {
    // The chord of the next exercise, a retry replay and "Re-Play".
    Driver run(SessionInputs{}, kRetry);
    run.target(2, 4);  // Sol
    run.send(event::StartPractice{});
    run.advance(1400);  // the chord: 1.5 s
    run.send(event::HeardPitch{67});
    EXPECT_EQ(run.view().totalAttempts, 0);
    run.advance(1301);  // the target note from 1.5 s to 2.55 s, then 150 ms
    run.send(event::HeardPitch{64});
    EXPECT_TRUE(run.view().showRetryMessage);  // wrong: the target sounds again 500 ms later
    run.advance(600);
    run.send(event::HeardPitch{67});
    EXPECT_EQ(run.view().totalAttempts, 1);
    run.advance(1000);
    run.send(event::ReplayTarget{});
    run.advance(1100);
    run.send(event::HeardPitch{67});
    EXPECT_EQ(run.view().totalAttempts, 1);
    run.advance(101);
    run.send(event::HeardPitch{67});
    EXPECT_TRUE(run.view().correctMark);
    // A keyboard is no microphone: it answers while a sound plays, as a click does.
    run.target(1, 3);  // Mi
    run.send(event::NewExercise{});
    run.advance(1600);
    run.send(event::MidiMessage{{0x90, 64, 90}});
    EXPECT_TRUE(run.view().correctMark);
}

// The cadence's four chords sound from 0 to 2.35 s (2.4 s with the stop margin) and the target note
// from 2.7 s to 3.75 s: a pitch heard in the cadence, after it before the note, or in the note and
// 150 ms after it, answers nothing.
TEST(SessionEngine, TheCadenceKeepsTheMicrophoneDeaf) {
    struct Case {
        double atMs;
        bool answers;
    };
    const Case cases[] = {{1900, false}, {2400 + 150 + 1, false}, {3750 + 150, false}, {3750 + 150 + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atMs);
        Driver run(SessionInputs{}, R"({"referenceSound":"cadence"})");
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        run.advance(c.atMs);
        run.send(event::HeardPitch{67});
        EXPECT_EQ(run.view().totalAttempts, c.answers ? 1 : 0);
    }
}

// A note begun under the application's own sound is dropped, but the listener reports it again,
// as still held, each 150 ms it goes on steadily: the first such report once the sound is over
// answers for it.
TEST(SessionEngine, ANoteBegunUnderTheApplicationsSoundAnswersIfStillHeldAfterIt) {
    struct Heard {
        double atMs;
        int midi;
        bool stillHeld;
    };
    constexpr double kAfter = kTargetHeardUntilMs + 1;
    struct Case {
        const char* name;
        std::vector<Heard> heard;
        int attempts;
        bool correct;
    };
    const Case cases[] = {
        {"begun in the target note, still held after it",
         {{900, 67, false}, {1200, 67, true}, {kAfter, 67, true}},
         1,
         true},
        {"an octave apart counts alike", {{900, 55, false}, {kAfter, 67, true}}, 1, true},
        {"held only while the note sounds", {{900, 67, false}, {1200, 67, true}}, 0, false},
        {"still held, but another note than the one begun", {{900, 67, false}, {kAfter, 64, true}}, 0, false},
        {"the last note begun under the sound is the one that answers",
         {{600, 64, false}, {900, 67, false}, {kAfter, 64, true}, {kAfter + 150, 67, true}},
         1,
         true},
        {"a wrong note begun in the target note and held on", {{900, 64, false}, {kAfter, 64, true}}, 1, false},
        // Once it has answered, or when it began after the sound, a note answers once however long
        // it is held: its later reports count no second attempt.
        {"answers once", {{900, 64, false}, {kAfter, 64, true}, {kAfter + 150, 64, true}}, 1, false},
        {"begun after the sound", {{kAfter, 64, false}, {kAfter + 150, 64, true}, {kAfter + 300, 64, true}}, 1, false},
        // Begun before the target had sounded it is no answer to it, however long it is held.
        {"begun before the sound, in the silent lead-in", {{100, 64, false}, {kAfter, 64, true}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver run(SessionInputs{}, R"({"instrument":"piano","referenceSound":"none","playbackScaleOnError":false})");
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        double now = 0;
        for (const Heard& h : c.heard) {
            run.advance(h.atMs - now);
            now = h.atMs;
            run.send(event::HeardPitch{h.midi, 0, h.stillHeld});
        }
        EXPECT_EQ(run.view().totalAttempts, c.attempts);
        EXPECT_EQ(run.view().correctMark, c.correct);
    }
}

// The whole path from the microphone: the target note as the synthesiser plays it, the room's echo
// of it, a singer, the listener and the engine's deaf window. Singing along with the target and
// holding on after it answers once it is over; the target's own fading echo never does.
TEST(SessionEngine, SingingAlongWithTheTargetNoteAnswersOnceItEnds) {
    using namespace signals;
    constexpr double kRate = 48000;
    struct Case {
        const char* name;
        Instrument instrument;
        double echoSeconds;  // the room's: 60 dB down in that time
        double singFrom;     // seconds; none when `singTo` is 0
        double singTo;
        int sungMidi;
        int attempts;
        bool correct;
    };
    // No reference sound: the target, Sol (G3), sounds from 0.3 s to 1.35 s.
    const Case cases[] = {
        {"singing along from the middle of the piano's note, on after it", Instrument::Piano, 0.8, 0.8, 2.4, 67, 1,
         true},
        {"from the start of the organ's note, with a long echo", Instrument::Organ, 2.5, 0.35, 2.4, 55, 1, true},
        {"a wrong note along the violin's, held on", Instrument::Violin, 1.5, 0.6, 2.4, 64, 1, false},
        {"singing along, but stopping with the note", Instrument::Organ, 1.5, 0.6, 1.4, 67, 0, false},
        {"the organ's note alone, its echo 2.5 s", Instrument::Organ, 2.5, 0, 0, 0, 0, false},
        {"the violin's note alone, its echo 2.5 s", Instrument::Violin, 2.5, 0, 0, 0, 0, false},
        {"the piano's note alone, its echo 1.5 s", Instrument::Piano, 1.5, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TonePlan target = planNote(Degree::Sol, Key::C, Mode::Major, 0, c.instrument, OctaveReference::C3, 0.3);
        Samples heard = renderTonePlan(target, 3.0, kRate, 0.1, 0.3, c.echoSeconds);
        if (c.singTo > 0) {
            Timbre voice = vowelO();
            voice.vibratoCents = 30;
            const Samples sung =
                render(voice, {{c.singFrom, 0}, {c.singTo - c.singFrom, midiHz(c.sungMidi)}}, kRate, -24);
            for (std::size_t i = 0; i < sung.size() && i < heard.size(); ++i) heard[i] += sung[i];
        }
        addWhiteNoise(heard, 40, 7);

        Driver run(SessionInputs{}, R"({"instrument":")" + std::string(instrumentName(c.instrument)) +
                                        R"(","referenceSound":"none","playbackScaleOnError":false})");
        run.target(2, 4);  // Sol
        run.send(event::StartPractice{});
        HeldNoteListener listener(kRate);
        const std::size_t hop = listener.hopSize();
        double now = 0;
        double answeredAtMs = 0;
        for (std::size_t at = 0; at + hop <= heard.size(); at += hop) {
            const double ms = static_cast<double>(at + hop) / kRate * 1000;
            run.advance(ms - now);
            now = ms;
            const int attempts = run.view().totalAttempts;
            if (const auto note = listener.push(std::span(heard).subspan(at, hop))) {
                run.send(event::HeardPitch{note->midi, 0, note->stillHeld});
            }
            if (run.view().totalAttempts != attempts) answeredAtMs = ms;
        }
        EXPECT_EQ(run.view().totalAttempts, c.attempts);
        EXPECT_EQ(run.view().correctMark, c.correct);
        // Within 300 ms of the end of the deaf window.
        if (c.attempts > 0) {
            EXPECT_LE(answeredAtMs, kTargetHeardUntilMs + 300);
        }
    }
}

TEST(SessionEngine, OnlyANoteOnWhileAnAnswerIsAwaitedAnswers) {
    Driver run(SessionInputs{}, kPianoNoReference);
    EXPECT_THAT(run.send(event::MidiMessage{{0x90, 60, 100}}), IsEmpty());  // Ready
    EXPECT_THAT(run.send(event::HeardPitch{60}), IsEmpty());
    run.target(0, 4);  // Do
    run.send(event::StartPractice{});
    run.advance(kTargetHeardUntilMs + 1);
    const std::vector<int> notAnswers[] = {
        {0x80, 60, 64},   // note-off
        {0x90, 60, 0},    // note-on of velocity 0: a note-off
        {0xB0, 60, 100},  // a controller
        {0xE0, 0, 64},    // pitch bend
        {0x90, 60},       // cut short
        {},
    };
    for (const auto& data : notAnswers) EXPECT_THAT(run.send(event::MidiMessage{data}), IsEmpty());
    EXPECT_EQ(run.view().totalAttempts, 0);
    run.send(event::MidiMessage{{0x90, 48, 100}});
    EXPECT_TRUE(run.view().correctMark);
    EXPECT_THAT(run.send(event::MidiMessage{{0x90, 48, 100}}), IsEmpty());  // Finished
    EXPECT_EQ(run.view().totalAttempts, 1);
}

TEST(SessionEngine, APitchIsJudgedInTheKeyTheExerciseWasPlayedIn) {
    Driver run(SessionInputs{}, kPianoNoReference);
    run.target(2, 4);  // Sol of C: G
    run.send(event::StartPractice{});
    TrainingParametersChange toD;
    toD.key = Key::D;
    run.send(event::ChangeTrainingParameters{toD});
    run.advance(kTargetHeardUntilMs + 1);
    run.send(event::HeardPitch{67});  // G: Fa in D, Sol in C
    EXPECT_TRUE(run.view().correctMark);
}

}  // namespace
}  // namespace pimlow

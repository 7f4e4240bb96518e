// A melody's result: the single note's record with its notes, which places were right at their first
// attempt and how many, checked as the server checks it.
#include "pimlow/exercise_result.h"

#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using D = Degree;

const std::string kMelodyText =
    R"({"level":1,"lesson":4,"note":"Sol","correct":false,"timedOut":false,"attempts":3,"responseTimeMs":2100,)"
    R"("octaves":"1","key":"G","mode":"major","notes":["Sol","La","Sol"],"noteSuccesses":[true,false,true],)"
    R"("correctNotes":2})";
const json kMelody = json::parse(kMelodyText);

json with(json body, const char* member, json value) {
    body[member] = std::move(value);
    return body;
}
json without(json body, const char* member) {
    body.erase(member);
    return body;
}

std::string refusal(const json& body) {
    const auto parsed = parseExerciseResult(body);
    if (const auto* error = std::get_if<FieldError>(&parsed)) return error->message;
    return "(accepted)";
}

TEST(MelodyResult, WrittenAfterTheSingleNotesMembersAndReadBack) {
    const auto parsed = parseExerciseResult(kMelody);
    ASSERT_TRUE(std::holds_alternative<ExerciseResult>(parsed));
    const ExerciseResult& r = std::get<ExerciseResult>(parsed);
    EXPECT_TRUE(isMelody(r));
    EXPECT_THAT(r.notes, ElementsAre(D::Sol, D::La, D::Sol));
    EXPECT_EQ(r.correctNotes, 2);
    EXPECT_EQ(exerciseResultJson(r), kMelodyText);
}

// The record of a single note is the one it always was: nothing of a melody is written or read.
TEST(MelodyResult, ASingleNoteKeepsItsShape) {
    const ExerciseResult single{2, 3, D::Mi, true, false, 1, 1234, OctaveSpread::One, Key::C, Mode::Minor};
    EXPECT_EQ(exerciseResultJson(single),
              R"({"level":2,"lesson":3,"note":"Mi","correct":true,"timedOut":false,"attempts":1,)"
              R"("responseTimeMs":1234,"octaves":"1","key":"C","mode":"minor"})");
    EXPECT_FALSE(isMelody(single));
    const auto read = parseExerciseResult(json::parse(exerciseResultJson(single)));
    ASSERT_TRUE(std::holds_alternative<ExerciseResult>(read));
    EXPECT_EQ(std::get<ExerciseResult>(read), single);
    // Members of a melody given as null are absent, as a client that sends none means.
    EXPECT_EQ(
        refusal(with(with(with(json::parse(exerciseResultJson(single)), "notes", nullptr), "noteSuccesses", nullptr),
                     "correctNotes", nullptr)),
        "(accepted)");
}

TEST(MelodyResult, ItsMembersComeTogetherAndAgree) {
    struct Case {
        const char* name;
        json body;
        const char* message;
    };
    const char* notes = "notes must be an array of 2 to 5 degrees beginning with note";
    const char* successes = "noteSuccesses must be an array of as many booleans as notes";
    const Case cases[] = {
        {"one note is no melody", with(with(kMelody, "notes", {"Sol"}), "noteSuccesses", {true}), notes},
        {"six notes", with(kMelody, "notes", {"Sol", "La", "Sol", "La", "Sol", "La"}), notes},
        {"the first is not the note", with(kMelody, "notes", {"La", "La", "Sol"}), notes},
        {"an unknown degree", with(kMelody, "notes", {"Sol", "Ut", "Sol"}),
         R"(notes must be an array of "Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo")"},
        {"notes alone", without(without(kMelody, "noteSuccesses"), "correctNotes"), successes},
        {"a count alone", without(without(kMelody, "notes"), "noteSuccesses"),
         R"(notes must be an array of "Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo")"},
        {"one success short", with(kMelody, "noteSuccesses", {true, false}), successes},
        {"a success as a number", with(kMelody, "noteSuccesses", {1, 0, 1}), successes},
        {"more right than notes", with(kMelody, "correctNotes", 4), "correctNotes must be an integer from 0 to 3"},
        {"a count that disagrees", with(kMelody, "correctNotes", 1),
         "correctNotes must be the number of noteSuccesses that are true"},
        {"a melody without its count", without(kMelody, "correctNotes"), "correctNotes must be an integer from 0 to 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.body), c.message);
    }
    EXPECT_EQ(refusal(kMelody), "(accepted)");
}

// The per-degree counts take every note of a melody, a success where it was right at its first
// attempt; the melody itself succeeds only when every place did.
TEST(MelodyResult, EveryNoteCountsForItsDegree) {
    const ExerciseResult melody = std::get<ExerciseResult>(parseExerciseResult(kMelody));
    EXPECT_THAT(noteOutcomes(melody),
                ElementsAre(NoteOutcome{D::Sol, true}, NoteOutcome{D::La, false}, NoteOutcome{D::Sol, true}));
    EXPECT_FALSE(isSuccess(melody));
    ExerciseResult clean = melody;
    clean.correct = true;
    clean.noteSuccesses = {true, true, true};
    clean.correctNotes = 3;
    EXPECT_TRUE(isSuccess(clean));
    const ExerciseResult single{1, 1, D::Do, true, false, 2, 900, OctaveSpread::One, Key::C, Mode::Major};
    EXPECT_THAT(noteOutcomes(single), ElementsAre(NoteOutcome{D::Do, false}));
}

}  // namespace
}  // namespace pimlow
